// A runtime error that a built-in raises inside a try block: the catch gets
// that error, not a later report of the same failure, and the built-in does
// nothing more after the raise. The recording built-in shows what ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/VM.h"
#include "Files/Code/ZZQXNException.h"
#include "tests/unit/objmodel/ObjModelTestSupport.h"
#include "tests/unit/objmodel/VMAsm.h"

namespace raised_error_stops_builtin {

using objmodel_test::BuildCode;
using objmodel_test::BuiltinId;
using objmodel_test::Member;

// What ran, in order: numbers recorded, and the caught errors' messages.
std::vector<std::string> g_trace;
CCode* g_inner = nullptr;  // the code "raise_test_run_inner" runs

void Note(const std::string& text) { g_trace.push_back(text); }

void F_Record(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc > 0) Note(std::to_string(static_cast<int>(RValue_ToReal(&args[0]))));
}

// Records the message of the caught error struct (the catch code's value).
void F_RecordMessage(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1 || !JS_IsExceptionStruct(&args[0])) {
        Note("not an error struct");
        return;
    }
    RValue message = Member(args[0].obj, "message");
    Note(std::string("caught: ") + (RValue_IsString(&message) ? SharedString_Text(message.str) : "?"));
}

// The shape of a routine whose subsystem reports a failure and returns it,
// after which the routine reports the failure again and writes its result.
void F_ReportsTwice(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RuntimeError_Report("first report");
    Note("after the first report");
    RuntimeError_Report("second report");
    RValue_InitReal(&result, 5);
}

// The same, with the first report made the way a subsystem makes it.
void F_HookThenReport(RValue& result, CInstance*, CInstance*, int, RValue*) {
    ErrorHook_Report("subsystem report %d", 1);
    Note("after the hook report");
    RuntimeError_Report("built-in report");
    RValue_InitReal(&result, 5);
}

// Runs g_inner, whose code raises, then reports a failure of its own.
void F_RunInnerThenReport(RValue&, CInstance* self, CInstance* other, int, RValue*) {
    VM_ExecuteCode(g_inner, self, other, nullptr, nullptr, 0, nullptr);
    Note("after the inner code");
    RuntimeError_Report("the caller's report");
}

void RegisterTestBuiltins() {
    BuiltinId("raise_test_record", F_Record);
    BuiltinId("raise_test_record_message", F_RecordMessage);
    BuiltinId("raise_test_reports_twice", F_ReportsTwice);
    BuiltinId("raise_test_hook_then_report", F_HookThenReport);
    BuiltinId("raise_test_run_inner", F_RunInnerThenReport);
    // Registered with three arguments, so that a call with none goes the
    // short call's way.
    if (objmodel_test::Routine("raise_test_short_call") == nullptr)
        Builtin_Register("raise_test_short_call", F_ReportsTwice, 3);
}

// try { record 1; NAME(); record 2 } catch (e) { record e.message } record 3
std::string GuardedCall(const char* name) {
    return std::string(R"(
    push.i -1
    conv.i.v
    push.i at:catch
    conv.i.v
    call.i @@try_hook@@ 2
    popz.v
    push.i 1
    conv.i.v
    call.i raise_test_record 1
    popz.v
    call.i )") + name + R"( 0
    popz.v
    push.i 2
    conv.i.v
    call.i raise_test_record 1
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    b end
catch:
    call.i raise_test_record_message 1
    popz.v
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
end:
    push.i 3
    conv.i.v
    call.i raise_test_record 1
    popz.v)";
}

class RaisedErrorStopsBuiltin : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestBuiltins();
        objmodel_test::ResetErrors();
        Error_SetCodeLoaded(true);
        g_trace.clear();
    }
    void TearDown() override {
        Error_SetCodeLoaded(false);
        JS_ResetThrowState();
    }
    static void Run(CCode* code) {
        VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        delete code;
    }
};

using Trace = std::vector<std::string>;

TEST_F(RaisedErrorStopsBuiltin, TheFirstReportIsCaughtAndTheRoutineStopsThere) {
    struct Case {
        const char* builtin;
        const char* caught;
    };
    const Case cases[] = {
        {"raise_test_reports_twice", "caught: first report"},
        {"raise_test_hook_then_report", "caught: subsystem report 1"},
        {"raise_test_short_call", "caught: first report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        g_trace.clear();
        Run(BuildCode(GuardedCall(c.builtin)));
        EXPECT_EQ(g_trace, (Trace{"1", c.caught, "3"}));
        // Nothing reached the console or error_last: the error was raised, not shown.
        EXPECT_EQ(objmodel_test::LastError(), "");
    }
}

// Script code run by a built-in raises: the script's try block catches that
// error; the built-in goes on with its own work (it is not the raising
// body), and its later report does not replace the caught error.
TEST_F(RaisedErrorStopsBuiltin, ARaiseInCodeABuiltinRunsIsNotReplacedByTheBuiltinsReport) {
    g_inner = BuildCode(R"(
    call.i raise_test_reports_twice 0
    popz.v
    push.i 9
    conv.i.v
    call.i raise_test_record 1
    popz.v)");
    Run(BuildCode(GuardedCall("raise_test_run_inner")));
    delete g_inner;
    g_inner = nullptr;
    EXPECT_EQ(g_trace, (Trace{"1", "after the inner code", "caught: first report", "3"}));
}

// With no try block the first report leaves the code as the native
// exception of the unhandled path, so nothing after it runs either.
TEST_F(RaisedErrorStopsBuiltin, WithoutATryBlockTheFirstReportLeavesTheCode) {
    CCode* code = BuildCode(R"(
    call.i raise_test_hook_then_report 0
    popz.v
    push.i 2
    conv.i.v
    call.i raise_test_record 1
    popz.v)");
    std::string message;
    try {
        VM_ExecuteCode(code, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    } catch (const ZZQXNException& exception) {
        RValue m = Member(exception.value.obj, "message");
        message = RValue_IsString(&m) ? SharedString_Text(m.str) : "";
    }
    delete code;
    EXPECT_EQ(message, "subsystem report 1");
    EXPECT_EQ(g_trace, Trace{});
}

}  // namespace raised_error_stops_builtin
