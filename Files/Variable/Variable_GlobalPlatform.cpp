// Global built-in variables of the platform: which system the game runs on,
// its release, and the window's size (what a browser game calls its page).
#include "Files/Extension/Extension.h"
#include "Files/Support/Linux/OSInfo.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_GlobalGroups.h"
#include "Linux/LinuxWindow.h"

using namespace builtin_var;

namespace {

bool GV_OSType(CInstance*, int32_t, RValue* out) { return Real(out, Platform_GetOSType()); }
bool GV_OSDevice(CInstance*, int32_t, RValue* out) { return Real(out, OS_GetDeviceKind()); }
bool GV_OSVersion(CInstance*, int32_t, RValue* out) { return Real(out, OS_GetVersion()); }
// Not a browser.
bool GV_OSBrowser(CInstance*, int32_t, RValue* out) { return Real(out, -1); }
bool GV_BrowserWidth(CInstance*, int32_t, RValue* out) { return Real(out, Window_GetClientWidth()); }
bool GV_BrowserHeight(CInstance*, int32_t, RValue* out) { return Real(out, Window_GetClientHeight()); }

}  // namespace

void Variable_RegisterPlatformGlobals() {
    Variable_BuiltIn_Register("os_type", GV_OSType, nullptr);
    Variable_BuiltIn_Register("os_device", GV_OSDevice, nullptr);
    Variable_BuiltIn_Register("os_version", GV_OSVersion, nullptr);
    Variable_BuiltIn_Register("os_browser", GV_OSBrowser, nullptr);
    Variable_BuiltIn_Register("browser_width", GV_BrowserWidth, nullptr);
    Variable_BuiltIn_Register("browser_height", GV_BrowserHeight, nullptr);
}
