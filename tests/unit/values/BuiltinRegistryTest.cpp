// The built-in table, function ids, and a built-in registered here that
// reads its arguments through the typed getters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "ValuesTestSupport.h"
#include "tests/support/BuiltinCalls.h"

namespace {
// One field for each typed getter. The text is a std::string, so it outlives the arguments it was
// read from.
struct Seen {
    double real;
    int32_t integer;
    std::string text;
    bool flag;
};
// Routines have a fixed signature with no room for test data, so what they see is passed out
// through globals.
Seen g_seen;

void TestDescribe(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc != 4) return;
    // The braces matter: a braced list is evaluated from left to right, so argument 0 is converted
    // first and a report about it comes before those of the later arguments.
    g_seen = Seen{Arg_GetReal(args, 0), Arg_GetInt32(args, 1), Arg_GetString(args, 2), Arg_GetBool(args, 3)};
    RValue_AssignString(&result, "done");
}

void OtherRoutine(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 2); }

// What the call path handed a routine registered with three arguments.
struct Handed {
    int argc;
    // Kept for comparing addresses after the call, not for reading through: padded arguments need
    // not outlive the call.
    RValue* args;
    // Copied during the call, while the arguments are certain to exist.
    std::vector<uint32_t> kinds;
};
Handed g_handed;

// Reads three arguments whatever argc says, so it must be registered with a count of 3 and relies
// on the padding for short calls.
void RecordThree(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_handed = Handed{argc, args, {}};
    for (int i = 0; i < 3; ++i) g_handed.kinds.push_back(RValue_Kind(&args[i]));
}

// Leaves kinds empty, because without a registered count there is no padding and args may hold
// fewer than three values.
void RecordAny(RValue&, CInstance*, CInstance*, int argc, RValue* args) { g_handed = Handed{argc, args, {}}; }

// Each test starts with an empty table and leaves one.
class BuiltinRegistryTest : public ::testing::Test {
protected:
    // The table is shared by the whole process and ids count up from 0, so the ids expected below
    // hold only if it starts empty.
    void SetUp() override { Builtin_FreeTable(); }
    void TearDown() override { Builtin_FreeTable(); }
    ErrorCapture errors;
};
}  // namespace

TEST_F(BuiltinRegistryTest, ABuiltinReadsItsArgumentsThroughTheGetters) {
    Builtin_Register("test_describe", TestDescribe, 4, 0);
    RValue args[4] = {Real(1.5), Str("42"), Real(0.5), Boolean(true)};
    RValue result = CallBuiltinNamed("test_describe", 4, args);
    EXPECT_EQ(g_seen.real, 1.5);
    EXPECT_EQ(g_seen.integer, 42);  // digit-led strings go through the number conversion
    // A real read as a string gets two decimals when it is not whole.
    EXPECT_EQ(g_seen.text, "0.50");
    EXPECT_TRUE(g_seen.flag);
    EXPECT_STREQ(SharedString_Text(result.str), "done");
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(CurrentBuiltin, nullptr);
    RValue_Free(&result);
    // Only the string argument needs freeing; the numbers and the boolean hold nothing to release.
    RValue_Free(&args[1]);

    RValue wrong[4] = {Str("abc"), Undefined(), Unset(), Str("yes")};
    result = CallBuiltinNamed("test_describe", 4, wrong);
    // The message counts arguments from 1 and is the one for the first bad argument. The routine
    // still runs to its end: real was 1.5 after the first call and is now the default 0.
    EXPECT_EQ(errors.Take(), "test_describe argument 1 incorrect type (string) expecting a Number (ZZWR)");
    EXPECT_EQ(g_seen.real, 0.0);
    RValue_Free(&result);
    SuppressErrors = true;  // with errors suppressed the defaults come silently
    result = CallBuiltinNamed("test_describe", 4, wrong);
    EXPECT_EQ(g_seen.integer, 0);
    EXPECT_EQ(g_seen.text, "");
    EXPECT_FALSE(g_seen.flag);
    // Suppression drops the report but still sets the flag, so callers can tell that a conversion
    // failed.
    EXPECT_TRUE(ErrorRaised);
    EXPECT_FALSE(errors.Reported());
    RValue_Free(&result);
    RValue_Free(&wrong[0]);
    RValue_Free(&wrong[3]);
}

