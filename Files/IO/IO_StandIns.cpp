// Stand-ins until gestures and the error form land: there are no gestures
// and no touch options. Delete each line here as its
// service becomes real.
#include "Files/IO/IO.h"

void Options_ReadTouchKeys(IniFile*) {}
void Gesture_FreeAll() {}

void ErrorForm_Create() {}
