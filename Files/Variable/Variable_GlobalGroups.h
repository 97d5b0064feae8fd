#pragma once
// The groups of global built-in variables after the argument variables and
// constants, registered in the table's order by the global registration.
#include <cstdint>

struct RValue;

// room ... program_directory.
void Variable_RegisterGameGlobals();
// instance_count ... view_camera.
void Variable_RegisterRoomGlobals();
// mouse_x ... caption_health.
void Variable_RegisterInputGlobals();
// fps ... audio_bus_main.
void Variable_RegisterClockGlobals();
// os_type ... browser_height.
void Variable_RegisterPlatformGlobals();

namespace builtin_var {
// A string value with a copy of the text.
bool Text(RValue* out, const char* text);
}  // namespace builtin_var
