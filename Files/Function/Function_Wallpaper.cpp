// The live-wallpaper built-ins and variables. This platform keeps no
// wallpaper configuration or subscriptions, so each only says so.
#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Extension/Extension.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

void WallpaperNotSupported() { g_RunnerConsole->Output("LiveWallpaper is not supported on the current platform!\n"); }

void F_WallpaperSetConfig(RValue&, CInstance*, CInstance*, int, RValue*) { WallpaperNotSupported(); }
void F_WallpaperSetSubscriptions(RValue&, CInstance*, CInstance*, int, RValue*) { WallpaperNotSupported(); }

bool GV_WallpaperUnsupported(CInstance*, int32_t, RValue*) {
    WallpaperNotSupported();
    return true;
}

constexpr BuiltinTableEntry kWallpaperBuiltins[] = {
    {"wallpaper_set_config", F_WallpaperSetConfig, 1},
    {"wallpaper_set_subscriptions", F_WallpaperSetSubscriptions, 1},
};

}  // namespace

void Wallpaper_RegisterBuiltins() { Builtin_RegisterTable(kWallpaperBuiltins); }

void Wallpaper_RegisterVariables() {
    Variable_BuiltIn_Register("wallpaper_config", GV_WallpaperUnsupported, nullptr);
    Variable_BuiltIn_Register("wallpaper_subscription_data", GV_WallpaperUnsupported, nullptr);
}
