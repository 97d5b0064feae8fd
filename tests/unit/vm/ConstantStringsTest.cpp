// A text constant pushed again and again is one shared record, and a game
// loaded after another pushes its own texts, never those of the game before
// whose string table held them in the same places.
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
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

} // namespace
