// Code whose instructions take a typed item off the stack as a type of
// another size or ownership (an integer released as a string, 4 bytes read
// as a value) is refused when it is prepared: no instruction of it runs,
// the first one entered reports the fault; so is code that takes a value or
// a string off items that paths meeting there lay out differently. Code
// that only looks odd, or whose item types are not known, still runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"
#include "VMTestEnv.h"
#include "tests/support/AssembleCode.h"

namespace {

// The byte position preparation refuses the code at; -1 when it runs.
int32_t RefusedAt(const std::string& code) {
    std::vector<uint32_t> words = AssembleCode(code).words;
    auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(4 * words.size() + 4, __FILE__, __LINE__, true));
    std::memcpy(copy, words.data(), 4 * words.size());
    VMBuffer buffer(copy, static_cast<int32_t>(4 * words.size()), 0, 0, true);
    buffer.Prepare();
    return buffer.refusedAt;
}

TEST(RefusedCode, TypedPopsOfItemsPushedAsAnotherTypeAreFoundWhereTheyHappen) {
    struct Case {
        const char* what;
        const char* code;
        int32_t refusedAt;
    };
    const Case cases[] = {
        {"an integer made a value, returned as a string", "push.i.e 5\nconv.i.v\nret.s", 8},
        {"an integer made a value, dropped as a string", "push.i 5\nconv.i.v\npopz.s", 12},
        {"an integer handed to a call as a value", "push.s \"a\"\nconv.s.v\npush.i 5\ncall.i 1 2\npopz.v", 20},
        {"a sum of integers dropped as a string", "push.i.e 1\npush.i.e 2\nadd.i.i\npopz.s", 12},
        {"a string dropped as an integer", "push.s \"a\"\npopz.i", 8},
        {"a value copied as a string", "push.i 5\nconv.i.v\ndup.s 0\npopz.s\npopz.v", 12},
        {"a value converted as a double", "push.i 1\nconv.i.v\nconv.d.i\npopz.i", 12},
        {"an integer converted as a debugger's string", "push.i 5\nconv.ds.i\npopz.i", 8},
        {"a debugger's string dropped as an integer", "push.ds 0\npopz.i", 8},
        {"a fault in code no path from the start reaches", "b end\npush.i 5\npopz.s\nend:\nexit.i", 12},
        {"a fault on one side of a branch", "push.b 1\nbf other\npush.i 1\npopz.i\nexit.i\nother:\npush.d 1\npopz.s", 40},
        // Paths that meet leave items of another layout: what follows reads
        // one path's items as the other's.
        {"an integer and a string where paths meet, dropped as a string",
         "push.b 1\nbf other\npush.l 5\nb join\nother:\npush.s \"a\"\njoin:\npopz.s", 36},
        {"an integer only one path pushed, taken off above a value",
         "push.s \"a\"\nconv.s.v\npush.b 1\nbf other\npush.i 1\nother:\npopz.i\npopz.v", 32},
        {"a string laid out by hand as a value", "push.l 0x0000000100000000\npush.l 1234\ncall.i 1 1\npopz.v", 24},
        {"a value laid out over a number the code computed",
         "push.l 0x0000000100000000\npush.l 1\npush.l 2\nadd.l.l\ncall.i 1 1\npopz.v", 40},
        {"a sum of integers handed to a call as a value", "push.i.e 1\npush.i.e 2\nadd.i.i\ncall.i 1 1\npopz.v", 12},
        {"an integer taken off a with-block's state",
         "push.i.e -1\npushenv done\nbody:\npopz.i\ndone:\npopenv body", 8},
        {"a with-block's state exchanged with a value",
         "push.i.e 1\nconv.i.v\npush.i.e -1\npushenv done\nbody:\ndup.v 0x8801\ndone:\npopenv body", 16},
        {"a string returned from beneath a loop that leaves items",
         "push.s \"a\"\ntop:\npush.i 1\npush.b 1\nbt top\nret.s", 28},
        // A path that takes off more than it put on (the VM stops there)
        // does not hide the other path's fault after they meet.
        {"an integer dropped as a string where it meets a path that took off too much",
         "push.b 1\nbf other\npush.l 1234567\nb join\nother:\npopz.s\njoin:\npopz.s", 32},
    };
    for (const Case& c : cases) EXPECT_EQ(RefusedAt(c.code), c.refusedAt) << c.what;
}

