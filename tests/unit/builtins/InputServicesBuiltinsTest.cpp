// The highscore, virtual-key and input-recorder built-ins through the
// registry: where their rows sit among the other built-ins, what scripts
// read back, and the handle checks of the virtual keys. (The runner's test
// environment is added once for this program, by ShortCallTableTest.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Run/Highscore.h"
#include "Files/Run/Run.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// Calls the highscore and virtual-key built-ins as a script would and compares the answers as
// text, and checks where their rows and those of the input recorder stand in the registry. Call
// does the work for the behaviour tests: it runs a built-in by name, turns the result into a
// string and clears the error flags, so one test can make many calls, failing ones included. The
// key table and the highscores are global state, set up after the game is loaded and taken down
// before the base fixture ends it.
class InputServicesBuiltins : public LoadedGameTest {
protected:
    InputServicesBuiltins() : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}) {}
    void SetUp() override {
        ASSERT_TRUE(Load(""));
        IO_VirtualKeysCreate();
        Highscore_Reset();
    }
    void TearDown() override {
        IO_VirtualKeysFree();
        Highscore_Reset();
        LoadedGameTest::TearDown();
    }
    // The result as a number, or as text for a string.
    std::string Call(const char* name, std::vector<RValue> args) {
        // The arguments are handed over with freeArgs set, so callers can pass freshly made
        // strings and need not release them.
        RValue result = CallBuiltinNamed(name, std::move(args), {.freeArgs = true});
        // Numbers lose their fraction in the cast, so 100.0 reads "100" and 2.9 would read "2"; a
        // result that is neither string nor number reads "undefined". The text is copied out here
        // because the result is freed next.
        std::string text = RValue_IsString(&result) ? SharedString_Text(result.str)
                           : (result.kind & KIND_MASK) == KIND_NUMBER ? std::to_string(static_cast<long long>(result.real))
                                                                       : "undefined";
        RValue_Free(&result);
        // A reported error does not hold the next call back.
        FatalAbort = false;
        ErrorRaised = false;
        Error_SetOccurred(false);
        // A room change asked for during one call must not still be pending in the next.
        PendingRoom = PENDING_ROOM_NONE;
        return text;
    }
};

TEST_F(InputServicesBuiltins, RowsSitInTheirGroupsOrder) {
    // Each inner list is a run of consecutive ids. Most runs begin and end with a neighbour from
    // another group, so a row slipped in at either edge breaks the run as well.
    const std::vector<std::vector<const char*>> runs = {
        {"load_info", "highscore_clear", "highscore_add", "highscore_value", "highscore_name", "draw_highscore",
         "get_integer"},
        // The platform unit's services sit between the virtual keys and the
        // release-mode switch.
        {"iap_purchase_details", "virtual_key_add", "virtual_key_delete", "virtual_key_show", "virtual_key_hide",
         "cloud_file_save"},
        {"analytics_event_ext", "qxn_release_mode", "vtc_record_input_playback", "vtc_save_input_playback",
         "vtc_input_playback", "device_mouse_check_button"},
    };
    for (const auto& run : runs) {
        const int32_t first = Builtin_FindId(run[0]);
        ASSERT_GE(first, 0) << run[0];
        // The first name fixes the id and the others are measured from it: in the first run
        // draw_highscore has to be first + 5.
        for (size_t i = 1; i < run.size(); ++i) EXPECT_EQ(Builtin_FindId(run[i]), first + static_cast<int32_t>(i)) << run[i];
    }
    const struct {
        const char* name;
        int32_t count;
    } counts[] = {{"highscore_clear", 0}, {"highscore_add", 2}, {"highscore_value", 1}, {"highscore_name", 1},
                  {"draw_highscore", 4}, {"virtual_key_add", 5}, {"virtual_key_hide", 1}, {"vtc_input_playback", 1}};
    for (const auto& row : counts) EXPECT_EQ(Builtin_Entry(Builtin_FindId(row.name))->argCount, row.count) << row.name;
}

