// No extension, OS-service or wallpaper built-ins exist yet, and there is no
// wallpaper host to connect to.
#include "Files/Extension/ExtensionPending.h"

#include "Files/Code/JSBuiltins.h"

void OSServices_RegisterBuiltins() {}
void OSServices_Shutdown() {}
// The object model's internal built-ins are registered last, with this group.
void PlatformExtras_RegisterBuiltins() { JSRuntime_RegisterBuiltins(); }
void Wallpaper_RegisterBuiltins() {}
void Wallpaper_Connect() {}
