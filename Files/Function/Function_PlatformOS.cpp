// What scripts learn about the machine and the session: the clock, the
// game's configuration, the driver and device ids, the locale, the screen's
// DPI and the one-frame pause after a focus loss. Touch-screen tilt, the
// on-screen keypad and permissions do not exist on this platform, so they
// answer their resting values.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Extension/Extension.h"
#include "Files/Function/Function_Platform.h"
#include "Files/Graphics/GLInfo.h"
#include "Files/Runner/GameFile.h"
#include "Files/Support/Linux/OSInfo.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_DSTables.h"
#include "Linux/LinuxWindow.h"

namespace {

using Args = RValue*;

void F_Zero(RValue& result, CInstance*, CInstance*, int, Args) { RValue_InitReal(&result, 0); }
void F_One(RValue& result, CInstance*, CInstance*, int, Args) { RValue_InitReal(&result, 1); }

void F_GetTimer(RValue& result, CInstance*, CInstance*, int, Args) {
    RValue_InitReal(&result, static_cast<double>(Timing_Time()));
}

void F_OSGetConfig(RValue& result, CInstance*, CInstance*, int, Args) {
    RValue_InitString(&result, GameConfigName != nullptr ? GameConfigName : "Default");
}

// The driver's strings, and an id for this machine that is this game's own
// (the machine id itself is never handed to a script): the game's GUID keys it.
void F_OSGetInfo(RValue& result, CInstance*, CInstance*, int, Args) {
    const int32_t map = OS_GetGLInfoMap();
    char udid[33];
    const bool hasId = OS_GetAppDeviceId(GameHeaderGuid, sizeof GameHeaderGuid, udid);
    {
        DsLockScope lock;
        if (hasId) DS_MapAddStringByIndex(map, "udid", udid);
        DS_MapAddRealByIndex(map, "is64bit", 1);
    }
    RValue_InitRef(&result, REFKIND_DS_MAP, map);
}

void F_OSGetLanguage(RValue& result, CInstance*, CInstance*, int, Args) { RValue_InitString(&result, OS_GetLanguage()); }
void F_OSGetRegion(RValue& result, CInstance*, CInstance*, int, Args) { RValue_InitString(&result, OS_GetRegion()); }

void F_DisplayGetDpiX(RValue& result, CInstance*, CInstance*, int, Args) { RValue_InitReal(&result, Display_GetDpiX()); }
void F_DisplayGetDpiY(RValue& result, CInstance*, CInstance*, int, Args) { RValue_InitReal(&result, Display_GetDpiY()); }

void F_OSIsPaused(RValue& result, CInstance*, CInstance*, int, Args) {
    RValue_InitReal(&result, PauseEvent_IsPaused() ? 1 : 0);
}

constexpr BuiltinTableEntry PLATFORM_OS_BUILTINS[] = {
    {"get_timer", F_GetTimer, 0},
    {"os_get_config", F_OSGetConfig, 0},
    {"os_get_info", F_OSGetInfo, 0},
    {"os_get_language", F_OSGetLanguage, 0},
    {"os_get_region", F_OSGetRegion, 0},
    {"os_request_permission", F_Zero, 1},
    {"os_check_permission", F_Zero, 1},
    {"code_is_compiled", F_Zero, 0},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},
    {"Zizi_IsKeypadOpen", F_Zero, 0},
    {"device_is_keypad_open", F_Zero, 0},
    {"device_get_tilt_x", F_Zero, 0},
    {"device_get_tilt_y", F_Zero, 0},
    {"device_get_tilt_z", F_Zero, 0},
    {"os_is_paused", F_OSIsPaused, 0},
    // The runner does not tell a focused window from another here.
    {"window_has_focus", F_One, 0},
};

}  // namespace

void PlatformOS_RegisterBuiltins() { Builtin_RegisterTable(PLATFORM_OS_BUILTINS); }
