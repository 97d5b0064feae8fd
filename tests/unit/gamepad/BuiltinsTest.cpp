// The gamepad built-ins through the registry, as scripts call them, with
// pads served by the fake kernel; and the start-up sources of the mapping
// database.
#include <gtest/gtest.h>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValueText.h"
#include "Files/IO/GamepadMapping.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO.h"
#include "Files/IO/Linux/LinuxGamepad.h"
#include "Platform/MemoryManager.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/RunnerTestEnv.h"
#include "tests/unit/gamepad/EvemuText.h"
#include "tests/unit/gamepad/FakeEvdevPort.h"
#include "tests/unit/gamepad/PadEvents.h"
#include "tests/unit/values/ValuesTestSupport.h"
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The one runner set-up of this test program.
::testing::Environment* const kEnvironment = AddRunnerTestEnvironment();

class GamepadBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Builtin_FreeTable();
        // Each test loads a game into a fresh process: no mapping an earlier
        // test added may serve this test's pad.
        GamepadMapping_FreeAll();
        Gamepad_RegisterBuiltins();
        EvemuDescription pad;
        pad.vendor = 0x0bad;  // no mapping: raw inputs
        pad.keys = {BTN_SOUTH, BTN_EAST};
        pad.axes = {{ABS_X, -100, 100, 0, 0}, {ABS_Y, -100, 100, 0, 0}};
        std::string script = "E: 2.000000 0001 0130 1\nE: 2.000000 0003 0001 100\n";
        port.Plug(0, FakeEvdevDevice::FromText(EvemuText(pad), script));
        LinuxGamepad_Init();
        for (int f = 1; f <= 2; ++f) {
            port.SetFrame(f);
            LinuxGamepad_Update();
        }
        log.clear();
    }
    void TearDown() override {
        LinuxGamepad_Shutdown();
        Builtin_FreeTable();
        TakePadEvents();
    }

    // The call's result as text ("undefined", numbers as the runtime prints them).
    std::string Call(const char* name, std::vector<RValue> args) {
        RValue result = CallBuiltinNamed(name, std::move(args), {.freeArgs = true});
        char* text = RValue_ToText(&result);
        std::string out = text;
        MemoryManager::Free(text);
        RValue_Free(&result);
        return out;
    }

    FakeEvdevPort port;
    ErrorCapture errors;
    std::string log;

private:
    // Set up after log, so that it is there to print into.
    RunnerConsoleCapture m_console{&log};
};

TEST_F(GamepadBuiltinsTest, ReadsOfAConnectedPad) {
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"gamepad_is_supported", {}, "1"},
        {"gamepad_get_device_count", {}, "32"},
        {"gamepad_is_connected", {Real(0)}, "1"},
        {"gamepad_is_connected", {Real(1)}, "0"},
        {"gamepad_is_connected", {Real(32)}, "0"},
        {"gamepad_get_description", {Real(0)}, "Test Pad"},
        {"gamepad_get_description", {Real(-1)}, ""},
        {"gamepad_button_count", {Real(0)}, "2"},
        {"gamepad_button_count", {Real(1)}, "0"},
        {"gamepad_axis_count", {Real(0)}, "2"},
        {"gamepad_hat_count", {Real(0)}, "0"},
        {"gamepad_button_check", {Real(0), Real(0)}, "1"},
        {"gamepad_button_check", {Real(0), Real(0x8001)}, "1"},
        {"gamepad_button_check_pressed", {Real(0), Real(0x8001)}, "1"},
        {"gamepad_button_check_released", {Real(0), Real(0)}, "0"},
        {"gamepad_button_check", {Real(0), Real(0x8002)}, "0"},
        {"gamepad_button_value", {Real(0), Real(0)}, "1"},
        {"gamepad_button_check", {Real(-1), Real(0)}, "0"},
        // Raw axes of an unmapped pad read 0 to 1; 0x8001 is axis 1 inverted.
        {"gamepad_axis_value", {Real(0), Real(0x8012)}, "1.00"},
        {"gamepad_axis_value", {Real(0), Real(0x8001)}, "-1.00"},
        {"gamepad_axis_value", {Real(0), Real(0x8011)}, "0.50"},
        {"gamepad_hat_value", {Real(0), Real(0)}, "0"},
        {"gamepad_get_guid", {Real(0)}, "03000000ad0b00000100000000010000"},
        {"gamepad_get_guid", {Real(1)}, "none"},
        {"gamepad_get_guid", {Real(-1)}, "device index out of range"},
        {"gamepad_get_mapping", {Real(0)}, "no mapping"},
        {"gamepad_get_mapping", {Real(99)}, "device index out of range"},
        {"gamepad_get_button_threshold", {Real(0)}, "0.50"},
        {"gamepad_get_button_threshold", {Real(-3)}, "0"},
        {"gamepad_get_axis_deadzone", {Real(0)}, "0"},
        {"gamepad_set_vibration", {Real(0), Real(2), Real(-1)}, "0"},
        {"gamepad_set_colour", {Real(0), Real(0xff00ff)}, "0"},
        {"gamepad_set_color", {Real(-1), Real(0)}, "0"},
        {"gamepad_enumerate", {}, "undefined"},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, c.args), c.expected) << c.name;
    EXPECT_EQ(Gamepad_Get(0)->VibrationLeft(), 1.0f);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(GamepadBuiltinsTest, SettingsOutsideTheirRangeAreRuntimeErrors) {
    EXPECT_EQ(Call("gamepad_set_button_threshold", {Real(0), Real(1.5)}), "0");
    EXPECT_EQ(errors.Take(), "Button threshold is outside the accepted range");
    EXPECT_EQ(Call("gamepad_get_button_threshold", {Real(0)}), "0.50");
    EXPECT_EQ(Call("gamepad_set_axis_deadzone", {Real(0), Real(-0.1)}), "0");
    EXPECT_EQ(errors.Take(), "Axis dead zone is outside the accepted range");
    EXPECT_EQ(Call("gamepad_set_axis_deadzone", {Real(0), Real(0.5)}), "0");
    EXPECT_EQ(Call("gamepad_set_button_threshold", {Real(0), Real(1)}), "0");
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {Real(0)}), "0.50");
    EXPECT_EQ(Call("gamepad_button_check", {Real(0), Real(0)}), "1");
    // A bad device changes nothing and raises nothing.
    EXPECT_EQ(Call("gamepad_set_button_threshold", {Real(40), Real(7)}), "0");
    EXPECT_FALSE(errors.Reported());
}

