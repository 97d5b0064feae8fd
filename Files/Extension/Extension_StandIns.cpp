// Stand-ins until the platform services land: there are no platform-extra
// or wallpaper built-ins and no wallpaper host. Delete each line here as
// its service becomes real.
#include "Files/Extension/Extension.h"

bool FocusLost = false;
void OSServices_Shutdown() {}
void PlatformExtras_RegisterBuiltins() {}
void Wallpaper_RegisterBuiltins() {}
void Wallpaper_Connect() {}
