#pragma once
// Getters and setters of the input built-in variables, registered with the
// other global variables.
#include <cstdint>

struct RValue;
class CInstance;

bool IO_GetMouseX(CInstance*, int32_t, RValue* out);
bool IO_GetMouseY(CInstance*, int32_t, RValue* out);
bool IO_GetMouseButtonVar(CInstance*, int32_t, RValue* out);
bool IO_SetMouseButtonVar(CInstance*, int32_t, RValue* value);
bool IO_GetMouseLastButtonVar(CInstance*, int32_t, RValue* out);
bool IO_SetMouseLastButtonVar(CInstance*, int32_t, RValue* value);
bool IO_GetKeyboardKey(CInstance*, int32_t, RValue* out);
bool IO_SetKeyboardKey(CInstance*, int32_t, RValue* value);
bool IO_GetKeyboardLastKey(CInstance*, int32_t, RValue* out);
bool IO_SetKeyboardLastKey(CInstance*, int32_t, RValue* value);
bool IO_GetKeyboardLastChar(CInstance*, int32_t, RValue* out);
bool IO_SetKeyboardLastChar(CInstance*, int32_t, RValue* value);
bool IO_GetKeyboardString(CInstance*, int32_t, RValue* out);
bool IO_SetKeyboardString(CInstance*, int32_t, RValue* value);
