// Kind tests, typeof, instanceof, methods and weak references.
#include <cmath>
#include <limits>
#include <vector>

#include "CoreLibBSupport.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/CWeakRef.h"

using namespace coreb_test;

namespace {

class TypeTests : public CoreLibTest {};

// Arguments the recording built-in was last called with.
std::vector<double> g_received;
// Keeps the arguments of the latest call only and returns their count. It reads the real field
// without looking at the kind, so callers must pass plain numbers.
void RecordArguments(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    g_received.clear();
    for (int i = 0; i < argc; ++i) g_received.push_back(args[i].real);
    RValue_InitReal(&result, argc);
}

// Registers the recorder on first use and afterwards finds it by name, so each test can ask for
// the id without depending on the order of the tests. The count of -1 lets it be called with any
// number of arguments, which the method_call ranges need.
int32_t RecorderId() {
    int32_t id = Builtin_FindId("test_record_arguments");
    if (id < 0) {
        Builtin_Register("test_record_arguments", RecordArguments, -1);
        id = Builtin_FindId("test_record_arguments");
    }
    return id;
}

// Puts the numbers into a new array, the first in slot 0. The array is returned as a plain RValue,
// so the caller has to keep it.
RValue NumberArray(std::initializer_list<double> items) {
    RValue array;
    RValue_NewArray(&array);
    int32_t i = 0;
    for (double d : items) {
        RValue item = Real(d);
        Array_WriteSlot(&array, &item, nullptr, i++);
    }
    return array;
}

}  // namespace

TEST_F(TypeTests, KindTestsReadOnlyTheKindWord) {
    Value structValue;
    JS_NewObject(&structValue.v);
    Value method;
    RValue_NewMethodObject(&method.v, RecorderId());
    Value text;
    text.v = Str("12");
    RValue nan = Real(std::numeric_limits<double>::quiet_NaN());
    RValue inf = Real(-std::numeric_limits<double>::infinity());
    // The tests look at the exact kind: an int32 is not real and an int64 is not int32, yet a
    // boolean and a reference both count as numeric. A method is also a struct, but a plain struct
    // is no method. is_nan is true for a text that is no number and for undefined, while
    // is_infinity is false for the text "12".
    struct Case {
        const char* builtin;
        RValue value;
        bool expected;
    } cases[] = {
        {"is_numeric", Boolean(true), true},
        {"is_numeric", Ref(REFKIND_SPRITE, 1), true},
        {"is_numeric", text.v, false},
        {"is_real", Int32(1), false},
        {"is_real", Real(1), true},
        {"is_bool", Boolean(false), true},
        {"is_int64", Int64(1), true},
        {"is_int32", Int64(1), false},
        {"is_string", text.v, true},
        {"is_undefined", Undefined(), true},
        {"is_struct", method.v, true},
        {"is_struct", structValue.v, true},
        {"is_method", method.v, true},
        {"is_method", structValue.v, false},
        {"is_callable", Real(RecorderId()), true},
        {"is_callable", Real(-1), false},
        {"is_handle", Ref(REFKIND_DS_MAP, 0), true},
        {"is_nan", Str("not a number"), true},
        {"is_nan", Undefined(), true},
        {"is_nan", Real(5), false},
        {"is_nan", nan, true},
        {"is_infinity", inf, true},
        {"is_infinity", text.v, false},
    };
    for (Case& c : cases) {
        Value result;
        Call(c.builtin, &result.v, 1, &c.value);
        EXPECT_EQ(result.v.kind, KIND_BOOL) << c.builtin;
        EXPECT_EQ(result.v.real != 0, c.expected) << c.builtin << " of " << RValue_KindName(&c.value);
        EXPECT_EQ(TakeError(), "") << c.builtin;
    }
    // Row 17 is the "not a number" string, which only the table holds, so it is freed by hand; the
    // other string belongs to the Value named text. The index counts rows from 0 and must follow
    // when a row is added or removed above it.
    RValue_Free(&cases[17].value);
}

TEST_F(TypeTests, TypeofNamesTheKind) {
    Value structValue;
    JS_NewObject(&structValue.v);
    Value method;
    RValue_NewMethodObject(&method.v, RecorderId());
    struct Case {
        RValue value;
        const char* expected;
    } cases[] = {{Boolean(true), "bool"}, {Int64(3), "int64"}, {method.v, "method"}, {structValue.v, "struct"},
                 {Real(1), "number"}, {Undefined(), "undefined"}};
    for (Case& c : cases) {
        Value result;
        Call("typeof", &result.v, 1, &c.value);
        EXPECT_EQ(result.Text(), c.expected);
    }
    // Unset differs from undefined: undefined has a type name of its own, while an unset argument
    // is an error.
    RValue unset;
    RValue_InitUnset(&unset);
    Value result;
    Call("typeof", &result.v, 1, &unset);
    EXPECT_EQ(TakeError(), "typeof : argument is unset");
}

