// An element index an array cannot take (negative, at or past the longest
// array, or a number beyond the int32 range, which converts to the most
// negative int32) stops a store with the store's index error and a read
// with the read's, in every scope that names an array variable, and the
// array keeps the elements it had. Each case copies the whole variable into
// global.after once its try block has ended.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CaughtCase.h"
#include "Files/Code/RValueArray.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "VMTestEnv.h"
#include "tests/support/InstanceWorld.h"

namespace {

// Games of one object, `thing`; while a case runs, instance 100001 of it
// is in the room.
class IndexErrors : public LoadedGameTest {
protected:
    IndexErrors() : LoadedGameTest({.objects = true}) {}
    bool LoadCase(const std::string& game) { return Load("[object thing]\n" + game); }
    // Runs the script `case` with the global object as self and other.
    void RunCase() {
        InstanceWorld world(true);
        world.AddInstance(100001, 0);
        RValue result;
        RValue_InitUndefined(&result);
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        EXPECT_TRUE(Script_Run(Script_FindIdByName("case"), global, global, 0, &result, nullptr));
        RValue_Free(&result);
    }
};

// How a scope makes its array [10, 20, 30], names it for a store or a read
// with the index on the stack, and reads it whole.
struct Scope {
    const char* name;
    int32_t code;
    const char* make;       // stores the new array (on the stack) into the variable
    const char* container;  // pushed above the value, beneath the index
    const char* element;    // the variable with its index, as push and pop name it
    const char* whole;      // pushes the whole variable
    bool reads;             // a failed read gives the read's index error
};

const char* const kArray =
    "    push.i.e 30\n    conv.i.v\n    push.i.e 20\n    conv.i.v\n    push.i.e 10\n    conv.i.v\n"
    "    call.i @@NewQXNArray@@ 3\n";

// Scopes run with the global object as self and other. The struct of the
// stacktop scope lives in local.o; argument0 is the array handed to the
// script `with_argument`; the object index and the instance id name
// instance 100001.
const Scope kScopes[] = {
    {"self", -1, "    pop.v.v self.arr\n", "", "self.arr[]", "    push.v self.arr\n", true},
    {"other", -2, "    pop.v.v other.arr\n", "", "other.arr[]", "    push.v other.arr\n", true},
    {"global", -5, "    pop.v.v global.arr\n", "", "global.arr[]", "    push.v global.arr\n", true},
    {"builtin", -6, "    pop.v.v builtin.arr\n", "", "builtin.arr[]", "    push.v builtin.arr\n", true},
    // A read looks for a local first, and reports that it is no array.
    {"localself", -8, "    pop.v.v localself.arr\n", "", "localself.arr[]", "    push.v self.arr\n", false},
    {"local", -7, "    pop.v.v local.arr\n", "", "local.arr[]", "    push.l.v local.arr\n", true},
    {"static", -16, "    pop.v.v static.arr\n", "", "static.arr[]", "    push.v static.arr\n", true},
    {"stacktop", -9, "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n    push.l.v local.o\n    pop.v.v stacktop.arr\n",
     "    push.l.v local.o\n", "stacktop.arr[]", "    push.l.v local.o\n    push.v stacktop.arr\n", true},
    {"argument", -15, "", "", "arg.argument0[]", "    push.v arg.argument0\n", true},
    {"object index", 0, "    pop.v.v 0.arr\n", "", "0.arr[]", "    push.v 0.arr\n", true},
    {"instance id", 100001, "    pop.v.v 100001.arr\n", "", "100001.arr[]", "    push.v 100001.arr\n", true},
};

// The index as compiled code converts it to an int32.
struct Index {
    const char* code;
    int32_t value;
};
const Index kIndices[] = {
    {"    push.i.e -1\n", -1},
    {"    push.d -1.5\n    conv.d.i\n", -1},
    {"    push.i 67108864\n", 67108864},
    {"    push.i 2147483647\n", 2147483647},
    {"    push.d 10000000000\n    conv.d.i\n", INT32_MIN},
    {"    push.d -10000000000\n    conv.d.i\n", INT32_MIN},
};

// The case for a scope: argument0 needs a script to hand the array to.
std::string ScopeGame(const Scope& scope, const std::string& access, bool store) {
    std::string use = store ? "    push.i.e 5\n    conv.i.v\n" + std::string(scope.container) + access
                            : std::string(scope.container) + access + "    popz.v\n";
    if (scope.code != -15) return CaseScript(std::string(kArray) + scope.make + use, scope.whole);
    return "[script with_argument args=1]\n" + use + "    exit.i\n\n" +
           CaseScript(std::string(kArray) + "    pop.v.v local.a\n    push.l.v local.a\n    call.i with_argument 1\n"
                                            "    popz.v\n",
                      "    push.l.v local.a\n");
}

// A value as "[10,20,30]", arrays nested, numbers as integers.
std::string Rendered(const RValue* value) {
    if (RValue_Kind(value) != KIND_ARRAY) return std::to_string(static_cast<int>(value->real));
    std::string text = "[";
    for (int32_t i = 0; value->arr != nullptr && i < value->arr->length; ++i) {
        if (i > 0) text += ",";
        text += Rendered(&value->arr->items[i]);
    }
    return text + "]";
}

std::string After() {
    RValue* cell = ZZObjectBase::FindOwnSlot(GlobalObject, Variable_FindSlotId("after"));
    return cell != nullptr ? Rendered(cell) : "(none)";
}

TEST_F(IndexErrors, AStoreOrReadAtAnIndexNoArrayTakesStopsInEveryScope) {
    for (const Scope& scope : kScopes) {
        for (const Index& index : kIndices) {
            for (bool store : {true, false}) {
                if (!store && !scope.reads) continue;
                const std::string what = std::string(scope.name) + (store ? " store at " : " read at ") + index.code;
                std::string access = std::string(index.code) + (store ? "    pop.v.v " : "    push.v ") + scope.element + "\n";
                ASSERT_TRUE(LoadCase(ScopeGame(scope, access, store))) << what << output;
                const char* variable = scope.code == -15 ? "argument0" : "arr";
                int32_t id = scope.code == -15 ? Variable_BuiltIn_Find("argument0") : Variable_FindSlotId("arr");
                RunCase();
                char expected[256];
                std::snprintf(expected, sizeof expected, "%s :: Execution Error - Variable Index [%d] out of range [3] - %d.%s(%d,%d)",
                              store ? "Pop" : "Push", index.value, scope.code, variable, id, index.value);
                EXPECT_EQ(GlobalText("caught"), expected) << what;
                EXPECT_EQ(After(), "[10,20,30]") << what;
            }
        }
    }
}

// The forms that take the index from elsewhere: the key of the member
// scope (an array container on the stack), and the steps of a nested access
// a[0][j], whose row is [10, 20, 30].
TEST_F(IndexErrors, KeysAndNestedStepsStopAtAnIndexNoArrayTakes) {
    const char* const row = "    push.i.e 30\n    conv.i.v\n    push.i.e 20\n    conv.i.v\n    push.i.e 10\n    conv.i.v\n"
                            "    call.i @@NewQXNArray@@ 3\n    call.i @@NewQXNArray@@ 1\n    pop.v.v local.a\n";
    const char* const value = "    push.i.e 5\n    conv.i.v\n";
    struct Case {
        const char* what;
        const char* make;
        std::string body;     // %I stands for the index's code, %K for it as a value
        const char* message;  // %d stands for the index, %A and %B for the ids of arr and a
        const char* after;
    };
    const std::vector<Case> cases = {
        {"member store", kArray, std::string("    pop.v.v local.a\n") + value + "%K    push.l.v local.a\n    pop.v.v member.arr\n",
         "Pop :: Execution Error - Variable Index [%d] out of range [3] - -10.arr(%A,-2147483648)", "[10,20,30]"},
        {"member read", kArray, "    pop.v.v local.a\n%K    push.l.v local.a\n    push.v member.arr\n    popz.v\n",
         "Push :: Execution Error - Variable Index [%d] out of range [3] - -10.arr(%A,-2147483648)", "[10,20,30]"},
        {"popaf", row, std::string(value) + "    push.i.e 0\n    push.v local.a[]{w}\n%I    popaf\n",
         "Variable Index [%d] out of range [3]", "[[10,20,30]]"},
        {"pushaf", row, "    push.i.e 0\n    push.v local.a[]\n%I    pushaf\n    popz.v\n",
         "Variable Index [%d] out of range [3]", "[[10,20,30]]"},
        {"pushac", row, std::string(value) + "    push.i.e 0\n    push.v local.a[]{w}\n%I    pushac\n    push.i.e 0\n    popaf\n",
         "Variable Index [%d] out of range [3]", "[[10,20,30]]"},
        {"write access", row, std::string(value) + "%I    push.v local.a[]{w}\n    push.i.e 0\n    popaf\n",
         "Push :: Execution Error - Variable Index [%d] out of range [1] - -7.a(%B,%d)", "[[10,20,30]]"},
        {"growing write access", row, std::string(value) + "%I    push.v local.a{w}\n    push.i.e 0\n    popaf\n",
         "Push :: Execution Error - Variable Index [%d] out of range [1] - -7.a(%B,%d)", "[[10,20,30]]"},
    };
    for (const Case& c : cases) {
        for (const Index& index : kIndices) {
            std::string body = c.body;
            std::string key = std::string(index.code) + "    conv.i.v\n";
            if (auto at = body.find("%K"); at != std::string::npos) body.replace(at, 2, key);
            if (auto at = body.find("%I"); at != std::string::npos) body.replace(at, 2, index.code);
            ASSERT_TRUE(LoadCase(CaseScript(std::string(c.make) + body, "    push.l.v local.a\n"))) << c.what << output;
            std::string expected = c.message;
            for (auto at = expected.find("%A"); at != std::string::npos; at = expected.find("%A"))
                expected.replace(at, 2, std::to_string(Variable_FindSlotId("arr")));
            for (auto at = expected.find("%B"); at != std::string::npos; at = expected.find("%B"))
                expected.replace(at, 2, std::to_string(Variable_FindSlotId("a")));
            for (auto at = expected.find("%d"); at != std::string::npos; at = expected.find("%d"))
                expected.replace(at, 2, std::to_string(index.value));
            RunCase();
            EXPECT_EQ(GlobalText("caught"), expected) << c.what << " at " << index.code;
            EXPECT_EQ(After(), c.after) << c.what << " at " << index.code;
        }
    }
}

}  // namespace
