#pragma once
// Temporary stand-ins for the extension and OS-service built-ins the
// start-up uses; the extension subsystem replaces them.

void OSServices_RegisterBuiltins();
void OSServices_Shutdown();
void PlatformExtras_RegisterBuiltins();
void Wallpaper_RegisterBuiltins();
void Wallpaper_Connect();
