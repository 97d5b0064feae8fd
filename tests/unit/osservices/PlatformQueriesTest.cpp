// The OS and device queries against what the system itself says (uname's
// machine, lsb_release, the time locale), the app-specific device id
// against Python's hmac over an injected machine-id file, and the stubs of
// services this platform lacks: each row the call and what it must give.
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Extension/Extension.h"
#include "Files/IO/IO.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Runner/GameFile.h"
#include "Files/Support/Linux/OSInfo.h"
#include "PlatformWorld.h"
#include "tests/support/CaptureConsole.h"

namespace {

class PlatformQueriesTest : public PlatformWorld {
protected:
    void SetUp() override {
        PlatformWorld::SetUp();
        // Has to follow the base SetUp, which empties the built-in table and registers only its
        // own groups. The ds_map functions that read and free os_get_info's map come from here.
        InitDataStructureFunctions();
    }
    void TearDown() override {
        // The injected paths lie under root, which the base TearDown deletes, so they are dropped
        // first.
        OS_SetMachineIdFiles(nullptr, nullptr);
        PlatformWorld::TearDown();
    }
    // The value os_get_info's map holds under the key, as text; "<absent>" when none.
    std::string InfoValue(const Val& map, const char* key) {
        // Asks for the key first, so that a missing key gives a text of its own and is not mixed
        // up with whatever the lookup returns for it.
        if (CallBuiltin("ds_map_exists", {map, S(key)}).Number() == 0) return "<absent>";
        return CallBuiltin("ds_map_find_value", {map, S(key)}).Text();
    }
};

// One call and the text expected from it. The tables of errors and of analytics calls use the same
// type, but there the text is the expected report, not the result.
struct Row {
    const char* builtin;
    std::vector<Val> args;
    std::string text;  // the result's text form
};

TEST_F(PlatformQueriesTest, FixedAnswersOfThisPlatform) {
    const Row rows[] = {
        {"os_get_region", {}, "us"},
        {"code_is_compiled", {}, "0"},
        {"window_has_focus", {}, "1"},
        {"device_get_tilt_x", {}, "0"},
        {"device_get_tilt_y", {}, "0"},
        {"device_get_tilt_z", {}, "0"},
        {"device_is_keypad_open", {}, "0"},
        {"Zizi_IsKeypadOpen", {}, "0"},
        {"os_request_permission", {S("android.permission.CAMERA")}, "0"},
        {"os_check_permission", {S("android.permission.CAMERA")}, "0"},
        {"os_lock_orientation", {R(1)}, "0"},
        {"os_set_orientation_lock", {B(true), B(false)}, "0"},
        {"os_is_network_connected", {}, "1"},
        {"os_is_network_connected", {R(0)}, "1"},
        {"os_is_network_connected", {R(1)}, "1"},
        {"os_is_network_connected", {R(2)}, "1"},
        {"os_is_network_connected", {R(3)}, "1"},
        {"display_get_dpi_x", {}, "96"},  // no screen measured in a test
        {"display_get_dpi_y", {}, "96"},
        {"os_is_paused", {}, "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.builtin);
        EXPECT_EQ(CallBuiltin(r.builtin, r.args).Text(), r.text);
        EXPECT_FALSE(reports.Reported()) << reports.Take();
    }
    // A real 1 and a true may both read as "1" in the table above, so the kind is checked on its
    // own.
    const Val connected = CallBuiltin("os_is_network_connected", {R(1)});
    EXPECT_EQ(connected.Kind(), KIND_BOOL);
    // The configuration the game file names, "Default" without one.
    char* const loaded = GameConfigName;
    // GameConfigName is a char*, so it needs a writable array, not a string literal. The loaded
    // pointer is put back at the end, before this local array goes out of scope.
    char release[] = "Release";
    GameConfigName = release;
    EXPECT_EQ(CallBuiltin("os_get_config", {}).StringText(), "Release");
    GameConfigName = nullptr;
    EXPECT_EQ(CallBuiltin("os_get_config", {}).StringText(), "Default");
    GameConfigName = loaded;
}

TEST_F(PlatformQueriesTest, UnsupportedNetworkModeIsReportedAndFalse) {
    // The neighbours of the accepted modes 0 to 3, and a number too large for 32 bits.
    for (double mode : {4.0, -1.0, 1e10}) {
        SCOPED_TRACE(mode);
        const Val result = CallBuiltin("os_is_network_connected", {R(mode)});
        EXPECT_EQ(result.Kind(), KIND_BOOL);
        EXPECT_EQ(result.Number(), 0);
        char message[128];
        // The message shows the low 32 bits of the mode: 1e10 is 10000000000, less twice
        // 4294967296 leaves 1410065408. The cast goes through int64_t because converting an
        // out-of-range double straight to int32_t is undefined.
        std::snprintf(message, sizeof message,
                      "os_is_network_connected called with unsupported attempt_connection parameter (%d)",
                      static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(mode))));
        EXPECT_EQ(reports.Take(), message);
    }
}

