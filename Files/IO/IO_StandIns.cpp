// Stand-ins until gamepads, gestures and the error form land: there are no
// pads and no gestures. Delete each line here as its service becomes real.
#include "Files/IO/IO.h"

void LinuxGamepad_Init() {}
void Gesture_FreeAll() {}
void Gamepad_RegisterBuiltins() {}

void ErrorForm_Create() {}
