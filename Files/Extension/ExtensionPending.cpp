// No extension, OS-service or wallpaper built-ins exist yet, and there is no
// wallpaper host to connect to.
#include "Files/Extension/ExtensionPending.h"

void OSServices_RegisterBuiltins() {}
void OSServices_Shutdown() {}
void PlatformExtras_RegisterBuiltins() {}
void Wallpaper_RegisterBuiltins() {}
void Wallpaper_Connect() {}
