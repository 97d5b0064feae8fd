#pragma once
// Shared steps of the containers' hexadecimal text form: a u32 version, a
// header of u32 fields, then the values. Writers always write the third
// version of their kind (base + 3); readers accept base + 1 to base + 3.
#include <cstdint>

#include "Files/Support/Support_DSStore.h"
#include "Files/Support/Support_DSValue.h"
#include "Files/Support/Support_Stream.h"

constexpr int32_t DS_VERSION_STACK = 100;
constexpr int32_t DS_VERSION_QUEUE = 200;
constexpr int32_t DS_VERSION_LIST = 300;
constexpr int32_t DS_VERSION_MAP = 400;
constexpr int32_t DS_VERSION_PRIORITY = 500;
constexpr int32_t DS_VERSION_GRID = 600;

// The hex text of the bytes written so far (a memory-manager text the caller
// frees; null for an empty stream).
char* DS_StreamToText(const CStream& stream);
// Decodes text into stream and reads the version; false when it is not one
// of the kind's three. mode receives the value layout the version (or the
// legacy flag) selects.
bool DS_OpenText(const char* text, CStream& stream, int32_t base, bool legacy, int32_t* mode);
// A count or size the remaining data could plausibly supply. Short texts are
// read on with zeros for what is missing; counts far beyond the data are
// refused so that a damaged text never causes a huge allocation.
bool DS_CountPlausible(const CStream& stream, int64_t count);
// Reads one value and stores it into slot (a dead slot) by the storing rule.
void DS_ReadStore(DS_GCProxy*& proxy, int32_t kind, void* container, RValue* slot, CStream& stream, int32_t mode);