// A short call gets undefined values up to the registered count with argc as
// pushed; a call with enough arguments, or of a built-in taking any number,
// gets the caller's arguments themselves.
TEST_F(BuiltinRegistryTest, AShortCallIsPaddedToTheRegisteredCountAndArgcStaysAsPushed) {
    Builtin_Register("test_three", RecordThree, 3, 0);
    Builtin_Register("test_any", RecordAny, -1, 0);
    const std::vector<uint32_t> padded = {KIND_NUMBER, KIND_UNDEFINED, KIND_UNDEFINED};
    RValue one[1] = {Real(7)};
    CallBuiltinNamed("test_three", 1, one);  // the results stay undefined: nothing to release
    EXPECT_EQ(g_handed.argc, 1);
    EXPECT_EQ(g_handed.kinds, padded);
    // The padded arguments must live elsewhere, since the caller's array has room for one value
    // only.
    EXPECT_NE(g_handed.args, one);
    CallBuiltinNamed("test_three", 0, nullptr);
    EXPECT_EQ(g_handed.argc, 0);
    EXPECT_EQ(g_handed.kinds, (std::vector<uint32_t>{KIND_UNDEFINED, KIND_UNDEFINED, KIND_UNDEFINED}));

    RValue three[3] = {Real(1), Real(2), Real(3)};
    CallBuiltinNamed("test_three", 3, three);
    EXPECT_EQ(g_handed.argc, 3);
    // With the full count nothing is copied, so a routine that writes to its arguments writes to
    // the caller's.
    EXPECT_EQ(g_handed.args, three);
    CallBuiltinNamed("test_any", 1, one);
    EXPECT_EQ(g_handed.argc, 1);
    EXPECT_EQ(g_handed.args, one);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(BuiltinRegistryTest, IdsCountsAndReplacement) {
    // Ids follow the order of registration: "first" is 0, "any" is 1 and the second "first" is 2.
    Builtin_Register("first", OtherRoutine, 2);
    Builtin_Register("any", OtherRoutine, BUILTIN_ARGS_ANY);
    Builtin_Register("first", TestDescribe, 9);  // duplicates are kept; lookups find the first
    // Starts at a value no lookup here returns, so the -1 after a failed lookup must have been
    // written by it.
    int32_t id = 77;
    EXPECT_TRUE(Code_FindFunctionId("first", &id));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(Code_FindFunctionId("any", &id));
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(Code_FindFunctionId("missing", &id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(Code_FindFunctionId("", &id));
    EXPECT_FALSE(Code_FindFunctionId(nullptr, &id));

    EXPECT_EQ(Code_GetFunctionArgCount(0), 2);
    EXPECT_EQ(Code_GetFunctionArgCount(1), -1);
    // With three entries, 3 is the first id past the end. Ids from the script base on are not
    // looked up as built-ins and give -1, the same as any number of arguments.
    EXPECT_EQ(Code_GetFunctionArgCount(3), FUNCTION_ARGCOUNT_UNKNOWN);
    EXPECT_EQ(Code_GetFunctionArgCount(-1), FUNCTION_ARGCOUNT_UNKNOWN);
    EXPECT_EQ(Code_GetFunctionArgCount(FUNCTION_ID_SCRIPT_BASE + 3), -1);

    // Replacing swaps the routine of the first entry with that name and keeps its id and argument
    // count, still 2 and not the 9 of the duplicate. An unknown name is ignored.
    Builtin_ReplaceRoutine("first", TestDescribe);
    Builtin_ReplaceRoutine("nobody", TestDescribe);
    const char* name = "untouched";
    BuiltinRoutine routine = nullptr;
    int32_t argc = -5;
    Builtin_GetEntry(0, &name, &routine, &argc);
    EXPECT_STREQ(name, "first");
    EXPECT_EQ(routine, TestDescribe);
    EXPECT_EQ(argc, 2);
    Builtin_GetEntry(3, &name, &routine, &argc);  // out of range: outputs untouched
    EXPECT_STREQ(name, "first");
    EXPECT_EQ(Builtin_Entry(2)->routine, TestDescribe);
    EXPECT_STREQ(Builtin_GetName(nullptr), "Unknown Function");
}

TEST_F(BuiltinRegistryTest, TheTableGrowsBy500Entries) {
    // Fills the first block exactly; entry 501 then adds another 500, and ids continue without a
    // gap.
    for (int i = 0; i < 500; ++i) Builtin_Register("filler", OtherRoutine, 0);
    EXPECT_EQ(Builtin_Capacity(), 500);
    Builtin_Register("five_hundred_and_first", OtherRoutine, 0);
    EXPECT_EQ(Builtin_Capacity(), 1000);
    int32_t id;
    EXPECT_TRUE(Code_FindFunctionId("five_hundred_and_first", &id));
    EXPECT_EQ(id, 500);
    Builtin_FreeTable();
    EXPECT_EQ(Builtin_Count(), 0);
    EXPECT_EQ(Builtin_Capacity(), 0);
}

TEST_F(BuiltinRegistryTest, ATableRegistersItsRowsInOrderAndTheFirstOfANameWins) {
    static constexpr BuiltinTableEntry rows[] = {
        {"alpha", OtherRoutine, 1},
        {"beta", TestDescribe, BUILTIN_ARGS_ANY},
        {"alpha", TestDescribe, 3},  // a later duplicate keeps its own id but is never found by name
        {"gamma", OtherRoutine, 0},
    };
    // Takes id 0, so each row of the table gets its position plus one: "gamma", at position 3,
    // becomes 4.
    Builtin_Register("before", OtherRoutine, 0);
    Builtin_RegisterTable(rows);
    ASSERT_EQ(Builtin_Count(), 5);

    struct Expected {
        const char* name;
        int32_t id;
        int32_t argCount;
    };
    // Id 3 is missing here because it belongs to the second "alpha", which can only be reached by
    // id, as checked below.
    const Expected expected[] = {{"before", 0, 0}, {"alpha", 1, 1}, {"beta", 2, -1}, {"gamma", 4, 0}};
    for (const Expected& e : expected) {
        int32_t id = -7;
        EXPECT_TRUE(Code_FindFunctionId(e.name, &id)) << e.name;
        EXPECT_EQ(id, e.id) << e.name;
        EXPECT_EQ(Builtin_FindId(e.name), e.id) << e.name;
        EXPECT_EQ(Code_GetFunctionArgCount(id), e.argCount) << e.name;
    }
    EXPECT_EQ(Builtin_Entry(3)->argCount, 3);
    // A prefix of a registered name is no match.
    EXPECT_EQ(Builtin_FindId("alph"), -1);
    EXPECT_EQ(Builtin_FindId(nullptr), -1);

    Builtin_ReplaceRoutine("alpha", TestDescribe);
    EXPECT_EQ(Builtin_Entry(1)->routine, TestDescribe);
    Builtin_ReplaceRoutine("gamma", TestDescribe);
    EXPECT_EQ(Builtin_Entry(4)->routine, TestDescribe);
    EXPECT_EQ(Builtin_Entry(0)->routine, OtherRoutine);
}

TEST_F(BuiltinRegistryTest, NamesAreFoundAcrossGrowthAndNotAfterTheTableIsFreed) {
    static std::vector<std::string> names;  // entries keep the callers' texts
    names.clear();
    // All names are stored before the first is registered: a growing vector moves its strings, and
    // the pointers already held by the table would dangle.
    for (int i = 0; i < 1300; ++i) names.push_back("builtin_" + std::to_string(i));
    for (const std::string& name : names) Builtin_Register(name.c_str(), OtherRoutine, 0);
    // Samples ids 0, 97, 194 and so on up to 1261, which covers entries from before and after the
    // growth at 500 and at 1000.
    for (int i = 0; i < 1300; i += 97) EXPECT_EQ(Builtin_FindId(names[i].c_str()), i) << names[i];
    EXPECT_EQ(Builtin_FindId("builtin_1300"), -1);

    Builtin_FreeTable();
    int32_t id = 5;
    EXPECT_FALSE(Code_FindFunctionId("builtin_0", &id));
    EXPECT_EQ(id, -1);

    // Registered again in another order (a restart): the new ids, nothing remembered.
    Builtin_Register("builtin_7", TestDescribe, 2);
    Builtin_Register("builtin_0", OtherRoutine, 0);
    // In the freed table these two names had ids 7 and 0, so an answer left over from it would
    // differ from the new one.
    EXPECT_EQ(Builtin_FindId("builtin_7"), 0);
    EXPECT_EQ(Builtin_FindId("builtin_0"), 1);
    EXPECT_EQ(Builtin_FindId("builtin_1"), -1);
}

TEST_F(BuiltinRegistryTest, ABuiltinTheRuntimeCallsByNameIsResolvedPerTable) {
    BuiltinByName wanted("wanted");
    EXPECT_EQ(wanted.Entry(), nullptr);  // asked before registration: found later all the same
    Builtin_Register("filler", OtherRoutine, 0);
    Builtin_Register("wanted", OtherRoutine, 2);
    // The earlier null was not remembered as final; the name is looked up again once it has been
    // registered.
    ASSERT_EQ(wanted.Entry(), Builtin_Entry(1));
    Builtin_Register("wanted", TestDescribe, 1);
    for (int i = 0; i < 600; ++i) Builtin_Register("filler", OtherRoutine, 0);  // the table moves
    // 603 entries no longer fit in the first 500, so a pointer kept from before the growth would
    // differ from the address read here.
    EXPECT_EQ(wanted.Entry(), Builtin_Entry(1));
    EXPECT_EQ(wanted.Entry()->routine, OtherRoutine);

    Builtin_FreeTable();
    EXPECT_EQ(wanted.Entry(), nullptr);
    Builtin_Register("wanted", TestDescribe, 1);
    // The same name now has id 0 and another routine, so neither the old index nor the old pointer
    // may survive the freeing.
    ASSERT_EQ(wanted.Entry(), Builtin_Entry(0));
    EXPECT_EQ(wanted.Entry()->routine, TestDescribe);
}
