#pragma once
// Temporary stand-ins for the input services the start-up uses.

void IO_Init();
void IO_Shutdown();
void InputQuery_Builtins();
void Gamepad_RegisterBuiltins();
void Gesture_FreeAll();
