#pragma once
// The shapes a plain native function can have, one compiled caller each:
// up to 4 parameters of any mix of doubles and texts, or 5 to 16 doubles,
// with a double or a text result (86 shapes). Each caller is made by a
// template from the shape's code, so the compiler checks every shape, and a
// call is one indirect call through the caller the function was bound with.
//
// The small shapes' code is decimal: the units digit is the result, the
// tens digit the first parameter, the hundreds the second and so on (1 a
// double, 2 a text); 1 is no parameters and a double result, 22221 four
// texts and a double result.
#include <cstdint>

struct RValue;

// Calls entry with the first N argument values (N fixed by the shape), each
// turned into the parameter's type: a real for a number-like value (int32,
// int64, bool and ref through the argument getter) and 0.0 for any other
// kind; a text for a string (null when it has none) or a pointer value, and
// null for any other kind. Stores the function's result into result (a
// real, or a new string; a null text gives the empty string).
using NativeCaller = void (*)(void* entry, RValue* args, RValue* result);

constexpr int32_t NATIVE_MAX_ARGS = 16;
constexpr int32_t NATIVE_MAX_MIXED_ARGS = 4;
constexpr int32_t NATIVE_SHAPE_COUNT = 86;

// The caller of a declared shape (argIsString: count flags, non-zero for a
// text); null when no shape fits (a negative count, more than 16, or more
// than 4 with a text among them).
NativeCaller NativeShape_Caller(int32_t count, const int32_t* argIsString, bool returnsString);
