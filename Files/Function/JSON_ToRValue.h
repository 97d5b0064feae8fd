#pragma once
// json-c trees as script values: objects become structs of class
// "___struct___", arrays become arrays, and the special strings written for
// NaN, infinities, 64-bit integers and refs become those values again
// (unless the keep-'@'-strings setting is on).
struct json_object;
struct RValue;

// Writes the value of the tree into result (which holds nothing to release),
// then applies the reviver when one is set: children before their
// container, array elements last to first, the root last.
void JSON_ToRValue(RValue* result, const char* key, json_object* tree);
// The value a JSON string stands for: a ref, an int64, NaN or an infinity
// for the special forms, else the string itself.
void JSON_DecodeString(RValue* result, const char* text);
// Parses text with the nesting limit of 128; null with the error code when
// it does not parse (the literal null gives null with success).
json_object* JSON_ParseText(const char* text, int* error);
// True when the text parsed (or was null): result is then the converted
// value, else undefined. Reports nothing.
bool JSON_Parse(RValue* result, const char* text);
