// Stand-ins until the live-wallpaper link lands: there are no wallpaper
// built-ins and no wallpaper host. Delete each line here as its service
// becomes real.
#include "Files/Extension/Extension.h"

void Wallpaper_RegisterBuiltins() {}
void Wallpaper_Connect() {}
