#pragma once
// Conversions of a value to a machine double, integer, bool, pointer or hash.
// A value that cannot be converted is reported and gives the default (0,
// 0.0 or false).
#include <cstdint>

struct RValue;

double RValue_ToReal(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
bool RValue_ToBool(const RValue* v);
intptr_t RValue_ToPtr(const RValue* v);
// 64-bit key for hash tables.
uint64_t RValue_ToHashKey(const RValue* v);
// 32-bit hash offered to native extensions.
uint32_t RValue_Hash32(const RValue* v);
