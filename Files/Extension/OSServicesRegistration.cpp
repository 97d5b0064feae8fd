// The OS-services group of the built-in registration. Of its built-ins the
// virtual keys, the release-mode switch, the input recorder and the device
// mice exist on this platform so far.
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_Input.h"
#include "Files/Function/Function_ReleaseMode.h"

void OSServices_RegisterBuiltins() {
    VirtualKey_RegisterBuiltins();
    ReleaseMode_RegisterBuiltins();
    InputRecorder_RegisterBuiltins();
    DeviceMouse_RegisterBuiltins();
}
