// The generic push and pop of whole variables of a local, self, other or a
// global take a short way for plain values in cells found at once; what the
// code sees, and every message for the other cases, are the general
// handlers'.
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

using ScopeHandlers = VMTest;

// Numbers and strings through every scope; the strings are shared between
// variables and must keep their counts (a leak or a double release fails
// under the sanitizers).
TEST_F(ScopeHandlers, ValuesGoThroughEveryScopeAsTheyStand) {
    ASSERT_TRUE(Load(R"(
[script all locals=2]
    push.s "a"
    conv.s.v
    pop.v.v local.t
    push.v local.t
    pop.v.v self.s
    push.v self.s
    pop.v.v other.o
    push.v other.o
    pop.v.v global.g
    push.v global.g
    push.v self.s
    add.v.v
    pop.v.v global.g
    push.s "b"
    conv.s.v
    pop.v.v self.s
    push.i.e 3
    conv.i.v
    pop.v.v local.n
    push.v global.g
    push.v self.s
    add.v.v
    push.v local.t
    add.v.v
    push.v local.n
    call.i string 1
    add.v.v
    ret.v
)")) << output;
    RValue result = Run("all");
    ASSERT_TRUE(RValue_IsString(&result)) << output;
    EXPECT_STREQ(SharedString_Text(result.str), "aaba3");
    RValue_Free(&result);
}

// Variables that are not set, or not plain, take the general handlers:
// the same messages as ever.
TEST_F(ScopeHandlers, OtherValuesTakeTheGeneralHandlers) {
    const struct {
        const char* read;
        const char* message;
    } cases[] = {
        {"push.v self.never", "not set before reading it"},
        {"push.v global.never", "not set before reading it"},
        {"push.v local.never", "not set before reading it"},
    };
    for (const auto& c : cases) {
        std::string game = std::string("[script read locals=1]\n    ") + c.read + "\n    ret.v\n";
        ASSERT_TRUE(Load(game)) << output;
        std::string message;
        try {
            RValue result = Run("read");
            RValue_Free(&result);
        } catch (const ZZQXNException& e) {
            RValue* text = RValue_IsObject(&e.value) ? e.value.obj->FindMember("message") : nullptr;
            if (text != nullptr && RValue_IsString(text)) message = SharedString_Text(text->str);
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << c.read << ": " << message;
    }
}

// A global keeps the attribute flags of its cell when the generic pop
// writes it again, as every other write does.
TEST_F(ScopeHandlers, AGlobalWrittenAgainKeepsItsFlags) {
    ASSERT_TRUE(Load(R"(
[script write]
    push.i.e 1
    conv.i.v
    pop.v.v global.g
    push.i.e 2
    conv.i.v
    pop.v.v global.g
    push.i.e 0
    conv.i.v
    ret.v
)")) << output;
    RValue first = Run("write");
    RValue_Free(&first);
    RValue* cell = ZZObjectBase::FindOwnSlot(GlobalObject, Variable_FindOrAddSlotId("g"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->flags, 7u);
    cell->flags = 5;
    RValue again = Run("write");
    RValue_Free(&again);
    EXPECT_EQ(cell->flags, 5u);
    EXPECT_EQ(cell->real, 2.0);
}

} // namespace
