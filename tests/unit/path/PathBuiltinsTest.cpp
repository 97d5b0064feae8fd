// The path built-ins as the VM calls them on a loaded game: their results,
// the reporting modes of the path argument and their exact messages.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// Three points, 0..2: a straight open line of length 50, an empty slot, and
// a closed square.
const char* const kGame = R"(
[path pth_line]
point = 0, 0
point = 30, 40, 50
[path none]
[path pth_square]
closed = on
point = 0, 0
point = 10, 0
point = 10, 10
point = 0, 10
)";

// A typed reference to a path. The built-ins take it as well as a plain number, and the rows below
// use both forms.
RValue PathRef(int32_t index) {
    RValue v;
    RValue_InitRef(&v, REFKIND_PATH, index);
    return v;
}
class PathBuiltins : public LoadedGameTest {
protected:
    // Errors must be shown, because the tests read the reports from the output.
    PathBuiltins() : LoadedGameTest({.showErrors = true}) {}
    // A failed load is fatal here, so gtest skips the test body and no test runs on a half-loaded
    // game.
    void SetUp() override { ASSERT_TRUE(Load(std::string(kGame))) << output; }

    // The result as a number (-1000 for a result that is not a number).
    double Call(const char* name, std::vector<RValue> args) {
        RValue result = CallValue(name, std::move(args));
        // The kind is masked before the comparison, so other bits in the field do not matter. No
        // row expects -1000 as a real number, which keeps it free to mean "no number".
        const double number = (result.kind & KIND_MASK) == KIND_NUMBER ? result.real : -1000;
        // The number is read first, since a result such as a string may own memory that goes with
        // this call.
        RValue_Free(&result);
        return number;
    }
    // Each call starts with no error shown yet (a shown error is fatal and
    // silences the reports after it).
    RValue CallValue(const char* name, std::vector<RValue> args) {
        output.clear();
        FatalAbort = false;
        return CallBuiltinNamed(name, std::move(args), {.freeArgs = true});
    }
    bool Reported(const std::string& text) const { return output.find(text) != std::string::npos; }
};

TEST_F(PathBuiltins, QueriesAndWhatAMissingPathGives) {
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double result;
        const char* report;  // "" for none
    };
    // The table has three slots, so "max is 3" names the size and index 3 is already out of range.
    // Slot 1 is in range but empty: queries give their fallback without a report. The length of
    // path 0 is the root of 30 x 30 + 40 x 40, which is 50; the closed square counts its last side
    // too, giving 40. The speed half way is 75, the mean of the second point's 50 and the 100 a
    // point gets when none is written. An unknown point gives 0 for x but 1 for speed.
    const Case cases[] = {
        {"path_exists", {Real(0)}, 1, ""},
        {"path_exists", {PathRef(2)}, 1, ""},
        {"path_exists", {Real(1)}, 0, ""},
        {"path_exists", {Real(-1)}, 0, ""},
        {"path_exists", {Undefined()}, 0, ""},
        {"path_exists", {Real(3)}, 0, ""},
        {"path_get_length", {Real(0)}, 50, ""},
        {"path_get_length", {PathRef(2)}, 40, ""},
        {"path_get_length", {Real(-1)}, -1, "path_get_length argument 1 invalid reference to (path) - requested -1 max is 3"},
        {"path_get_length", {Real(1)}, -1, ""},  // an empty slot in range is not reported
        {"path_get_kind", {Real(0)}, 0, ""},
        {"path_get_kind", {Real(7)}, -1, "requested 7 max is 3"},
        {"path_get_closed", {Real(2)}, 1, ""},
        {"path_get_closed", {Real(0)}, 0, ""},
        {"path_get_closed", {Real(1)}, 0, ""},  // missing: 0, not -1
        {"path_get_precision", {Real(0)}, 4, ""},
        {"path_get_precision", {Real(1)}, -1, ""},
        {"path_get_number", {Real(2)}, 4, ""},
        {"path_get_number", {Real(1)}, -1, ""},
        {"path_get_point_x", {Real(0), Real(1)}, 30, ""},
        {"path_get_point_y", {Real(0), Real(1)}, 40, ""},
        {"path_get_point_speed", {Real(0), Real(1)}, 50, ""},
        {"path_get_point_x", {Real(0), Real(99)}, 0, ""},
        {"path_get_point_speed", {Real(0), Real(99)}, 1, ""},
        {"path_get_point_speed", {Real(0), Real(-1)}, 1, ""},
        {"path_get_point_x", {Real(1), Real(0)}, -1, ""},
        {"path_get_x", {Real(0), Real(0.5)}, 15, ""},
        {"path_get_y", {Real(0), Real(0.5)}, 20, ""},
        {"path_get_speed", {Real(0), Real(0.5)}, 75, ""},
        {"path_get_x", {Real(0), Real(7)}, 30, ""},  // t clamped
        {"path_get_speed", {Real(1), Real(0.5)}, -1, ""},
        // A text that is not a number reads as path 0.
        {"path_get_x", {Str("x"), Real(1)}, 30, "path_get_x argument 1 incorrect type (string) expecting a Number (ZZWI32)"},
    };
    for (const Case& c : cases) {
        // Many rows share a name, so the trace adds the kind and index of the first argument to
        // tell them apart.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args[0].kind) + " " +
                     std::to_string(RValue_IsRef(&c.args[0]) ? RValue_RefIndexOf(&c.args[0]) : static_cast<int>(c.args[0].real)));
        EXPECT_EQ(c.result, Call(c.name, c.args));
        // A row without a report demands complete silence; a row with one only needs its text
        // somewhere in the output.
        if (*c.report == 0) {
            EXPECT_EQ("", output);
        } else {
            EXPECT_TRUE(Reported(c.report)) << output;
        }
    }
}

