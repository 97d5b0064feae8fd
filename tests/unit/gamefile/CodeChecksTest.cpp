// The builder's checks of a game's code: calls of functions the runner does
// not have, and the stack of straight-line code, reported with the source
// line; and the table of built-ins they use against the runner's own
// registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Graphics/Graphics.h"
#include "Quoxel.h"
#include "tests/support/RunnerTestEnv.h"
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/BuiltinTable.h"

namespace {

// At namespace scope the call runs during static initialisation, before gtest starts the tests.
// The pointer itself is not used again.
const auto* const g_environment = AddRunnerTestEnvironment();

// Builds the source; the builder's error text, or "" when it builds.
std::string BuildError(const std::string& source, std::vector<std::string>* warnings = nullptr) {
    // Both CompileSource and Finish are inside the try, so an error found in either step is
    // returned the same way. The warnings are written after a successful build; after an error the
    // caller's vector stays untouched.
    gamebuild::Game game;
    try {
        gamebuild::CompileSource(source, "test.game", game);
        game.Finish();
    } catch (const gamebuild::Error& e) {
        return e.what();
    }
    if (warnings != nullptr) *warnings = game.Warnings();
    return "";
}

// Every source is an [init] unit (its first instruction on line 2) unless
// it says otherwise; the messages are the whole error text.
TEST(CodeChecks, WrongCodeIsRefusedWithItsLine) {
    struct Case {
        const char* what;
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"a built-in the runner does not have", "[init]\n    call.i no_such_function 0\n    popz.v\n",
         "test.game:2: no built-in function or script is named 'no_such_function'"},
        {"a function value of a name nothing has", "[init]\n    push.i fn:no_such_function\n    popz.i\n",
         "test.game:2: no built-in function or script is named 'no_such_function'"},
        {"a string argument without conv.s.v",
         "[init]\n    push.s \"hi\"\n    call.i show_debug_message 1\n    popz.v\n",
         "test.game:3: 'call.i show_debug_message 1' takes argument 1 as a value, but finds the string from line 2; "
         "convert it with conv.s.v"},
        {"an int16 argument without conv.i.v", "[init]\n    push.i.e 5\n    call.i show_debug_message 1\n    popz.v\n",
         "test.game:3: 'call.i show_debug_message 1' takes argument 1 as a value, but finds the int32 from line 2; "
         "convert it with conv.i.v"},
        {"the second argument not converted",
         "[script two args=2]\n    exit.i\n[init]\n    push.d 2\n    push.d 1\n    conv.d.v\n    call.i two 2\n"
         "    popz.v\n",
         "test.game:7: 'call.i two 2' takes argument 2 as a value, but finds the double from line 4; "
         "convert it with conv.d.v"},
        {"an item taken off an empty stack", "[init]\n    popz.v\n",
         "test.game:2: 'popz.v' takes 1 item off the stack, which is empty here"},
        {"a call with fewer arguments pushed than it passes",
         "[script two args=2]\n    exit.i\n[init]\n    push.i.e 1\n    conv.i.v\n    call.i two 2\n    popz.v\n",
         "test.game:6: 'call.i two 2' takes 2 items off the stack, which holds only 1 item here"},
        {"a call's result never taken off", "[init]\n    call.i game_end 0\n",
         "test.game:2: the code ends with 1 item left on the stack, the value from line 2 (popz.v takes it off)"},
        {"exit over an item", "[init]\n    push.i.e 1\n    exit.i\n",
         "test.game:3: 'exit.i' leaves 1 item on the stack, the int32 from line 2 (popz.i takes it off)"},
        {"ret over two items",
         "[script f]\n    push.s \"x\"\n    push.i.e 1\n    conv.i.v\n    push.i.e 2\n    conv.i.v\n    ret.v\n",
         "test.game:7: 'ret.v' leaves 2 items on the stack beneath its result, the last the value from line 4 "
         "(popz.v takes it off)"},
        {"a conversion from the wrong type", "[init]\n    push.i.e 1\n    conv.s.v\n    popz.v\n",
         "test.game:3: 'conv.s.v' takes a string off the stack, but finds the int32 from line 2"},
        {"a branch on a value", "[init]\n    call.i game_end 0\n    bf done\ndone:\n",
         "test.game:3: 'bf done' takes an int32 off the stack, but finds the value from line 2"},
        {"a store of an int32 into a variable", "[init]\n    push.i.e 1\n    pop.v.v self.x\n",
         "test.game:3: 'pop.v.v self.x' takes a value off the stack, but finds the int32 from line 2; "
         "convert it with conv.i.v"},
        {"a number computed from typed operands passed as a value",
         "[init]\n    push.i.e 1\n    push.i.e 2\n    add.i.i\n    call.i show_debug_message 1\n    popz.v\n",
         "test.game:5: 'call.i show_debug_message 1' takes argument 1 as a value, but finds the number from line 4"},
        {"items pushed after a label over an unknown stack",
         "[init]\nloop:\n    push.s \"a\"\n    call.i show_debug_message 1\n    popz.v\n    b loop\n",
         "test.game:4: 'call.i show_debug_message 1' takes argument 1 as a value, but finds the string from line 3; "
         "convert it with conv.s.v"},
        {"an instruction behind a label on its line", "[init]\n    push.i.e 1\nthere: push.s \"a\"\n    conv.i.v\n",
         "test.game:4: 'conv.i.v' takes an int32 off the stack, but finds the string from line 3"},
        {"an event's code", "[object o]\n[event o create]\n    push.s \"a\"\n    popz.v\n",
         "test.game:4: 'popz.v' takes a value off the stack, but finds the string from line 3; convert it with "
         "conv.s.v"},
    };
    // The whole text is compared, so a change to the wording, the line or the suggested conversion
    // fails the case. The label after it tells the cases apart.
    for (const Case& c : cases) EXPECT_EQ(c.message, BuildError(c.source)) << c.what;
}