TEST_F(PlatformQueriesTest, SystemAnswersMatchTheSystemTools) {
    // When lsb_release fails, the command prints -1, which also keeps std::stod from throwing on
    // an empty text.
    EXPECT_EQ(OS_GetVersion(), std::stod(ShellOutput("lsb_release -rs 2>/dev/null || echo -1")));
    // lsb_release reads the release from os-release, where there is one.
    const std::string versionId = ShellOutput(". /etc/os-release 2>/dev/null && echo \"$VERSION_ID\"");
    // Some distributions set no VERSION_ID, and std::stod would throw on the empty string.
    if (!versionId.empty()) {
        EXPECT_EQ(OS_GetVersion(), std::stod(versionId));
    }
    // os_get_info's "is64bit" (1) is true of the machine uname names.
    const std::string machine = ShellOutput("uname -m");
    // Holds for x86_64 and aarch64 alike, so the test expects a 64-bit machine without naming one.
    EXPECT_NE(machine.find("64"), std::string::npos) << machine;
    EXPECT_EQ(sizeof(void*), 8u);
    const char* saved = setlocale(LC_TIME, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string previous = saved != nullptr ? saved : "C";
    for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
        const char* name = setlocale(LC_TIME, locale);
        // Null means that the locale is not installed. The current one then stays set and there is
        // nothing to compare.
        if (name == nullptr) continue;
        // Compares with the name setlocale gave back, not with the one asked for. "C.UTF-8" gives
        // "C.", and a one-letter "C" stays "C", since substr stops at the end.
        EXPECT_EQ(CallBuiltin("os_get_language", {}).StringText(), std::string(name).substr(0, 2)) << locale;
    }
    // The locale belongs to the whole process, so it is restored before anything else is tested.
    setlocale(LC_TIME, previous.c_str());
    const double before = CallBuiltin("get_timer", {}).Number();
    usleep(2000);
    // The timer counts microseconds. Only the lower bound is checked, because a sleep may last
    // longer than asked but, undisturbed, not shorter.
    EXPECT_GE(CallBuiltin("get_timer", {}).Number() - before, 2000);
}