TEST_F(GamepadBuiltinsTest, OptionsAreNeverFoundOnThisPlatform) {
    EXPECT_EQ(Call("gamepad_get_option", {Real(0), Str("rumble")}), "undefined");
    EXPECT_EQ(Call("gamepad_set_option", {Real(0), Str("rumble"), Real(1)}), "0");
    EXPECT_EQ(Call("gamepad_set_option", {Real(0), Real(3), Real(1)}), "0");
    EXPECT_EQ(log,
              "Could not get option 'rumble' for gamepad 0.\nFailed to set option 'rumble' for gamepad 0.\n"
              "Failed to set option '(null)' for gamepad 0.\n");
}

TEST_F(GamepadBuiltinsTest, MappingsAddedLaterServePadsThatConnectLater) {
    const char* line = "03000000ad0b00000100000000010000,Late Mapping,a:b1,b:b0,leftx:a1,platform:Linux,";
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_string", {Str("not a mapping")}), "undefined");
    EXPECT_EQ(log, "Unable to parse mapping string - not a mapping\n");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_string", {Str(line)}), "undefined");
    const std::string all = Call("gamepad_get_hardware_mappings", {});
    EXPECT_EQ(all.substr(0, all.find('\n') + 1),
              "03000000ad0b00000100000000010000,Late Mapping,platform:linux,a:b1,b:b0,leftx:a1,\n");
    EXPECT_EQ(Call("gamepad_get_mapping", {Real(0)}), "no mapping");  // a connected pad keeps what it has
    Gamepad_Get(0)->SetGUIDAndMapping(reinterpret_cast<const uint8_t*>("\x03\0\0\0\xad\x0b\0\0\x01\0\0\0\0\x01\0\0"));
    EXPECT_EQ(Call("gamepad_get_mapping", {Real(0)}),
              "03000000ad0b00000100000000010000,Late Mapping,platform:linux,a:b1,b:b0,leftx:a1,");
    EXPECT_EQ(Call("gamepad_test_mapping", {Real(0), Str("g,Tried,x:b0")}), "undefined");
    EXPECT_EQ(Call("gamepad_get_mapping", {Real(0)}), "g,Tried,platform:linux,x:b0,");
    EXPECT_EQ(Call("gamepad_remove_mapping", {Real(0)}), "undefined");
    EXPECT_EQ(Call("gamepad_get_mapping", {Real(0)}), "no mapping");
    EXPECT_EQ(Call("gamepad_add_hardware_mapping_from_file", {Str("no such file.txt")}), "0");
}

