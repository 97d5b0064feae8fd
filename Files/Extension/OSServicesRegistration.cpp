// The OS-services group of the built-in registration, in the order that
// fixes the ids: the in-app-purchase names of other platforms first, then
// the virtual keys, the platform's services and queries, the digests, the
// platform hints, the release-mode switch, the input recorder, the device
// mice and their GUI mapping. The rest of the other platforms' names follow
// the group (PlatformExtras_RegisterBuiltins).
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_Input.h"
#include "Files/Function/Function_Platform.h"
#include "Files/Function/Function_ReleaseMode.h"

void OSServices_RegisterBuiltins() {
    Placeholders_RegisterIAP();
    VirtualKey_RegisterBuiltins();
    PlatformServices_RegisterBuiltins();
    PlatformOS_RegisterBuiltins();
    Hash_RegisterBuiltins();
    PlatformHints_RegisterBuiltins();
    ReleaseMode_RegisterBuiltins();
    InputRecorder_RegisterBuiltins();
    DeviceMouse_RegisterBuiltins();
    DeviceGUI_RegisterBuiltins();
}