// The id is HMAC-SHA-1(key = the game's GUID, message = the machine id),
// cut to 32 digits; without a readable machine id the map has no "udid".
TEST_F(PlatformQueriesTest, DeviceIdIsTheGamesOwnNeverTheMachineId) {
    const std::string machineId = "4c4c4544004d3510804bb4c04f4a4e32";
    const std::string file = root + "/machine-id";
    // The file ends in a newline, but the message given to Python below has none, so the ids match
    // only if the newline is left out of the hash.
    std::ofstream(file) << machineId << "\n";
    // The key is these 16 bytes in memory order, the same order as the hex string handed to
    // Python: 10 32 54 76 and so on, with no field swapped.
    const uint8_t guid[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(GameHeaderGuid, guid, sizeof guid);
    struct Case {
        std::string first, second;
        bool hasId;
    };
    const Case cases[] = {
        {file, root + "/none", true},
        {root + "/none", file, true},            // the second file when the first is missing
        {root + "/none", root + "/none2", false},
        {root, root + "/none", false},           // a folder cannot be read
    };
    // A SHA-1 digest has 40 hex digits, of which the first 32 are kept.
    const std::string want = ShellOutput(
        "python3 -c \"import hmac, hashlib; print(hmac.new(bytes.fromhex('1032547698badcfe0102030405060708'), b'" +
        machineId + "', hashlib.sha1).hexdigest()[:32])\"");
    // ShellOutput gives an empty string when python3 cannot run. Stopping here shows that cause
    // instead of a mismatch in every row that has an id.
    ASSERT_EQ(want.size(), 32u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " " + c.second);
        OS_SetMachineIdFiles(c.first.c_str(), c.second.c_str());
        const Val map = CallBuiltin("os_get_info", {});
        ASSERT_EQ(map.Kind(), KIND_REF);
        EXPECT_EQ(InfoValue(map, "udid"), c.hasId ? want : "<absent>");
        EXPECT_EQ(InfoValue(map, "is64bit"), "1");
        // What these strings say depends on the graphics driver, so only their presence is
        // checked.
        for (const char* key : {"gl_vendor_string", "gl_renderer_string", "gl_version_string"})
            EXPECT_NE(InfoValue(map, key), "<absent>") << key;
        // Frees this row's map before the next row asks for another.
        CallBuiltin("ds_map_destroy", {map});
    }
    // Another game's GUID gives another id on the same machine.
    OS_SetMachineIdFiles(file.c_str(), nullptr);
    // Flips a single bit, 0x10 to 0x11, which is enough to change the whole digest.
    GameHeaderGuid[0] ^= 1;
    const Val other = CallBuiltin("os_get_info", {});
    EXPECT_NE(InfoValue(other, "udid"), want);
    // The first eight digits of the machine id must not show up anywhere in the derived one.
    EXPECT_EQ(InfoValue(other, "udid").find(machineId.substr(0, 8)), std::string::npos);
    // The GUID is a global, so it is cleared to keep later tests from seeing this one.
    std::memset(GameHeaderGuid, 0, sizeof GameHeaderGuid);
}

// The cloud calls give the id the next request would get and take none.
TEST_F(PlatformQueriesTest, CloudIdsLeaveTheRequestCounterAlone) {
    // Peeking after the call is what proves the point: had the call used up an id, the counter
    // would already be past the one it returned.
    const double id = CallBuiltin("cloud_string_save", {S("data"), S("slot 1")}).Number();
    EXPECT_EQ(id, Http_PeekNextRequestId());
    EXPECT_EQ(CallBuiltin("cloud_string_save", {S("more"), S("slot 2")}).Number(), id);
    EXPECT_EQ(CallBuiltin("cloud_synchronise", {}).Number(), id);
    WriteBundleFile("cloud.txt", "from the bundle");
    // The file has to exist in the bundle, because a file that cannot be opened gives 0 instead of
    // the id, as the next block shows.
    EXPECT_EQ(CallBuiltin("cloud_file_save", {S("cloud.txt"), S("d")}).Number(), id);
    EXPECT_FALSE(reports.Reported());
    {
        // Lives only in this block, so the console is captured for this one call. The failure is a
        // printed line, not a report.
        RunnerConsoleCapture console;
        EXPECT_EQ(CallBuiltin("cloud_file_save", {S("nowhere.txt"), S("d")}).Number(), 0);
        EXPECT_EQ(console.text, "ERROR!!! :: Failed to open file: nowhere.txt\n");
    }
    const Row errors[] = {
        {"cloud_string_save", {S("only one")}, "Illegal argument count"},
        {"cloud_string_save", {R(1), R(2)}, "Illegal argument type"},
        {"cloud_file_save", {S("a"), S("b"), S("c")}, "Illegal argument count"},
    };
    for (const Row& r : errors) {
        // A refused call gives 0 besides its report, so the result alone already tells it from a
        // request id.
        EXPECT_EQ(CallBuiltin(r.builtin, r.args).Number(), 0);
        EXPECT_EQ(reports.Take(), r.text);
    }
    // Neither the accepted calls nor the refused ones have moved the counter.
    EXPECT_EQ(Http_PeekNextRequestId(), id);
}

