// The gesture settings' built-ins through the registry: their rows right
// after the keyboard and mouse built-ins, and what each getter answers after
// its setter (times in seconds kept as whole microseconds).
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/IO/GestureSettings.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// Checks the gesture settings from both ends: the ids and argument counts in the registry, and the
// values that pass from a setter through the global g_GestureSettings to its getter. The fixture
// puts the global back to its defaults around each test, because it outlives the loaded game.
// Calls go by name through the registry, so a wrong routine behind a name shows up as a wrong
// value.
class GestureBuiltins : public LoadedGameTest {
protected:
    GestureBuiltins() : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}) {}
    // The settings start as a game's do: the tests that call every built-in
    // with odd arguments set them too.
    void SetUp() override {
        // Reset before the load, so the start values read later are the defaults of the struct and
        // not what an earlier test set.
        g_GestureSettings = GestureSettings{};
        ASSERT_TRUE(Load(""));
    }
    void TearDown() override {
        g_GestureSettings = GestureSettings{};
        LoadedGameTest::TearDown();
    }
    static double Get(const char* name) {
        RValue result = CallBuiltinNamed(name, {});
        // The kind is masked before the comparison, so flag bits outside KIND_MASK do not matter.
        // A failed check is recorded and the value is still returned.
        EXPECT_EQ(result.kind & KIND_MASK, static_cast<uint32_t>(KIND_NUMBER)) << name;
        return result.real;
    }
};

TEST_F(GestureBuiltins, RowsFollowTheKeyboardAndMouseBuiltInsInTheirOrder) {
    const char* const setters[] = {"gesture_drag_time",          "gesture_drag_distance",       "gesture_flick_speed",
                                   "gesture_double_tap_time",    "gesture_double_tap_distance", "gesture_pinch_distance",
                                   "gesture_pinch_angle_towards", "gesture_pinch_angle_away",   "gesture_rotate_time",
                                   "gesture_rotate_angle",       "gesture_tap_count"};
    const char* const getters[] = {
        "gesture_get_drag_time",           "gesture_get_drag_distance",       "gesture_get_flick_speed",
        "gesture_get_double_tap_time",     "gesture_get_double_tap_distance", "gesture_get_pinch_distance",
        "gesture_get_pinch_angle_towards", "gesture_get_pinch_angle_away",    "gesture_get_rotate_time",
        "gesture_get_rotate_angle",        "gesture_get_tap_count"};
    // The block starts one past browser_input_capture. Should that name be missing and the lookup
    // give -1, first is 0, which the next check refuses.
    const int32_t first = Builtin_FindId("browser_input_capture") + 1;
    ASSERT_GT(first, 0);
    // All setters come first, then all getters in the same order: gesture_flick_speed is first + 2
    // and gesture_get_flick_speed first + 13.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(Builtin_FindId(setters[i]), first + i) << setters[i];
        EXPECT_EQ(Builtin_FindId(getters[i]), first + 11 + i) << getters[i];
        EXPECT_EQ(Builtin_Entry(first + i)->argCount, 1) << setters[i];
        EXPECT_EQ(Builtin_Entry(first + 11 + i)->argCount, 0) << getters[i];
    }
}

TEST_F(GestureBuiltins, GettersAnswerTheStartValuesAndWhatWasSet) {
    // Times lose what is below a microsecond and are not rounded: 0.0000015 s is 1.5 microseconds,
    // kept as 1 and answered as 0.000001. The distances start at 0.1f because the float's value
    // differs from the double 0.1 by more than EXPECT_DOUBLE_EQ allows. The order of the rows
    // counts: the last one starts from the 12.5 that an earlier row gave gesture_rotate_angle.
    const struct {
        const char* setter;
        const char* getter;
        double start;
        double given;
        double answered;
    } rows[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.16, 0.0000015, 0.000001},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.1f, 0.25, 0.25},
        {"gesture_flick_speed", "gesture_get_flick_speed", 2, 3.5, 3.5},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.1, 0.25, 0.25},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.1f, 0.5, 0.5},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.1f, 0.75, 0.75},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 45, 30, 30},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 45, 60, 60},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.16, 1.2345678, 1.234567},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 5, 12.5, 12.5},
        {"gesture_tap_count", "gesture_get_tap_count", 1, 0, 0},
        // The settings keep negative values as they are.
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 12.5, -3, -3},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(Get(row.getter), row.start) << row.getter;
        RValue nothing = CallBuiltinNamed(row.setter, {Real(row.given)}, {.freeArgs = true});
        EXPECT_EQ(nothing.kind & KIND_MASK, static_cast<uint32_t>(KIND_UNDEFINED)) << row.setter;
        EXPECT_DOUBLE_EQ(Get(row.getter), row.answered) << row.getter;
    }
    // The fields themselves hold the whole microseconds: 1.2345678 s became 1234567.
    EXPECT_EQ(g_GestureSettings.dragTime, 1);
    EXPECT_EQ(g_GestureSettings.rotateTime, 1234567);
    EXPECT_FALSE(g_GestureSettings.tapCount);
}

}  // namespace
