// The unhandled-exception handler and the end of the process it decides.
#include <gtest/gtest.h>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSConvert.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/ZZQXNException.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {
// The 7 returned here is what the death test expects as the exit code of the process.
void ExitSeven(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 7); }

RValue MethodValue(BuiltinRoutine routine) {
    RValue v;
    v.obj = JS_CreateNativeFunction(routine, 1, false);
    v.flags = 0;
    v.kind = KIND_OBJECT;
    return v;
}

// Overwrites `previous` without freeing it, so it may come in uninitialised, but a caller that
// reuses one holding a value must free it first. On return it holds the handler that was installed
// before.
void SetHandler(RValue* handler, RValue* previous) {
    RValue_InitUndefined(previous);
    Call("exception_unhandled_handler", previous, 1, handler);
}
}  // namespace

// Relies on no handler being installed at the start, since the first call must give back
// undefined. Setting undefined removes the handler and hands back the one it replaced.
TEST(Unhandled, HandlerIsInstalledReplacedAndRemoved) {
    RValue first = MethodValue(ExitSeven);
    RValue previous;
    SetHandler(&first, &previous);
    EXPECT_EQ(previous.kind & KIND_MASK, KIND_UNDEFINED);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    SetHandler(&undefined, &previous);
    EXPECT_EQ(previous.obj, first.obj);
    EXPECT_EQ(JS_UnhandledHandler()->kind & KIND_MASK, KIND_UNDEFINED);
}

TEST(Unhandled, BadHandlersAreReportedButStored) {
    struct Case {
        void (*make)(RValue*);
        const char* message;
    } cases[] = {
        {[](RValue* x) { RValue_InitString(x, "nope"); x->flags = 0; }, "argument needs to be callable"},
        {[](RValue* x) { RValue_InitReal(x, -3); }, "attempting to call invalid function with script index -3"},
        {[](RValue* x) { RValue_InitPtr(x, nullptr); }, "unhandled type for JS_IsCallable 3"},
    };
    for (const Case& c : cases) {
        // Clears the errors of the previous case, so that LastError can only match a message this
        // handler caused.
        ResetErrors();
        RValue handler;
        c.make(&handler);
        RValue previous;
        SetHandler(&handler, &previous);
        RValue_Free(&previous);
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.message;
        // The bad value is reported and installed all the same; the next round gets it back
        // through `previous`.
        EXPECT_EQ(JS_UnhandledHandler()->kind, handler.kind);
        RValue_Free(&handler);
    }
    // Removes the last bad handler, because other tests here count on none being installed.
    RValue undefined, previous;
    RValue_InitUndefined(&undefined);
    SetHandler(&undefined, &previous);
    RValue_Free(&previous);
}

// The block runs in a child process, so the handler installed there does not reach the other
// tests. The handler's real result 7 becomes the exit code.
TEST(UnhandledDeathTest, HandlerResultIsTheExitCode) {
    EXPECT_EXIT(
        {
            RValue handler = MethodValue(ExitSeven);
            RValue previous;
            SetHandler(&handler, &previous);
            RValue thrown;
            RValue_InitReal(&thrown, 1);
            VM_ReportUnhandledException(&thrown);
        },
        ::testing::ExitedWithCode(7), "");
}

namespace {
// May be marked noreturn only because reporting the exception ends the process.
[[noreturn]] void ReportExceptionStruct() {
    RValue exception;
    const char* lines[] = {"inner (line 3)", "outer (line 9)"};
    ZZQXNException_ToStruct(&exception, "boom", "the long message\n", "gml_Script_x", 3, lines, 2);
    VM_ReportUnhandledException(&exception);
}
}  // namespace

// Gives 1 only while no handler is installed in the process running it.
TEST(UnhandledDeathTest, WithoutHandlerTheProcessEndsWithOne) {
    EXPECT_EXIT(ReportExceptionStruct(), ::testing::ExitedWithCode(1), "");
}

// The struct must carry the line number and both stack lines in the order given, and its string
// form must show the message in quotes.
TEST(Unhandled, ExceptionStructFields) {
    RValue exception;
    const char* lines[] = {"a (line 1)", "b (line 2)"};
    ZZQXNException_ToStruct(&exception, "m", "long", "script", 12, lines, 2);
    ZZObjectBase* e = exception.obj;
    EXPECT_TRUE(JS_IsExceptionStruct(&exception));
    EXPECT_STREQ(e->prototype->className, "[[ZZQXNException]]");
    EXPECT_EQ(e->prototype->objectKind, OBJKIND_PROTOTYPE);
    EXPECT_EQ(Member(e, "line").real, 12);
    RValue stack = Member(e, "stacktrace");
    ASSERT_EQ(stack.kind & KIND_MASK, KIND_ARRAY);
    ASSERT_EQ(stack.arr->length, 2);
    EXPECT_STREQ(SharedString_Text(stack.arr->items[0].str), "a (line 1)");
    Value text;
    JS_ToString(&text.v, &exception);
    EXPECT_NE(text.Text().find("message : \"m\""), std::string::npos) << text.Text();
}
