#pragma once
// Conversions of the object model: values (structs through "valueOf" and
// "toString") to numbers and texts, strings read as numbers with white space
// around them, numbers written in their shortest exact form. Results: 0
// converted, 1 not convertible (the caller reports), 2 a script exception is
// pending.
#include <cstddef>

#include "Files/Code/RValue.h"

// out receives a number, or an int64 for a hexadecimal text outside the
// 32-bit range (or any hexadecimal text when preferInt64 is set).
int JS_ToNumber(RValue* out, const RValue* value, bool preferInt64);
// The primitive value of an object for a hint (a number kind or KIND_STRING).
int JS_Object_DefaultValue(ZZObjectBase* object, RValue* out, uint32_t hint);
// out (treated as empty) receives a string.
int JS_ToString(RValue* out, const RValue* value);
bool JS_IsCallable(const RValue* value);
bool Double_IsNonFinite(double d);

// Reads a text as a number (the string case of JS_ToNumber).
void JS_ReadNumberText(RValue* out, const char* text, bool preferInt64);
// Whether a code point counts as white space around a number.
bool JS_IsWhiteSpace(int32_t codePoint);
// The text of a number: "NaN", "Infinity", "-Infinity", "0", or the shortest
// decimal form that reads back exactly. Returns the length written.
size_t JS_FormatNumber(double d, char* buffer, size_t size);
