// Code stopped by an error (errors suppressed, so the game goes on) lets go
// of everything it held: the items waiting on the VM stack of every running
// function, the arguments of the calls it was inside and their locals. The
// kept string and array count their references; each stopped run must leave
// the counts as it found them.
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

constexpr const char* kGame = R"(
[script init]
    push.s "kept text"
    conv.s.v
    pop.v.v global.kept
    push.i.e 1
    conv.i.v
    push.i.e 0
    pop.v.v global.list[]
    exit.i

# A string and an array wait beneath the failing read.
[script flat]
    push.v global.kept
    push.v global.list
    push.v global.missing
    add.v.v
    add.v.v
    ret.v

# The same two calls deep: each caller has items waiting beneath its call,
# the innermost keeps the string and the array in locals as well.
[script inner args=1 locals=2]
    push.v arg.argument0
    pop.v.v local.a
    push.v global.list
    pop.v.v local.b
    push.v global.kept
    push.v global.list
    push.v global.missing
    add.v.v
    add.v.v
    ret.v

[script middle args=1]
    push.v global.list
    push.v arg.argument0
    call.i inner 1
    add.v.v
    ret.v

[script nested]
    push.v global.kept
    push.v global.kept
    call.i middle 1
    add.v.v
    ret.v

# Arithmetic that fails with the kept string among its own operands.
[script string_plus_number]
    push.v global.kept
    push.d 1
    conv.d.v
    add.v.v
    ret.v

[script string_times_number]
    push.v global.kept
    push.d 2
    conv.d.v
    mul.v.v
    ret.v

[script string_minus_string]
    push.v global.kept
    push.v global.kept
    sub.v.v
    ret.v

[script string_plus_undefined]
    push.v global.kept
    push.v builtin.undefined
    add.v.v
    ret.v
)";

class StoppedCode : public VMTest {
protected:
    void SetUp() override {
        saved = SuppressErrors;
        SuppressErrors = true;
    }
    void TearDown() override {
        SuppressErrors = saved;
        VMTest::TearDown();
    }
    bool saved = false;
};

const RValue* Global(const char* name) { return GlobalObject->FindMember(name); }

TEST_F(StoppedCode, ReleasesWhatItsRunningCallsHeld) {
    ASSERT_TRUE(Load(kGame)) << output;
    RValue none = Run("init");
    RValue_Free(&none);
    const RValue* kept = Global("kept");
    const RValue* list = Global("list");
    ASSERT_TRUE(kept != nullptr && RValue_Kind(kept) == KIND_STRING);
    ASSERT_TRUE(list != nullptr && RValue_Kind(list) == KIND_ARRAY);
    const int32_t strings = SharedString_RefCount(kept->str);
    const int32_t arrays = list->arr->refCount;
    for (const char* script : {"flat", "nested", "string_plus_number", "string_times_number", "string_minus_string",
                               "string_plus_undefined"}) {
        SCOPED_TRACE(script);
        for (int round = 0; round < 2; ++round) {
            RValue result = Run(script);
            RValue_Free(&result);
            EXPECT_EQ(SharedString_RefCount(kept->str), strings);
            EXPECT_EQ(list->arr->refCount, arrays);
        }
    }
}

} // namespace
