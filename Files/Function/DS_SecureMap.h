#pragma once
// Secure map data: the machine tag (80 hexadecimal digits) followed by the
// base64 text of the map's JSON text and its terminating zero. The map is
// readable by anyone; only the tag binds the data to the machine that wrote
// it, so data from another machine (or damaged) loads as nothing.
#include <cstddef>
#include <cstdint>

// The identifier the tag is derived from: null (the default) uses the
// machine's own, anything else stands in for it (tests).
void DS_SecureSetMachineId(const char* id);
// The machine tag as a new memory-manager text of 81 bytes.
char* DS_SecureMachineTag();
// True when the first 80 characters of text are the machine tag.
bool DS_SecureTagEquals(const char* text);
// The data of the map (a new memory-manager text, its length in *length);
// null when the map does not exist.
char* DS_SecureEncode(int32_t map, size_t* length);
// A new map from data, or -1 when the tag does not match or the rest is not
// a JSON object in base64.
int32_t DS_SecureDecode(const char* data, size_t length);
