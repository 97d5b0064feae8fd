// Stand-ins until gestures and the error form land: there are no gestures.
// Delete each line here as its service becomes real.
#include "Files/IO/IO.h"

void Gesture_FreeAll() {}

void ErrorForm_Create() {}
