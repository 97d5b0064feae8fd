// Try blocks run by the VM: code calling the try built-ins, with a recording
// built-in that shows the order in which the code ran.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/VM.h"
#include "Files/Code/ZZQXNException.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace {

std::vector<double> g_record;
CCode* g_inner = nullptr;  // the code "test_run_inner" runs

void F_Record(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0) g_record.push_back(RValue_ToReal(&args[0]));
}

// Runs g_inner as a nested VM entry, then records 100 (its own later work).
void F_RunInner(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    VM_ExecuteCode(g_inner, self, other, nullptr, nullptr, 0, nullptr);
    g_record.push_back(100);
}

// A native routine that raises the script exception 77.
void F_NativeThrow(RValue&, CInstance*, CInstance*, int, RValue*) {
    RValue value;
    RValue_InitReal(&value, 77);
    throw ZZQXNException(&value);
}

using objmodel_test::BuildCode;
using objmodel_test::BuiltinId;

void RegisterTestBuiltins() {
    BuiltinId("test_record", F_Record);
    BuiltinId("test_run_inner", F_RunInner);
    BuiltinId("test_native_throw", F_NativeThrow);
}

class TryBlocks : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestBuiltins(); }
};

std::vector<double> RunCode(CCode* code) {
    g_record.clear();
    VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    delete code;
    JS_ResetThrowState();
    return g_record;
}

using Trace = std::vector<double>;

// try { record 1; throw 42; record 2 } catch (e) { record e } record 7
TEST_F(TryBlocks, CatchInTheSameFunction) {
    CCode* code = BuildCode(R"(
    push.i -1
    conv.i.v
    push.i at:catch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i 1
    conv.i.v
    call.i test_record 1
    popz.v
    push.i 42
    conv.i.v
    call.i @@throw@@ 1
    popz.v
    push.i 2
    conv.i.v
    call.i test_record 1
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    b end
catch:
    call.i test_record 1   # the thrown value lies on the stack
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
end:
    push.i 7
    conv.i.v
    call.i test_record 1
    popz.v)");
    EXPECT_EQ(RunCode(code), (Trace{1, 42, 7}));
    EXPECT_FALSE(g_JSThrow.inFlight);
}

// try { try { record 1; throw 5 } finally { record 9 } } catch (e) { record e }
TEST_F(TryBlocks, FinallyPassesTheThrowOutward) {
    CCode* code = BuildCode(R"(
    push.i -1
    conv.i.v
    push.i at:outerCatch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i at:finally
    conv.i.v
    push.i -1
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i 1
    conv.i.v
    call.i test_record 1
    popz.v
    push.i 5
    conv.i.v
    call.i @@throw@@ 1
    popz.v
finally:
    popz.v                 # the thrown value pushed at the resume
    call.i @@try_unhook@@ 0
    popz.v
    push.i 9
    conv.i.v
    call.i test_record 1
    popz.v
    call.i @@finish_finally@@ 0
    popz.v
    push.i 3               # not reached: the throw goes on
    conv.i.v
    call.i test_record 1
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    b end
outerCatch:
    call.i test_record 1
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
end:
    push.i 8
    conv.i.v
    call.i test_record 1
    popz.v)");
    EXPECT_EQ(RunCode(code), (Trace{1, 9, 5, 8}));
}

// A throw inside a finally block replaces the value in flight.
TEST_F(TryBlocks, ThrowDuringFinallyReplacesTheValue) {
    CCode* code = BuildCode(R"(
    push.i -1
    conv.i.v
    push.i at:outerCatch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i at:finally
    conv.i.v
    push.i -1
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i 5
    conv.i.v
    call.i @@throw@@ 1
    popz.v
finally:
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    push.i 6
    conv.i.v
    call.i @@throw@@ 1
    popz.v
    call.i @@finish_finally@@ 0
    popz.v
outerCatch:
    call.i test_record 1
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v)");
    EXPECT_EQ(RunCode(code), (Trace{6}));
    EXPECT_FALSE(g_JSThrow.inFlight);
}

// A finally without a throw in flight falls through.
TEST_F(TryBlocks, FinallyWithoutThrowFallsThrough) {
    CCode* code = BuildCode(R"(
    push.i at:finally
    conv.i.v
    push.i -1
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i 1
    conv.i.v
    call.i test_record 1
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
finally:
    call.i @@finish_finally@@ 0
    popz.v
    push.i 2
    conv.i.v
    call.i test_record 1
    popz.v)");
    EXPECT_EQ(RunCode(code), (Trace{1, 2}));
}

// The throw happens in code that a built-in runs (a nested VM entry): the
// built-in finishes its own work before the catch block runs.
TEST_F(TryBlocks, ThrowCrossesABuiltinCall) {
    g_inner = BuildCode(R"(
    push.i 1
    conv.i.v
    call.i test_record 1
    popz.v
    push.i 33
    conv.i.v
    call.i @@throw@@ 1
    popz.v
    push.i 2
    conv.i.v
    call.i test_record 1
    popz.v)");
    CCode* code = BuildCode(R"(
    push.i -1
    conv.i.v
    push.i at:catch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    call.i test_run_inner 0
    popz.v
    push.i 3
    conv.i.v
    call.i test_record 1
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    b end
catch:
    call.i test_record 1
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
end:
    push.i 4
    conv.i.v
    call.i test_record 1
    popz.v)");
    EXPECT_EQ(RunCode(code), (Trace{1, 100, 33, 4}));
    delete g_inner;
}

// A native exception raised by a built-in is caught by the VM loop.
TEST_F(TryBlocks, NativeExceptionIsCaught) {
    CCode* code = BuildCode(R"(
    push.i -1
    conv.i.v
    push.i at:catch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    call.i test_native_throw 0
    popz.v
    push.i 2
    conv.i.v
    call.i test_record 1
    popz.v
catch:
    call.i test_record 1
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v)");
    EXPECT_EQ(RunCode(code), (Trace{77}));
}

// Without a try block the native exception leaves the VM with its value,
// and the try records of the code are freed on the way (ASan sees leaks).
TEST_F(TryBlocks, UncaughtNativeExceptionLeavesTheVM) {
    // A record with neither catch nor finally takes nothing.
    CCode* code = BuildCode(R"(
    push.i -1
    conv.i.v
    push.i -1
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    call.i test_native_throw 0
    popz.v)");
    g_record.clear();
    try {
        VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ZZQXNException& e) {
        EXPECT_EQ(RValue_ToReal(&e.value), 77);
    }
    delete code;
    JS_ResetThrowState();
}

// A try block left open when its code ends is freed with the frame; the
// hook outside any VM code does nothing.
TEST_F(TryBlocks, OpenRecordsAndHookOutsideCode) {
    CCode* code = BuildCode(R"(
    push.i -1
    conv.i.v
    push.i at:catch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i 1
    conv.i.v
    call.i test_record 1
    popz.v
catch:)");
    EXPECT_EQ(RunCode(code), (Trace{1}));
    objmodel_test::Value r, args[2];
    RValue_InitReal(&args[0].v, 0);
    RValue_InitReal(&args[1].v, -1);
    objmodel_test::Call("@@try_hook@@", &r, 2, &args[0].v);
    objmodel_test::Call("@@try_unhook@@", &r, 0, nullptr);
}

}  // namespace