TEST_F(PlatformQueriesTest, AnalyticsPairsAreStringsAndNumbers) {
    const std::string malformed = "malformed analytics parameter must be string, number pair";
    // A last key without a value is accepted silently, as in "unpaired key" and "dangling". A
    // complete pair must be a string and then a real number: a number as key, the text "10" or a
    // bool as value is malformed.
    const Row rows[] = {
        {"analytics_event_ext", {S("level")}, ""},
        {"analytics_event_ext", {S("level"), S("unpaired key")}, ""},
        {"analytics_event_ext", {S("level"), S("score"), R(10), S("time"), R(2.5)}, ""},
        {"analytics_event_ext", {S("level"), S("score"), R(10), S("dangling")}, ""},
        {"analytics_event_ext", {S("level"), R(1), R(2)}, malformed},
        {"analytics_event_ext", {S("level"), S("score"), S("10")}, malformed},
        {"analytics_event_ext", {S("level"), S("score"), B(true)}, malformed},
        {"analytics_event", {S("started")}, ""},
        {"shop_leave_rating", {S("a"), S("b"), S("c"), S("d")}, ""},
        {"os_powersave_enable", {B(true)}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.builtin);
        // Only the report matters here, so the result is not looked at.
        CallBuiltin(r.builtin, r.args);
        EXPECT_EQ(reports.Take(), r.text);
    }
}

// A focus loss registers a pause for the next frame's step and for that
// frame alone.
TEST_F(PlatformQueriesTest, FocusLossPausesExactlyOneFrame) {
    RunnerConsoleCapture console;
    // Sets the flag by hand, in place of a window that really loses its focus.
    FocusLost = true;
    const std::vector<std::pair<double, std::string>> frames = {
        {1, "Pause event has been registered for this frame\n"},
        {0, "Pause event has been unregistered\n"},
        {0, ""},
    };
    for (const auto& [paused, printed] : frames) {
        // One call stands for one frame. The first turns the flag into a pause, the second ends
        // the pause, and the third finds nothing to do and prints nothing.
        PauseEvent_Update();
        EXPECT_EQ(CallBuiltin("os_is_paused", {}).Number(), paused);
        EXPECT_EQ(console.Take(), printed);
    }
    // The flag must have been used up, or a later update would pause again for the same focus
    // loss.
    EXPECT_FALSE(FocusLost);
}

// Raw positions of devices 0..9; another device gives 0, and its GUI
// position leaves the result as the call had it.
TEST_F(PlatformQueriesTest, RawMousePositionsAndOtherDevices) {
    // Device 3 instead of 0, so that a built-in ignoring its argument and reading the first entry
    // would be caught.
    g_InputState.rawMouseX[3] = 123;
    g_InputState.rawMouseY[3] = 45;
    EXPECT_EQ(CallBuiltin("device_mouse_raw_x", {R(3)}).Number(), 123);
    EXPECT_EQ(CallBuiltin("device_mouse_raw_y", {R(3)}).Number(), 45);
    EXPECT_EQ(CallBuiltin("device_mouse_x_to_gui", {R(3)}).Number(), 123);
    EXPECT_EQ(CallBuiltin("device_mouse_y_to_gui", {R(3)}).Number(), 45);
    // One past the last device, one below the first, and a number that does not fit 32 bits.
    for (double device : {10.0, -1.0, 1e10}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(CallBuiltin("device_mouse_raw_x", {R(device)}).Text(), "0");
        EXPECT_EQ(CallBuiltin("device_mouse_raw_y", {R(device)}).Text(), "0");
        // The result is preset to 77 and passed in by reference, since only a caller that chose
        // the starting value can see that it was left alone.
        RValue untouched;
        RValue_InitReal(&untouched, 77);
        RValue arg;
        RValue_InitReal(&arg, device);
        CallBuiltinNamedInto(untouched, "device_mouse_x_to_gui", 1, &arg);
        EXPECT_EQ(untouched.real, 77);
        CallBuiltinNamedInto(untouched, "device_mouse_y_to_gui", 1, &arg);
        EXPECT_EQ(untouched.real, 77);
    }
    // The input state is global, so the two entries are cleared for the tests that follow.
    g_InputState.rawMouseX[3] = g_InputState.rawMouseY[3] = 0;
}

}  // namespace
