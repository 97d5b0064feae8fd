// The services other platforms put behind their built-ins: cloud saves,
// opening addresses, store ratings, network state, power saving, screen
// orientation and analytics. On this platform only opening an address does
// anything; the rest check their arguments as everywhere and go nowhere, so
// no cloud event ever arrives.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_Platform.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveLocate.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Support/Linux/OSInfo.h"
#include "Files/Support/Linux/OpenURL.h"
#include "Platform/MemoryManager.h"

namespace {

using Args = RValue*;

constexpr const char* kUnsupportedProtocol = "Requested URI protocol is not supported.";

// (data, description): the id the save would have, which is the request
// counter's current value, not taken from it.
bool CloudArgumentsFit(int argc, Args a) {
    if (argc != 2) {
        RuntimeError_Report("Illegal argument count");
        return false;
    }
    if (!RValue_IsString(&a[0]) && !RValue_IsString(&a[1])) {
        RuntimeError_Report("Illegal argument type");
        return false;
    }
    return true;
}

void F_CloudFileSave(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    RValue_InitReal(&result, 0);
    if (!CloudArgumentsFit(argc, a)) return;
    const char* name = Arg_GetString(a, 0);
    uint8_t* text = LoadSave_ReadSaveFile(name, nullptr);
    if (text == nullptr) text = LoadSave_ReadBundleFile(name, nullptr);
    if (text == nullptr) {
        g_RunnerConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    MemoryManager::Free(text);
    RValue_InitReal(&result, Http_PeekNextRequestId());
}

void F_CloudStringSave(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    RValue_InitReal(&result, 0);
    if (!CloudArgumentsFit(argc, a)) return;
    RValue_InitReal(&result, Http_PeekNextRequestId());
}

void F_CloudSynchronise(RValue& result, CInstance*, CInstance*, int, Args) {
    RValue_InitReal(&result, Http_PeekNextRequestId());
}

// A text whose first ':' is missing or second (a drive letter) names a file
// of the game: it is opened as a file address when the save area or the
// bundle has it. Scripts cannot name file or javascript addresses
// themselves, nor a text the opener would read as an option.
void OpenURL(RValue& result, int argc, Args a, int expected) {
    RValue_InitReal(&result, 0);
    if (argc != expected) {
        RuntimeError_Report("Illegal argument count");
        return;
    }
    if (!RValue_IsString(&a[0])) {
        RuntimeError_Report("Illegal argument type");
        return;
    }
    const char* url = Arg_GetString(a, 0);
    const char* colon = std::strchr(url, ':');
    if (colon == nullptr || colon == url + 1) {
        char mapped[LOADSAVE_PATH_SIZE];
        char* absolute = nullptr;
        if (LoadSave_LocateRegularFile(url, mapped, sizeof mapped) != FileRoot::Nowhere)
            absolute = realpath(mapped, nullptr);
        if (absolute == nullptr) {
            RuntimeError_Report(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                "included file.");
            return;
        }
        // An absolute path after "file://" (the empty host is this machine).
        const std::string address = std::string("file://") + absolute;
        std::free(absolute);
        OS_OpenURL(address.c_str());
        return;
    }
    if (strncasecmp(url, "file:/", 6) == 0 || strncasecmp(url, "javascript:", 11) == 0 || url[0] == '-') {
        RuntimeError_Report("%s", kUnsupportedProtocol);
        return;
    }
    OS_OpenURL(url);
}

void F_UrlOpen(RValue& result, CInstance*, CInstance*, int argc, Args a) { OpenURL(result, argc, a, 1); }
void F_UrlOpenExt(RValue& result, CInstance*, CInstance*, int argc, Args a) { OpenURL(result, argc, a, 2); }
void F_UrlOpenFull(RValue& result, CInstance*, CInstance*, int argc, Args a) { OpenURL(result, argc, a, 3); }

void F_UrlGetDomain(RValue& result, CInstance*, CInstance*, int, Args) { RValue_InitString(&result, "localhost"); }

// No store to rate the game in: the four texts are only read.
void F_ShopLeaveRating(RValue&, CInstance*, CInstance*, int, Args a) {
    for (int i = 0; i < 4; ++i) Arg_GetString(a, i);
}

// Every way of asking (plain, after trying to connect, after a background
// check with or without prompting) reads the system's state, which here is
// always connected.
void F_OSIsNetworkConnected(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    const int32_t mode = argc >= 1 ? Arg_GetInt32(a, 0) : 1;
    if (mode < 0 || mode > 3) {
        RuntimeError_Report("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n",
                            mode);
        RValue_InitBool(&result, false);
        return;
    }
    RValue_InitBool(&result, OS_IsNetworkConnected());
}

// Nothing on this platform saves power or turns the screen: the arguments
// are read and go nowhere.
void F_OSPowersaveEnable(RValue&, CInstance*, CInstance*, int, Args a) { Arg_GetBool(a, 0); }

void F_OSLockOrientation(RValue& result, CInstance*, CInstance*, int, Args a) {
    Arg_GetInt32(a, 0);
    RValue_InitReal(&result, 0);
}

void F_OSSetOrientationLock(RValue& result, CInstance*, CInstance*, int, Args a) {
    Arg_GetBool(a, 0);
    Arg_GetBool(a, 1);
    RValue_InitReal(&result, 0);
}

// No analytics service here: an event is checked and dropped.
void F_AnalyticsEvent(RValue&, CInstance*, CInstance*, int, Args a) { Arg_GetString(a, 0); }

// (name, key1, value1, key2, value2, ...): every key a string, every value
// a number; a last key without its value is left out.
void F_AnalyticsEventExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1, -1)) return;
    Arg_GetString(a, 0);
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!RValue_IsString(&a[i]) || RValue_Kind(&a[i + 1]) != KIND_NUMBER) {
            RuntimeError_Report("malformed analytics parameter must be string, number pair");
            return;
        }
    }
}

constexpr BuiltinTableEntry PLATFORM_SERVICE_BUILTINS[] = {
    {"cloud_file_save", F_CloudFileSave, 2},
    {"cloud_string_save", F_CloudStringSave, 2},
    {"cloud_synchronise", F_CloudSynchronise, 0},
    {"url_open", F_UrlOpen, 1},
    {"url_open_ext", F_UrlOpenExt, 2},
    {"url_open_full", F_UrlOpenFull, 3},
    {"url_get_domain", F_UrlGetDomain, 1},
    {"shop_leave_rating", F_ShopLeaveRating, 4},
};

constexpr BuiltinTableEntry PLATFORM_HINT_BUILTINS[] = {
    {"os_is_network_connected", F_OSIsNetworkConnected, 1},
    {"os_powersave_enable", F_OSPowersaveEnable, 1},
    {"os_lock_orientation", F_OSLockOrientation, 1},
    {"os_set_orientation_lock", F_OSSetOrientationLock, 2},
    {"analytics_event", F_AnalyticsEvent, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
};

}  // namespace

void PlatformServices_RegisterBuiltins() { Builtin_RegisterTable(PLATFORM_SERVICE_BUILTINS); }
void PlatformHints_RegisterBuiltins() { Builtin_RegisterTable(PLATFORM_HINT_BUILTINS); }
