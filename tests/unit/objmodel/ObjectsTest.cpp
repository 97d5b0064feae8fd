// Object and array literals, typeof, instanceof, new and error objects.
#include <gtest/gtest.h>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSBuiltins.h"
#include "Files/Code/JSError.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/ZZQXNException.h"
#include "ObjModelTestSupport.h"

using namespace objmodel_test;

namespace {
// Calls the type, literal, instanceof and new built-ins by their registered names, and the error
// functions directly, then checks the returned value, the object behind it and the reported error
// text. Arguments go in as plain RValue arrays, whose entries are often borrowed from Value
// holders that release the content at scope end. The error text and the code-loaded flag are
// shared between tests, so a test that reads a report clears the old one first, and the one that
// sets the flag puts it back.
void Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}
}  // namespace

TEST(Objects, TypeOfEveryKind) {
    RValue v;
    // Each row fills one cell and gives the text typeof must return. Null and an object kind with
    // a null pointer both read as "object", a native function as "function", and arrays and raw
    // pointers end up in "[[unknown]]".
    struct Case {
        void (*make)(RValue*);
        const char* text;
    } cases[] = {
        {[](RValue* x) { RValue_InitReal(x, 1); }, "number"},
        {[](RValue* x) { RValue_InitInt32(x, 1); }, "number"},
        {[](RValue* x) { RValue_InitInt64(x, 1); }, "number"},
        {[](RValue* x) { RValue_InitRef(x, 0x1000001, 3); }, "number"},
        {[](RValue* x) { RValue_InitString(x, "s"); }, "string"},
        {[](RValue* x) { RValue_InitUndefined(x); }, "undefined"},
        {[](RValue* x) { RValue_InitUnset(x); }, "undefined"},
        {[](RValue* x) { RValue_InitNull(x); }, "object"},
        {[](RValue* x) { x->obj = nullptr; x->flags = 0; x->kind = KIND_OBJECT; }, "object"},
        {[](RValue* x) { JS_NewObject(x); }, "object"},
        {[](RValue* x) { x->obj = JS_CreateNativeFunction(Nothing, 0, false); x->flags = 0; x->kind = KIND_OBJECT; }, "function"},
        {[](RValue* x) { RValue_InitBool(x, true); }, "boolean"},
        {[](RValue* x) { RValue_NewArray(x); }, "[[unknown]]"},
        {[](RValue* x) { RValue_InitPtr(x, nullptr); }, "[[unknown]]"},
    };
    for (const Case& c : cases) {
        c.make(&v);
        Value result;
        Call("@@typeof@@", &result.v, 1, &v);
        EXPECT_EQ(result.Text(), c.text);
        // Releases the string or array this row built before the next row overwrites the same
        // cell.
        RValue_Free(&v);
    }
}

TEST(Objects, NewObjectPairsAndArrayLiteral) {
    // The arguments are "a", 1, "a", 2, "unpaired". The repeated name keeps its later value, so a
    // is 2, and the fifth argument has no value to pair with and must not become a member.
    Value args[5];
    RValue_AssignString(&args[0].v, "a");
    RValue_InitReal(&args[1].v, 1);
    RValue_AssignString(&args[2].v, "a");
    RValue_InitReal(&args[3].v, 2);
    RValue_AssignString(&args[4].v, "unpaired");
    RValue raw[5];
    // These are bitwise copies: args still owns the strings, so raw is never freed and must not
    // outlive args.
    for (int i = 0; i < 5; ++i) raw[i] = args[i].v;
    Value object;
    Call("@@NewObject@@", &object.v, 5, raw);
    EXPECT_EQ(Member(object.v.obj, "a").real, 2);
    EXPECT_EQ(Member(object.v.obj, "a").flags, RVFLAG_MEMBER_DEFAULT);
    EXPECT_FALSE(object.v.obj->HasMember("unpaired"));
    EXPECT_EQ(object.v.obj->prototype, JS_GetObjectPrototype());

    Value empty;
    Call("@@NewQXNArray@@", &empty.v, 0, nullptr);
    ASSERT_EQ(empty.Kind(), KIND_ARRAY);
    EXPECT_EQ(empty.v.arr->length, 0);
    Value array;
    // Starting one entry in, the three elements are 1, "a" and 2, so items[2] is the number 2.
    Call("@@NewQXNArray@@", &array.v, 3, raw + 1);
    ASSERT_EQ(array.v.arr->length, 3);
    EXPECT_EQ(array.v.arr->items[2].real, 2);
}

