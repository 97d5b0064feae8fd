// Stand-ins until gamepads, gestures and the error form land: there are no
// pads, no gestures and no touch options. Delete each line here as its
// service becomes real.
#include "Files/IO/IO.h"

void LinuxGamepad_Init() {}
void Options_ReadTouchKeys(IniFile*) {}
void Gesture_FreeAll() {}
void Gamepad_RegisterBuiltins() {}

void ErrorForm_Create() {}