// What the checks cannot be sure of builds.
TEST(CodeChecks, WhatIsNotCertainBuilds) {
    // The counterpart of the test above: code that is right, or that the checker cannot prove
    // wrong, has to build. Making a check stricter without regard for these cases would refuse
    // working games.
    struct Case {
        const char* what;
        const char* source;
    };
    // In "items taken off beneath a label" one value is pushed and two are taken off; a jump to
    // here could have left more, so the second popz.v is let through. A raw EXTN chunk may supply
    // functions the builder cannot list, so an unknown name is accepted beside it. "checks off"
    // combines an unknown function, a wrong type and an item too many taken off, and none of them
    // is reported.
    const Case cases[] = {
        {"the calling convention", "[init]\n    push.s \"b\"\n    conv.s.v\n    push.i.e 1\n    conv.i.v\n"
                                   "    call.i show_debug_message 2\n    popz.v\n"},
        {"items taken off beneath a label", "[init]\n    push.i.e 1\n    conv.i.v\nhere:\n    popz.v\n    popz.v\n"},
        {"a value laid out by hand from its kind word and payload",
         "[init]\n    push.l 0x00FFFFFF00000000\n    push.l 0\n    popz.v\n"},
        {"a script hides a built-in of its name and takes any count",
         "[script show_debug_message]\n    exit.i\n[init]\n    push.i.e 1\n    conv.i.v\n    push.i.e 1\n    conv.i.v\n"
         "    call.i show_debug_message 2\n    popz.v\n"},
        {"a [scripts] slot names a script", "[code body]\n    exit.i\n[scripts]\nmy_script = body\n[init]\n"
                                            "    call.i my_script 0\n    popz.v\n"},
        {"an extension chunk's functions are not known",
         "[chunk EXTN]\nu32 0\n[init]\n    call.i an_extension_function 0\n    popz.v\n"},
        {"a branch to a position the builder sees no label at", "[init]\n    b *2\n    push.i.e 1\n    popz.v\n"},
        {"checks off", "[checks off]\n[init]\n    call.i no_such_function 0\n    popz.i\n    popz.v\n"},
        {"a with block", "[init]\n    push.i.e -1\n    pushenv done\n    push.s \"in\"\n    conv.s.v\n"
                         "    call.i show_debug_message 1\n    popz.v\ndone:\n    popenv done\n"},
        {"a call.v of a method", "[init]\n    push.v builtin.undefined\n    push.v self.f\n    push.i.e 1\n"
                                 "    conv.i.v\n    call.v 1\n    popz.v\n"},
    };
    // No warnings vector is passed, so a case that builds with a warning still passes here.
    for (const Case& c : cases) EXPECT_EQ("", BuildError(c.source)) << c.what;
}

// The registered count is what the runner hands a routine, which may read
// fewer or more: another count is a warning, and compiled code's own
// functions get none.
TEST(CodeChecks, AnotherCountThanRegisteredIsAWarning) {
    std::vector<std::string> warnings;
    EXPECT_EQ("", BuildError("[init]\n    push.i.e 1\n    conv.i.v\n    push.i.e 2\n    conv.i.v\n"
                             "    call.i string_length 2\n    popz.v\n    call.i @@NewQXNArray@@ 0\n    popz.v\n",
                             &warnings));
    EXPECT_EQ(std::vector<std::string>{"test.game:6: warning: built-in 'string_length' is registered with 1 argument, "
                                       "the call passes 2"},
              warnings);
}

// The table compiled into the builder holds what the runner registers.
TEST(CodeChecks, TheBuiltinTableHoldsTheRunnersRegistration) {
    // Entries left by an earlier test would be counted as well, so the table is emptied before
    // both registrations run.
    Builtin_FreeTable();
    Camera_RegisterBuiltins();
    RegisterQXNBuiltins();
    // An empty table would let the loop below pass without comparing anything.
    ASSERT_GT(Builtin_Count(), 0);
    size_t names = 0;
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, &name, &routine, &count);
        // A name can be registered more than once, and lookup by name gives the earlier entry.
        // Counting the later ones would make names too large and could compare an argument count
        // that no call by name uses.
        if (Builtin_FindId(name) != id) continue;  // a later entry of a name calls never reach
        ++names;
        // A name the builder lacks gives an empty optional, which fails the comparison for that
        // name and lets the loop go on.
        EXPECT_EQ(std::optional<int32_t>(count), gamebuild::asm_::BuiltinArgCount(name)) << name;
    }
    // The loop shows that each registered name is in the builder's table with the same count.
    // Equal totals then rule out the opposite case, a name in the builder's table that the runner
    // does not register.
    EXPECT_EQ(names, gamebuild::asm_::kBuiltinSignatureCount);
    EXPECT_EQ(std::nullopt, gamebuild::asm_::BuiltinArgCount("no_such_function"));
    // Leaves no registration behind for the tests that follow in this process.
    Builtin_FreeTable();
}

} // namespace
