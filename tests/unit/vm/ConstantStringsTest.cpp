// A text constant pushed again and again is one shared record, and a game
// loaded after another pushes its own texts, never those of the game before
// whose string table held them in the same places; struct literals, which
// remember the slot ids of the records naming their members, name them by
// the running game's texts too.
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "VMTestEnv.h"

namespace {

using ConstantStrings = VMTest;

TEST_F(ConstantStrings, EachGameSeesItsOwnTexts) {
    for (const char* text : {"first", "second", ""}) {
        SCOPED_TRACE(text);
        std::string game = std::string("[script give]\n    push.s \"") + text + "\"\n    conv.s.v\n    ret.v\n";
        ASSERT_TRUE(Load(game)) << output;
        RValue a = Run("give");
        RValue b = Run("give");
        ASSERT_TRUE(RValue_IsString(&a) && RValue_IsString(&b));
        EXPECT_STREQ(SharedString_Text(a.str), text);
        EXPECT_EQ(a.str, b.str);
        RValue_Free(&a);
        RValue_Free(&b);
    }
}

TEST_F(ConstantStrings, StructLiteralsNameTheirMembersByTheRunningGame) {
    for (const char* name : {"alpha", "beta"}) {
        SCOPED_TRACE(name);
        std::string game = std::string("[script make]\n    push.i.e 7\n    conv.i.v\n    push.s \"") + name +
                           "\"\n    conv.s.v\n    call.i @@NewObject@@ 2\n    ret.v\n";
        ASSERT_TRUE(Load(game)) << output;
        for (int run = 0; run < 2; ++run) {
            RValue made = Run("make");
            ASSERT_TRUE(RValue_IsObject(&made)) << output;
            RValue* member = made.obj->FindMember(name);
            ASSERT_NE(member, nullptr);
            EXPECT_TRUE(RValue_IsNumber(member) && member->real == 7);
            RValue_Free(&made);
        }
    }
}

} // namespace