TEST(RefusedCode, CodeWhoseItemsMatchOrAreNotKnownIsNotRefused) {
    const char* const runs[] = {
        "push.i 5\npopz.i",
        "push.i 5\npush.d 2.5\nconv.d.v\ncall.i 1 1\npopz.v\npopz.i",
        "push.d 1\npopz.l",                      // same size, neither owns anything
        "push.b 1\nconv.b.i\npopz.i",
        "push.i.e 1\npush.i.e 2\nadd.i.i\npopz.i",
        "push.s \"a\"\npush.s \"a\"\nadd.s.s\npopz.s",   // a string sum may be a string
        "push.i.e 1\nadd.i.v",                   // an empty stack is the handler's to report
        "push.l 0\npush.l 0\ncall.i 1 1\npopz.v",  // a number laid out by hand
        "push.l 0x00FFFFFF00000000\npush.l 0\ncall.i 1 1\npopz.v",  // unset, laid out by hand
        "push.i.e 1\npush.i.e 1\nadd.t12.i",     // so is a type code that does not exist
        // Paths that meet with other items: only numbers are taken off where
        // the paths disagree.
        "push.b 1\nbf other\npush.i 1\npush.i 1\nb join\nother:\npush.i 1\njoin:\npopz.i",
        "push.b 1\nbf other\npush.i 1\nb join\nother:\npush.b 0\njoin:\npopz.i",  // alike in size
        "push.s \"a\"\ntop:\npush.i 1\npush.b 1\nbt top\npush.s \"b\"\nret.s",  // a loop that leaves items
        // A debugger's string owns its reference as a string does.
        "push.ds 0\nconv.s.v\npopz.v",
        "push.ds 0\npush.s \"a\"\nadd.s.s\npopz.s",
    };
    for (const char* code : runs) EXPECT_EQ(RefusedAt(code), -1) << code;
}

// Script bad<N> prints before its fault.
std::string BadScript(int n, const std::string& body) {
    return "\n[script bad" + std::to_string(n) + R"(]
    push.s "bad code ran"
    conv.s.v
    call.i show_debug_message 1
    popz.v
)" + body;
}

class RefusedRun : public VMTest {
protected:
    // The message of the error a script raised; empty when it raised none.
    std::string ErrorMessageOf(const std::string& script) {
        try {
            Run(script.c_str());
        } catch (const ZZQXNException& e) {
            RValue* message = RValue_IsObject(&e.value) ? e.value.obj->FindMember("message") : nullptr;
            if (message != nullptr && (message->kind & KIND_MASK) == KIND_STRING) return SharedString_Text(message->str);
            return "(a thrown value without a message)";
        }
        return "";
    }
};

TEST_F(RefusedRun, RefusedCodeRunsNothingAndReportsTheInstructionAtFault) {
    struct Case {
        const char* body;
        const char* fault;
        int32_t at;
    };
    const Case cases[] = {
        {"    push.i.e 5\n    conv.i.v\n    ret.s\n", "ret.s", 32},
        {"    push.i 5\n    conv.i.v\n    popz.s\n    exit.i\n", "popz.s", 36},
    };
    std::string game;
    for (int i = 0; i < 2; ++i) game += BadScript(i, cases[i].body);
    ASSERT_TRUE(Load(game)) << output;
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      "Execution Error - instruction %08x at %d takes an item of another type off the stack",
                      AssembleCode(c.fault).words.at(0), c.at);
        EXPECT_EQ(ErrorMessageOf("bad" + std::to_string(i)), expected) << c.fault;
        EXPECT_EQ(output.find("bad code ran"), std::string::npos) << c.fault << "\n" << output;
    }
}

} // namespace