TEST(GamepadMappingSources, TheEnvironmentComesLastAndGarbageIsOnlyLogged) {
    std::string log;
    RunnerConsoleCapture console(&log);
    constexpr uint8_t kTestPad[16] = {3, 0, 0, 0, 0x34, 0x12, 0, 0, 0x78, 0x56, 0, 0, 0x11, 0x01, 0, 0};
    setenv("SDL_GAMECONTROLLERCONFIG", "03000000341200007856000011010000,From The Environment,a:b5,", 1);
    GamepadMapping_LoadStartupSources();
    ASSERT_NE(GamepadMapping_FindByGUID(kTestPad), nullptr);
    EXPECT_EQ(GamepadMapping_FindByGUID(kTestPad)->name, "From The Environment");
    for (const char* garbage : {"garbage", "", ",,,,,,", "\xff\xfe,\x01,a:bq,h:::,"}) {
        setenv("SDL_GAMECONTROLLERCONFIG", garbage, 1);
        log.clear();
        GamepadMapping_LoadStartupSources();
        EXPECT_EQ(GamepadMapping_FindByGUID(kTestPad)->name, "Quoxel Test Pad") << garbage;
    }
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    EXPECT_EQ(log, "");  // the last one parses: odd GUID and name, an odd value
}

// The mappings' names in list order, newest first.
std::vector<std::string> DatabaseNames() {
    std::vector<std::string> names;
    for (const GamepadMapping* m = GamepadMapping_Head(); m != nullptr; m = m->next) names.push_back(m->name);
    return names;
}

// A process that starts over into the same game six times; at each start the
// game adds a mapping for a pad no start-up line knows and one for the
// compiled-in test pad, and tries a mapping of its own on a pad. At every
// load the start-up lines come first again, in front of what the game added;
// of the game's lines only the newest of each GUID is still found, so the
// database keeps one size; and pads that read through mappings across the
// load keep reading the same layout.
TEST(GamepadMappingSources, EveryStartOverLeavesTheDatabaseAtOneSize) {
    std::string log;
    RunnerConsoleCapture console(&log);
    unsetenv("SDL_GAMECONTROLLERCONFIG");
    GamepadMapping_FreeAll();
    constexpr uint8_t kTestPad[16] = {3, 0, 0, 0, 0x34, 0x12, 0, 0, 0x78, 0x56, 0, 0, 0x11, 0x01, 0, 0};
    constexpr uint8_t kGamesPad[16] = {3, 0, 0, 0, 0xee, 0xee, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0};
    const char* const kGamesLines[] = {
        "03000000eeee00000100000000000000,Game's own pad,a:b3,platform:Linux,",
        "03000000341200007856000011010000,Game's test pad,a:b4,platform:Linux,",
    };
    CGamepad startupPad(1, 1), gamesPad(1, 1), triedPad(1, 1);
    Gamepad_ResizeTable(3);
    Gamepad_Set(0, &startupPad);
    Gamepad_Set(1, &gamesPad);
    Gamepad_Set(2, &triedPad);
    GamepadMapping_LoadStartupSources();
    EXPECT_EQ(DatabaseNames(), (std::vector<std::string>{"Quoxel Test Pad", "Xbox 360 Controller"}));
    startupPad.SetGUIDAndMapping(kTestPad);
    triedPad.TestMapping("g,Tried,x:b0");
    for (int load = 1; load <= 6; ++load) {
        if (load > 1) {
            GamepadMapping_LoadStartupSources();
            EXPECT_EQ(DatabaseNames(),
                      (std::vector<std::string>{"Quoxel Test Pad", "Xbox 360 Controller", "Game's own pad"}))
                << "load " << load;
            EXPECT_EQ(GamepadMapping_FindByGUID(kTestPad)->name, "Quoxel Test Pad") << "load " << load;
            EXPECT_EQ(GamepadMapping_FindByGUID(kGamesPad)->name, "Game's own pad") << "load " << load;
            const struct {
                const CGamepad& pad;
                const char* mapping;
            } pads[] = {
                {startupPad, "03000000341200007856000011010000,Quoxel Test Pad,platform:linux,a:b0,b:b1,x:b3,"},
                {gamesPad, "03000000eeee00000100000000000000,Game's own pad,platform:linux,a:b3,"},
                {triedPad, "g,Tried,platform:linux,x:b0,"},
            };
            for (const auto& p : pads)
                EXPECT_EQ(p.pad.GetMapping().substr(0, std::string(p.mapping).size()), p.mapping) << "load " << load;
        }
        for (const char* line : kGamesLines) GamepadMapping_AddToDatabase(GamepadMapping_Parse(line));
        EXPECT_EQ(GamepadMapping_FindByGUID(kTestPad)->name, "Game's test pad");
        if (load == 1) gamesPad.SetGUIDAndMapping(kGamesPad);
    }
    for (int i = 0; i < 3; ++i) Gamepad_Set(i, nullptr);
    Gamepad_ResizeTable(0);
    GamepadMapping_FreeAll();
    EXPECT_EQ(log, "");
}

}  // namespace
