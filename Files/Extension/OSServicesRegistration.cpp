// The OS-services group of the built-in registration. Of its built-ins only
// the device mice exist on this platform so far.
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_Input.h"

void OSServices_RegisterBuiltins() { DeviceMouse_RegisterBuiltins(); }
