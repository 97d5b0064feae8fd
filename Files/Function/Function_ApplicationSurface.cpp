// The switches of the application surface: whether the room is drawn into
// it, and whether the runner shows it in the window itself. A change made
// during a frame takes effect when the next frame's drawing begins.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"

namespace {

using Args = RValue*;

void F_ApplicationSurfaceEnable(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    GR_ApplicationSurface_Enable(Arg_GetReal(a, 0) > 0.5);
}

void F_ApplicationSurfaceDrawEnable(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    g_ApplicationSurface.drawEnabled = Arg_GetReal(a, 0) > 0.5;
}

void F_ApplicationSurfaceIsEnabled(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, g_ApplicationSurface.enabled ? 1 : 0);
}

constexpr BuiltinTableEntry APPLICATION_SURFACE_BUILTINS[] = {
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
};

}  // namespace

void ApplicationSurface_RegisterBuiltins() { Builtin_RegisterTable(APPLICATION_SURFACE_BUILTINS); }