TEST_F(TypeTests, InstanceofGivesTheClassName) {
    Value prototype;
    JS_NewObject(&prototype.v);
    // The name comes from the prototype's className with the leading "qxn_Script_" taken off, so
    // "qxn_Script_Vec" reads "Vec". The object itself is given no name here.
    prototype.v.obj->className = "qxn_Script_Vec";
    Value vec;
    JS_NewObject(&vec.v);
    vec.v.obj->prototype = prototype.v.obj;
    Value plain;
    JS_NewObject(&plain.v);
    // Without a prototype the object's own className is used, and "___struct___" is given as
    // "struct".
    plain.v.obj->prototype = nullptr;
    plain.v.obj->className = "___struct___";
    Value result;
    Call("instanceof", &result.v, 1, &vec.v);
    EXPECT_EQ(result.Text(), "Vec");
    Call("instanceof", &result.v, 1, &plain.v);
    EXPECT_EQ(result.Text(), "struct");
    // A value that is no object gives undefined, whereas a second argument is an error.
    RValue number = Real(3);
    Call("instanceof", &result.v, 1, &number);
    EXPECT_TRUE(RValue_IsUndefined(&result.v));
    RValue two[2] = {Real(1), Real(2)};
    Call("instanceof", &result.v, 2, two);
    EXPECT_EQ(TakeError(), "too many arguments to instanceof");
}

// Parsed objects are plain structs: they share the "___struct___"
// prototype, which gives them "toString".
TEST_F(TypeTests, ParsedStructsAreInstancesOfStruct) {
    Value text;
    text.v = Str("{\"a\":{\"b\":1}}");
    Value parsed;
    Call("json_parse", &parsed.v, 1, &text.v);
    ASSERT_TRUE(RValue_IsObject(&parsed.v));
    // Points at the member inside the parsed object, so it is usable only while parsed is alive.
    // The assertions stop the test before a null or non-object member is read.
    RValue* inner = parsed.v.obj->FindMember("a");
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(RValue_IsObject(inner));
    Value result;
    Call("instanceof", &result.v, 1, &parsed.v);
    EXPECT_EQ(result.Text(), "struct");
    Call("instanceof", &result.v, 1, inner);
    EXPECT_EQ(result.Text(), "struct");
    // The outer and the nested object must share one prototype object, so the pointers are
    // compared and not just the names.
    EXPECT_EQ(parsed.v.obj->prototype, inner->obj->prototype);
    EXPECT_NE(parsed.v.obj->prototype->FindMember("toString"), nullptr);
}

TEST_F(TypeTests, MethodOfAnIdIsMadeOnceWhileBoundMethodsAreNew) {
    // With undefined as the context, the same id must give the very same object both times.
    RValue args[2] = {Undefined(), Real(RecorderId())};
    Value first, second;
    Call("method", &first.v, 2, args);
    Call("method", &second.v, 2, args);
    ASSERT_TRUE(RValue_IsObject(&first.v));
    EXPECT_EQ(first.v.obj, second.v.obj);

    Value context;
    JS_NewObject(&context.v);
    // With a struct as the context each call makes its own method object, since each carries the
    // context it was bound to.
    args[0] = context.v;
    Value boundA, boundB;
    Call("method", &boundA.v, 2, args);
    Call("method", &boundB.v, 2, args);
    ASSERT_TRUE(RValue_IsObject(&boundA.v));
    EXPECT_NE(boundA.v.obj, boundB.v.obj);
    EXPECT_EQ(AsMethod(boundA.v.obj)->boundSelf.obj, context.v.obj);

    // A method of a built-in given as the function comes back unchanged.
    RValue rebind[2] = {context.v, first.v};
    Value same;
    Call("method", &same.v, 2, rebind);
    EXPECT_EQ(same.v.obj, first.v.obj);

    Value self;
    Call("method_get_self", &self.v, 1, &boundA.v);
    EXPECT_EQ(self.v.obj, context.v.obj);
    Value index;
    Call("method_get_index", &index.v, 1, &first.v);
    // The index comes back as a reference of the script kind and not as a plain number, so its two
    // halves are checked apart.
    EXPECT_EQ(RValue_RefKindOf(&index.v), REFKIND_SCRIPT);
    EXPECT_EQ(RValue_RefIndexOf(&index.v), RecorderId());

    // A number as the context is taken as an instance id; no instance has the id -7, so the call
    // fails with a message.
    RValue missing[2] = {Real(-7), Real(RecorderId())};
    Call("method", &same.v, 2, missing);
    EXPECT_EQ(TakeError(), "Unable to find instance for id -7");
}