// The interaction group in its documented order: the dialogs, the
// highscores, the input dialogs, then keyboard and mouse; one id after the
// other, each with its argument count.
TEST_F(InputServicesBuiltins, InteractionRowsFollowOneAnotherInTheirOrder) {
    const struct {
        const char* name;
        int32_t count;
    } rows[] = {
        {"show_message", 1}, {"show_question", 1}, {"show_message_async", 1}, {"show_question_async", 1},
        {"show_error", 2}, {"show_info", 0}, {"load_info", 1}, {"highscore_clear", 0}, {"highscore_add", 2},
        {"highscore_value", 1}, {"highscore_name", 1}, {"draw_highscore", 4}, {"get_integer", 2},
        {"get_integer_async", 2}, {"get_string", 2}, {"get_string_async", 2}, {"get_login_async", 2},
        {"get_open_filename", 2}, {"get_save_filename", 2}, {"get_open_filename_ext", 4},
        {"get_save_filename_ext", 4}, {"keyboard_get_numlock", 0}, {"keyboard_set_numlock", 1},
        {"keyboard_key_press", 1}, {"keyboard_key_release", 1}, {"keyboard_set_map", 2}, {"keyboard_get_map", 1},
        {"keyboard_unset_map", 0}, {"keyboard_check", 1}, {"keyboard_check_pressed", 1},
        {"keyboard_check_released", 1}, {"keyboard_check_direct", 1}, {"mouse_check_button", 1},
        {"mouse_check_button_pressed", 1}, {"mouse_check_button_released", 1}, {"mouse_wheel_up", 0},
        {"mouse_wheel_down", 0}, {"keyboard_virtual_show", 4}, {"keyboard_virtual_hide", 0},
        {"keyboard_virtual_status", 0}, {"keyboard_virtual_height", 0}, {"keyboard_clear", 1}, {"mouse_clear", 1},
        {"io_clear", 0}, {"device_mouse_dbclick_enable", 1}, {"browser_input_capture", 1},
    };
    // Guards the table itself: a row dropped from its end would otherwise go unnoticed, as the
    // loop only checks the rows that are there.
    ASSERT_EQ(sizeof rows / sizeof rows[0], 46u);
    const int32_t first = Builtin_FindId(rows[0].name);
    ASSERT_GE(first, 0);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(Builtin_FindId(rows[i].name), first + static_cast<int32_t>(i)) << rows[i].name;
        // The entry is looked up by name again and not by position, so the argument count of a
        // misplaced row is still compared with its own.
        const BuiltinFunctionEntry* entry = Builtin_Entry(Builtin_FindId(rows[i].name));
        ASSERT_NE(entry, nullptr) << rows[i].name;
        EXPECT_EQ(entry->argCount, rows[i].count) << rows[i].name;
    }
}

// Places count from 1. A free place inside the list answers "<nobody>", while place 11 lies
// outside it and answers an empty name; place 0 gives the value 0.
TEST_F(InputServicesBuiltins, HighscoresReadBackThroughTheBuiltins) {
    Call("highscore_add", {Str("ann"), Real(100)});
    // The same score on purpose: the earlier entry has to keep the higher place.
    Call("highscore_add", {Str("bob"), Real(100)});
    EXPECT_EQ(Call("highscore_name", {Real(1)}), "ann");
    EXPECT_EQ(Call("highscore_name", {Real(2)}), "bob") << "an equal score goes below";
    EXPECT_EQ(Call("highscore_value", {Real(2)}), "100");
    EXPECT_EQ(Call("highscore_name", {Real(3)}), "<nobody>");
    EXPECT_EQ(Call("highscore_name", {Real(11)}), "");
    EXPECT_EQ(Call("highscore_value", {Real(0)}), "0");
    Call("highscore_clear", {});
    EXPECT_EQ(Call("highscore_name", {Real(1)}), "<nobody>");
}

// A handle is the slot's index plus one, so handle 1 is g_VirtualKeys[0], and the lowest free slot
// is taken first.
TEST_F(InputServicesBuiltins, VirtualKeysTakeSlotsByHandle) {
    EXPECT_EQ(Call("virtual_key_add", {Real(10), Real(20), Real(30), Real(40), Real(65)}), "1");
    // A reference, so the checks below see what each later call does to the slot.
    const VirtualKey& key = g_VirtualKeys[0];
    // A new key is in use but not shown; showing and hiding change only the second flag.
    EXPECT_EQ(key.flags, VIRTUAL_KEY_IN_USE);
    // The call gives a position and a size, and the slot also keeps the far edges: right is 10 +
    // 30 = 40 and bottom is 20 + 40 = 60.
    EXPECT_EQ(std::vector<int32_t>({key.left, key.top, key.right, key.bottom, key.width, key.height, key.keyCode}),
              std::vector<int32_t>({10, 20, 40, 60, 30, 40, 65}));
    Call("virtual_key_show", {Real(1)});
    EXPECT_EQ(key.flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    Call("virtual_key_hide", {Real(1)});
    EXPECT_EQ(key.flags, VIRTUAL_KEY_IN_USE);
    Call("virtual_key_delete", {Real(1)});
    EXPECT_EQ(key.flags, 0);

    // The first round expects handle 1 again, which holds only if the delete above really freed
    // slot 0.
    for (int i = 1; i <= VIRTUAL_KEY_COUNT; ++i)
        EXPECT_EQ(Call("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(0)}), std::to_string(i));
    EXPECT_EQ(Call("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(0)}), "-1") << "all 128 slots taken";
    // Clearing empties the slots but keeps the table, so the next add succeeds without another
    // IO_VirtualKeysCreate.
    IO_VirtualKeysClear();
    EXPECT_EQ(Call("virtual_key_add", {Real(0), Real(0), Real(1), Real(1), Real(0)}), "1") << "a room end frees them";
}

// With 128 slots the valid handles are 1 to 128, so 0 and 129 are the nearest wrong values on
// either side; -1 and 1e9 lie further out.
TEST_F(InputServicesBuiltins, AHandleOutsideTheTableIsReported) {
    const struct {
        const char* name;
        double handle;
    } cases[] = {{"virtual_key_delete", 0}, {"virtual_key_delete", 129}, {"virtual_key_show", -1}, {"virtual_key_hide", 1e9}};
    for (const auto& c : cases) {
        // Without this the message of an earlier case would satisfy the search in a later one.
        output.clear();
        Call(c.name, {Real(c.handle)});
        EXPECT_NE(output.find("Illegal virtual key handle"), std::string::npos) << c.name << "(" << c.handle << "): " << output;
    }
}

}  // namespace