TEST_F(PathBuiltins, NamesAndTheTypeOnlyMode) {
    RValue name = CallValue("path_get_name", {Real(2)});
    ASSERT_TRUE((name.kind & KIND_MASK) == KIND_STRING);
    EXPECT_STREQ("pth_square", SharedString_Text(name.str));
    // Each result is freed before the variable is used again, or its string would be lost.
    RValue_Free(&name);
    name = CallValue("path_get_name", {Real(99)});
    // An index out of range still gives a string, not undefined, so callers can use the result as
    // text.
    EXPECT_STREQ("<undefined>", SharedString_Text(name.str));
    EXPECT_EQ("", output) << "an index out of range is not reported in this mode";
    RValue_Free(&name);
    name = CallValue("path_get_name", {Undefined()});
    EXPECT_STREQ("<undefined>", SharedString_Text(name.str));
    // A wrong type is still reported in this mode, and the fallback name is returned all the same.
    EXPECT_TRUE(Reported("path_get_name argument 1 incorrect type (undefined) expecting a")) << output;
    RValue_Free(&name);
}

TEST_F(PathBuiltins, ChangesReachThePathAndSkipAMissingOne) {
    struct Case {
        const char* name;
        std::vector<RValue> args;
        // What path 0 must look like after the call, whichever path the row acts on.
        int count, kind, precision;
        bool closed;
    };
    // Applied in order to path 0 (open straight, 2 points, precision 4).
    const Case cases[] = {
        {"path_set_kind", {Real(0), Real(5)}, 2, 0, 4, false},
        {"path_set_kind", {Real(0), Real(1)}, 2, 1, 4, false},
        {"path_set_precision", {Real(0), Real(20)}, 2, 1, 8, false},
        {"path_set_precision", {Real(0), Real(-3)}, 2, 1, 0, false},
        {"path_set_closed", {Real(0), Real(1)}, 2, 1, 0, true},
        {"path_add_point", {Real(0), Real(5), Real(6), Real(100)}, 3, 1, 0, true},
        {"path_insert_point", {Real(0), Real(3), Real(7), Real(8), Real(100)}, 4, 1, 0, true},
        {"path_insert_point", {Real(0), Real(9), Real(7), Real(8), Real(100)}, 4, 1, 0, true},
        {"path_change_point", {Real(0), Real(0), Real(1), Real(1), Real(100)}, 4, 1, 0, true},
        {"path_delete_point", {Real(0), Real(3)}, 3, 1, 0, true},
        {"path_delete_point", {Real(0), Real(3)}, 3, 1, 0, true},
        {"path_reverse", {Real(0)}, 3, 1, 0, true},
        {"path_mirror", {Real(0)}, 3, 1, 0, true},
        {"path_flip", {Real(0)}, 3, 1, 0, true},
        {"path_rotate", {Real(0), Real(90)}, 3, 1, 0, true},
        {"path_rescale", {Real(0), Real(2), Real(2)}, 3, 1, 0, true},
        {"path_shift", {Real(0), Real(1), Real(1)}, 3, 1, 0, true},
        {"path_set_kind", {Real(1), Real(1)}, 3, 1, 0, true},  // the empty slot: nothing, no report
        {"path_clear_points", {Real(0)}, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call(c.name, c.args);
        // Numbers out of range are handled silently here, so every row expects an empty output.
        EXPECT_EQ("", output);
        const CPath* path = Path_Get(0);
        EXPECT_EQ(c.count, path->GetCount());
        EXPECT_EQ(c.kind, path->GetKind());
        EXPECT_EQ(c.precision, path->GetPrecision());
        EXPECT_EQ(c.closed, path->GetClosed());
    }
    // Setting the kind on the empty slot did not create a path there.
    EXPECT_FALSE(Path_Exists(1));
}

TEST_F(PathBuiltins, WholePathsAndTheirMessages) {
    RValue added = CallValue("path_add", {});
    EXPECT_TRUE(RValue_IsRef(&added) && RValue_RefKindOf(&added) == REFKIND_PATH) << "path_add gives a reference";
    // The new path goes to the end of the table, as slot 3, although slot 1 is empty.
    EXPECT_EQ(3, RValue_RefIndexOf(&added));
    RValue copy = CallValue("path_duplicate", {Real(0)});
    EXPECT_EQ(KIND_NUMBER, copy.kind & KIND_MASK) << "path_duplicate gives a plain number";
    // The copy takes the next slot at the end. The rows below rely on the numbers 3 and 4.
    EXPECT_EQ(4, copy.real);
    EXPECT_EQ(2, Path_Get(4)->GetCount());

    // A shown runtime error ends the game, so of two reports in one call
    // the first is the one seen; every message is the first of some row.
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double result;  // -1000: no result
        const char* report;  // "" for none
    };
    // The rows share their state and must stay in this order. Assigning path 1 to itself reports
    // the missing path, not the self-assignment, so existence is checked first. Path 4 is deleted
    // once with success; the second try finds an empty slot that is still in range and gets the
    // message about a missing path. The table keeps its five slots, so only 99 is an invalid
    // reference.
    const Case cases[] = {
        {"path_duplicate", {Real(1)}, 0, "Trying to duplicate non-existing path."},
        {"path_assign", {Real(0), Real(0)}, -1000, "ERROR: Can not assign a path to itself!"},
        {"path_assign", {Real(1), Real(1)}, -1000, "Error assigning a path."},
        {"path_assign", {Real(3), Real(2)}, -1000, ""},
        {"path_append", {Real(1), Real(0)}, -1000, "Appending to non-existing path."},
        {"path_append", {Real(0), Real(1)}, -1000, "Appending a non-existing path."},
        {"path_append", {Real(0), Real(2)}, -1000, ""},
        {"path_delete", {Real(4)}, 1, ""},
        {"path_delete", {Real(4)}, 0, "Trying to delete non-existing path."},
        {"path_delete", {Real(99)}, 0, "path_delete argument 1 invalid reference to (path) - requested 99 max is 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For assign and append -1000 is expected, meaning that Call got no number back.
        EXPECT_EQ(c.result, Call(c.name, c.args));
        if (*c.report == 0) {
            EXPECT_EQ("", output);
        } else {
            EXPECT_TRUE(Reported(c.report)) << output;
        }
    }
    // Path 3 was empty when it was added, so its four points all come from the square.
    EXPECT_EQ(4, Path_Get(3)->GetCount()) << "the square was assigned";
    // The two points of the line and the four of the square make 6. The failed calls on path 0
    // added nothing.
    EXPECT_EQ(6, Path_Get(0)->GetCount()) << "the square was appended once";
}

}  // namespace
