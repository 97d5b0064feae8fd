#pragma once
// Script values as json-c trees: numbers, strings, arrays and structs, with
// special strings for the values JSON cannot hold (NaN, infinities, 64-bit
// integers a double cannot carry, refs).
struct json_object;
struct RValue;

// A new tree for the value, or null for JSON null. The key names the member
// or element the value was found under (null at the top).
json_object* JSON_FromRValue(const char* key, const RValue* value);
