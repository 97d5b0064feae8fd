// No input tables, gamepads or gestures exist yet.
#include "Files/IO/IOPending.h"

void IO_Init() {}
void IO_Shutdown() {}
void InputQuery_Builtins() {}
void Gamepad_RegisterBuiltins() {}
void Gesture_FreeAll() {}