TEST(Objects, InstanceOfWalksPrototypesFromTheValuesPrototype) {
    ResetErrors();
    ZZObjectBase* function = JS_CreateNativeFunction(Nothing, 0, true);
    Value prototype;
    JS_NewObject(&prototype.v);
    Value instance;
    JS_NewObject(&instance.v);
    RValue args[2];
    args[0].obj = function;
    args[0].flags = 0;
    args[0].kind = KIND_OBJECT;
    // Borrows the same object that instance holds, so the prototype set on it further down is seen
    // without filling args again.
    args[1] = instance.v;
    Value result;
    // No prototype member with slot id 0 yet.
    Call("@@instanceof@@", &result.v, 2, args);
    EXPECT_EQ(result.v.real, 0);
    EXPECT_NE(LastError().find("Left-hand side of instanceof is not an object"), std::string::npos);
    // Slot id 0 is where instanceof looks for the function's prototype. With it filled, the same
    // call no longer fails on the function, but still answers false because the instance does not
    // yet inherit from that object.
    function->AddObjectAt(0, prototype.v.obj);
    Call("@@instanceof@@", &result.v, 2, args);
    EXPECT_EQ(result.v.kind, KIND_BOOL);
    EXPECT_EQ(result.v.real, 0);
    instance.v.obj->prototype = prototype.v.obj;
    Call("@@instanceof@@", &result.v, 2, args);
    EXPECT_EQ(result.v.real, 1);
    args[1] = prototype.v;  // the test starts at the value's prototype, not the value
    Call("@@instanceof@@", &result.v, 2, args);
    EXPECT_EQ(result.v.real, 0);
}

TEST(Objects, InstanceOfRejectsNonFunctions) {
    // The two refusals come from different checks: a number fails as a non-object, while a plain
    // object passes that check and fails because it is not a function.
    struct Case {
        void (*make)(RValue*);
        const char* message;
    } cases[] = {
        {[](RValue* x) { RValue_InitReal(x, 3); }, "Trying to look for instances of something which isn't an object"},
        {[](RValue* x) { JS_NewObject(x); }, "Trying to find instances of something which isn't a function (2)"},
    };
    for (const Case& c : cases) {
        ResetErrors();
        RValue args[2];
        c.make(&args[0]);
        // The tested value is a valid object in both rows, so the refusal can only come from
        // args[0].
        JS_NewObject(&args[1]);
        Value result;
        Call("@@instanceof@@", &result.v, 2, args);
        EXPECT_EQ(result.v.real, 0);
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.message;
    }
}

TEST(Objects, NewThroughConstructRoutine) {
    ResetErrors();
    RValue function;
    // The last argument decides whether the function can be constructed. With true, new returns an
    // object linked to the shared object prototype although the body writes no result; with false,
    // as for plain below, it reports an error.
    function.obj = JS_CreateNativeFunction(Nothing, 0, true);
    function.flags = 0;
    function.kind = KIND_OBJECT;
    Value result;
    Call("@@new@@", &result.v, 1, &function);
    ASSERT_EQ(result.Kind(), KIND_OBJECT);
    EXPECT_EQ(result.v.obj->prototype, JS_GetObjectPrototype());

    RValue plain;
    plain.obj = JS_CreateNativeFunction(Nothing, 0, false);
    plain.flags = 0;
    plain.kind = KIND_OBJECT;
    Value none;
    Call("@@new@@", &none.v, 1, &plain);
    EXPECT_NE(LastError().find("Trying to construct something that does not have a constructor"), std::string::npos);
    ResetErrors();
    // A number is refused for not being an object, with a different message from the function that
    // lacks a constructor.
    Value number(4.0);
    Call("@@new@@", &none.v, 1, &number.v);
    EXPECT_NE(LastError().find("Trying to construct something which isn't an object"), std::string::npos);
}

TEST(Objects, ErrorObjectMembers) {
    Value message("bad name");
    Value error;
    JS_Error_Create("ReferenceError", nullptr, &error.v, 1, &message.v);
    ZZObjectBase* e = error.v.obj;
    EXPECT_STREQ(e->className, "Error");
    // An error object has no prototype link of its own; what it offers in that role sits in slot
    // id 0, checked below.
    EXPECT_EQ(e->prototype, nullptr);
    EXPECT_STREQ(SharedString_Text(Member(e, "message").str), "bad name");
    EXPECT_STREQ(SharedString_Text(Member(e, "name").str), "ReferenceError");
    // Attributes of 0 mean that the message is neither writable, enumerable nor configurable.
    EXPECT_EQ(Member(e, "message").flags, 0u);
    // The object in slot id 0 has a constructor member pointing back at the error, so the two
    // refer to each other in a cycle.
    RValue* holder = ZZObjectBase::FindOwnSlot(e, 0);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(Member(holder->obj, "constructor").obj, e);

    Value bare;
    // With a count of 0 the argument pointer may be null, and the message member must still hold a
    // string.
    JS_Error_Create("TypeError", nullptr, &bare.v, 0, nullptr);
    EXPECT_STREQ(SharedString_Text(Member(bare.v.obj, "message").str), "");
}

TEST(Objects, ReferenceErrorWithoutHandlerLeavesAsNativeExceptionOnceCodeIsLoaded) {
    ResetErrors();
    // With this flag set, an error that no script handler takes leaves as a C++ exception, which
    // the catch below relies on.
    Error_SetCodeLoaded(true);
    bool caught = false;
    try {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
    } catch (const ZZQXNException& exception) {
        // Without this mark, a throw function that simply returned would skip the checks in the
        // catch and the test would pass.
        caught = true;
        ASSERT_TRUE(JS_IsExceptionStruct(&exception.value));
        std::string message = SharedString_Text(Member(exception.value.obj, "message").str);
        EXPECT_NE(message.find("Unable to find a handler for exception"), std::string::npos) << message;
    }
    // The flag outlives the test, so it is cleared for the tests that run after it.
    Error_SetCodeLoaded(false);
    EXPECT_TRUE(caught);
}
