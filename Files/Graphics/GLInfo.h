#pragma once
// What the graphics driver says about itself, for os_get_info.
#include <cstdint>

// A new ds_map holding "gl_vendor_string", "gl_renderer_string" and
// "gl_version_string" (the driver's texts, at most 2,047 characters each;
// empty when the driver gives none), made under the ds lock. Its index.
int32_t OS_GetGLInfoMap();
