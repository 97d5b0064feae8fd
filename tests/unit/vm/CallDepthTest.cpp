// A recursion without end stops at the bounds of nesting with errors
// suppressed too (as the fuzzers and probing callers run code): every way of
// recursing ends, including one that calls itself twice at every level,
// which would start again beneath each level that went on after the error.
// The bound on nested entries leaves most of the native stack unused.
#include <cstdint>
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

// Each recursing script counts its runs in global.count, and makes its two
// calls only while the count is below 200,000: a recursion that the bounds
// fail to end still ends, with the wrong count.
constexpr const char* kRecursingGame = R"(
[script count_run]
    push.v global.count
    push.i.e 1
    add.i.v
    pop.v.v global.count
    push.v global.count
    push.i 200000
    set.i.v lt
    conv.b.v
    ret.v

# m_NAME = method(undefined, NAME); count = 0
[script declare]
    push.i.e 0
    conv.i.v
    pop.v.v global.count
    push.i fn:self_twice
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v global.m_method_twice
    push.i fn:method_call_twice
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v global.m_method_call_twice
    push.i fn:foreach_twice
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v global.m_foreach_twice
    exit.i

[script self_twice]
    call.i count_run 0
    conv.v.b
    bf done
    call.i self_twice 0
    popz.v
    call.i self_twice 0
    popz.v
done:
    exit.i

[script method_twice]
    call.i count_run 0
    conv.v.b
    bf done
    push.i.e -1
    conv.i.v
    push.v global.m_method_twice
    call.v 0
    popz.v
    push.i.e -1
    conv.i.v
    push.v global.m_method_twice
    call.v 0
    popz.v
done:
    exit.i

[script method_call_twice]
    call.i count_run 0
    conv.v.b
    bf done
    call.i @@NewQXNArray@@ 0
    push.v global.m_method_call_twice
    call.i method_call 2
    popz.v
    call.i @@NewQXNArray@@ 0
    push.v global.m_method_call_twice
    call.i method_call 2
    popz.v
done:
    exit.i

# array_foreach([0, 0], m_foreach_twice): the built-in itself goes on to
# the second element after the first one's error
[script foreach_twice args=2]
    call.i count_run 0
    conv.v.b
    bf done
    push.v global.m_foreach_twice
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    call.i @@NewQXNArray@@ 2
    call.i array_foreach 2
    popz.v
done:
    exit.i

# Node() constructor { a = new Node(); b = new Node() }
[code qxn_Script_Node args=0]
    call.i count_run 0
    conv.v.b
    bf done
    push.i fn:qxn_Script_Node
    conv.i.v
    call.i @@NewQXNObject@@ 1
    pop.v.v self.a
    push.i fn:qxn_Script_Node
    conv.i.v
    call.i @@NewQXNObject@@ 1
    pop.v.v self.b
done:
    exit.i

[scripts]
qxn_Script_Node = -2147483642

[script start_self]
    call.i declare 0
    popz.v
    call.i self_twice 0
    ret.v

[script start_method]
    call.i declare 0
    popz.v
    call.i method_twice 0
    ret.v

[script start_method_call]
    call.i declare 0
    popz.v
    call.i method_call_twice 0
    ret.v

[script start_foreach]
    call.i declare 0
    popz.v
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    call.i foreach_twice 2
    ret.v

[script start_new]
    call.i declare 0
    popz.v
    push.i fn:qxn_Script_Node
    conv.i.v
    call.i @@NewQXNObject@@ 1
    ret.v
)";

class CallDepth : public VMTest {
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

double CountOfRuns(const char* name) {
    const RValue* value = GlobalObject->FindMember(name);
    return value != nullptr && RValue_Kind(value) == KIND_NUMBER ? value->real : -1;
}

TEST_F(CallDepth, EveryWayOfRecursingStopsAtItsBound) {
    struct Case {
        const char* start;
        int32_t runs;   // runs of the recursing code until the bound refused one
    };
    // Script calls: the start script is the first function running, and a
    // level counts its run in a call of its own, one deeper than itself, so
    // the levels at depths 2 to VM_MAX_CALL_DEPTH - 1 count. Runs nested by
    // built-ins: the first run and each nested one count once, a constructor
    // only in the nested runs.
    const Case cases[] = {
        {"start_self", VM_MAX_CALL_DEPTH - 2},
        {"start_method", VM_MAX_CALL_DEPTH - 2},
        {"start_method_call", VM_MAX_NATIVE_DEPTH},
        {"start_foreach", VM_MAX_NATIVE_DEPTH},
        {"start_new", VM_MAX_NATIVE_DEPTH - 1},
    };
    ASSERT_TRUE(Load(kRecursingGame)) << output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ErrorRaised = false;
        RValue result = Run(c.start);
        RValue_Free(&result);
        EXPECT_TRUE(ErrorRaised);
        EXPECT_EQ(CountOfRuns("count"), c.runs) << output;
        EXPECT_EQ(g_VMCurrentFrame, nullptr);
    }
}

// The native stack between the outermost run and the innermost of a
// recursion through a built-in that the bound ended.
uintptr_t s_outermostMark = 0;
uintptr_t s_deepestMark = 0;

void MarkNativeStack(RValue& result, CInstance*, CInstance*, int, RValue*) {
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (s_outermostMark == 0) s_outermostMark = at;
    if (s_deepestMark == 0 || at < s_deepestMark) s_deepestMark = at;
    RValue_InitReal(&result, 0);
}

TEST_F(CallDepth, NestedRunsLeaveMostOfTheNativeStack) {
    const std::string source = R"(
[script deeper]
    call.i mark_stack 0
    popz.v
    call.i @@NewQXNArray@@ 0
    push.v global.m_deeper
    call.i method_call 2
    popz.v
    exit.i

[script start]
    push.i fn:deeper
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v global.m_deeper
    call.i deeper 0
    ret.v
)";
    builtins.emplace_back("mark_stack", MarkNativeStack);
    ASSERT_TRUE(Load(source)) << output;
    s_outermostMark = s_deepestMark = 0;
    ErrorRaised = false;
    RValue result = Run("start");
    RValue_Free(&result);
    EXPECT_TRUE(ErrorRaised);
    // Half of the 8 MiB a main thread gets by default, with the sanitizers' larger frames too.
    ASSERT_NE(s_outermostMark, 0u);
    EXPECT_LT(s_outermostMark - s_deepestMark, 4u << 20);
}

} // namespace