TEST_F(TypeTests, MethodCallTakesARangeOfTheArray) {
    Value method;
    RValue_NewMethodObject(&method.v, RecorderId());
    Value array;
    array.v = NumberArray({1, 2, 3});
    // The range is an offset and a count into 1, 2, 3. {2, -2} starts at index 2 and goes back,
    // passing 3 and then 2. An offset of 3 lies one past the end: {3, -2} covers indexes 3 and 2
    // and passes only the 3, and {3, -1} covers nothing.
    struct Case {
        std::vector<double> range;
        std::vector<double> expected;
    } cases[] = {
        {{}, {1, 2, 3}},
        {{1}, {2, 3}},
        {{2, -2}, {3, 2}},
        {{-1}, {3}},
        {{3, -2}, {3}},
        {{3, -1}, {}},
        {{0, 0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args = {method.v, array.v};
        for (double d : c.range) args.push_back(Real(d));
        Value result;
        Call("method_call", &result.v, static_cast<int>(args.size()), args.data());
        // The recorder clears its list on each call, so the empty list for {3, -1}, right after a
        // row that left a 3, shows that the function was still called, with no arguments.
        EXPECT_EQ(g_received, c.expected) << "range of " << c.range.size() << " numbers";
    }
    RValue notArray[2] = {method.v, Real(1)};
    Value result;
    Call("method_call", &result.v, 2, notArray);
    EXPECT_EQ(TakeError(), "method_call : argument 1 must be an array");
}

TEST_F(TypeTests, WeakReferencesTellWhetherTheirTargetsLive) {
    Value a, b;
    JS_NewObject(&a.v);
    JS_NewObject(&b.v);
    Value w1, w2;
    Call("weak_ref_create", &w1.v, 1, &a.v);
    Call("weak_ref_create", &w2.v, 1, &b.v);
    ASSERT_TRUE(RValue_IsObject(&w1.v));
    Value alive;
    Call("weak_ref_alive", &alive.v, 1, &w1.v);
    EXPECT_EQ(alive.v.real, 1.0);

    Value list;
    RValue_NewArray(&list.v);
    Array_WriteSlot(&list.v, &w1.v, nullptr, 0);
    Array_WriteSlot(&list.v, &w2.v, nullptr, 1);
    Value any;
    Call("weak_ref_any_alive", &any.v, 1, &list.v);
    EXPECT_EQ(any.v.kind, KIND_BOOL);
    EXPECT_EQ(any.v.real, 1.0);
    // What the collector does when it frees a target.
    static_cast<CWeakRef*>(w1.v.obj)->ClearTarget();
    // The first target is gone but the second still lives, and one living target is enough for
    // true.
    Call("weak_ref_any_alive", &any.v, 1, &list.v);
    EXPECT_EQ(any.v.real, 1.0);
    static_cast<CWeakRef*>(w2.v.obj)->ClearTarget();
    // Only when no listed target lives does the answer become false, still as a boolean.
    Call("weak_ref_any_alive", &any.v, 1, &list.v);
    EXPECT_EQ(any.v.kind, KIND_BOOL);
    EXPECT_EQ(any.v.real, 0.0);

    // An offset past the two items gives undefined, which callers can tell from the false for dead
    // targets.
    RValue offsetPastEnd[2] = {list.v, Real(5)};
    Call("weak_ref_any_alive", &any.v, 2, offsetPastEnd);
    EXPECT_TRUE(RValue_IsUndefined(&any.v));
    RValue five = Real(5);
    // Slot 1 now holds a number in place of a weak reference, and a single such item makes the
    // whole answer undefined.
    Array_WriteSlot(&list.v, &five, nullptr, 1);
    Call("weak_ref_any_alive", &any.v, 1, &list.v);
    EXPECT_TRUE(RValue_IsUndefined(&any.v));

    // With no arguments the count must be checked before anything is read, as the argument pointer
    // is null.
    Call("weak_ref_create", &any.v, 0, nullptr);
    EXPECT_EQ(TakeError(), "incorrect number of arguments to weak_ref_create");
    Call("weak_ref_any_alive", &any.v, 1, &five);
    EXPECT_EQ(TakeError(), "first argument to weak_ref_any_alive is not an array");
}
