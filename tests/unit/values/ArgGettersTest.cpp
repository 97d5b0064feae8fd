// Every typed getter given every kind: what it accepts, what it returns, and
// the exact message and default for everything else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ZZObjectBase.h"
#include "ValuesTestSupport.h"

namespace {
// Only fills the function slot of the fixture's BuiltinFunctionEntry. The tests call the getters
// directly and never go through this pointer, so the empty body has no effect on results.
void Ignored(RValue&, CInstance*, CInstance*, int, RValue*) {}

// Runs each getter as the built-in "probe" with one value of every kind.
class ArgGettersTest : public ::testing::Test {
protected:
    // The getters take the function name in their messages from CurrentBuiltin, which is why it
    // has to point at entry before a getter runs. object and instance share KIND_OBJECT and differ
    // only in the object kind given to Alloc, which is the difference Arg_GetStruct and
    // Arg_RequireInstanceSelf are tested on.
    void SetUp() override {
        entry = BuiltinFunctionEntry{"probe", Ignored, -1};
        CurrentBuiltin = &entry;
        RValue_NewArray(&array);
        object.obj = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_STRUCT, false);
        object.flags = 0;
        object.kind = KIND_OBJECT;
        instance.obj = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_INSTANCE, false);
        instance.flags = 0;
        instance.kind = KIND_OBJECT;
    }
    // CurrentBuiltin points into the fixture, so it is cleared before entry goes away. The array
    // is released through array.arr, so a test must leave that variable holding the array made in
    // SetUp.
    void TearDown() override {
        CurrentBuiltin = nullptr;
        ZZObjectBase::Release(array.arr->thing);
        ZZObjectBase::Release(object.obj);
        ZZObjectBase::Release(instance.obj);
        Nursery_Reset();
    }
    // The message a getter reports for a value passed as argument index.
    template <typename Getter>
    std::string MessageFor(RValue v, Getter getter, int index = 0) {
        // Three equal slots make indices 0 to 2 valid, so a test can check the argument number in
        // a message without building its own list. A larger index would read past the array.
        RValue args[3] = {v, v, v};
        getter(args, index);
        // Take returns the message and also empties the capture, so each call is judged on its own
        // report. With nothing reported it gives an empty string.
        return errors.Take();
    }
    BuiltinFunctionEntry entry{};
    RValue array{};
    RValue object{};
    RValue instance{};
    ErrorCapture errors;
};

// Pairs a value with the word the message must print for its kind. The struct frees nothing: a
// test that puts a string in v still frees that string itself.
struct Rejected {
    RValue v;
    const char* kindName;
};
}  // namespace

TEST_F(ArgGettersTest, NumberGettersAcceptAndConvert) {
    // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Wide values keep their low
    // 32 bits: 4294967296.0 is 2^32 and gives 0, and 0x1FFFFFFFF has 32 low one bits and gives -1.
    RValue args[] = {Real(2.9), Real(-2.9), Real(4294967296.0), Real(__builtin_nan("")), Int64(0x1FFFFFFFFLL),
                     Ref(REFKIND_BUFFER, -3), Boolean(true), Real(-1.0), Real(-3e9)};
    EXPECT_EQ(Arg_GetInt32(args, 0), 2);
    EXPECT_EQ(Arg_GetInt32(args, 1), -2);
    EXPECT_EQ(Arg_GetInt32(args, 2), 0);
    EXPECT_EQ(Arg_GetInt32(args, 3), 0);
    EXPECT_EQ(Arg_GetInt32(args, 4), -1);
    EXPECT_EQ(Arg_GetInt32(args, 5), -3);
    EXPECT_EQ(Arg_GetUint32(args, 7), 4294967295u);
    // -3e9 lies below the int32 range and comes out as 0x80000000, the bits of INT32_MIN. Wrapping
    // modulo 2^32 would have given 1294967296 instead.
    EXPECT_EQ(Arg_GetUint32(args, 8), 2147483648u);
    EXPECT_EQ(Arg_GetUint32(args, 3), 0u);
    // NaN has no single integer result: the 32-bit getters turn it into 0, this one into
    // INT64_MIN. None of them reports it.
    EXPECT_EQ(Arg_GetInt64(args, 3), INT64_MIN);
    EXPECT_EQ(Arg_GetInt64(args, 4), 0x1FFFFFFFFLL);
    EXPECT_EQ(Arg_GetInt64(args, 5), -3);
    EXPECT_EQ(Arg_GetReal(args, 5), -3.0);
    EXPECT_EQ(Arg_GetReal(args, 6), 1.0);
    EXPECT_EQ(Arg_GetFloat(args, 0), 2.9f);
    EXPECT_EQ(Arg_GetPtrOrInt(args, 1), -2);
    EXPECT_EQ(Arg_GetPtrOrInt(args, 5), -3);
    EXPECT_FALSE(errors.Reported());

    // Text is accepted by how it starts. Digits and 0x forms pass, a leading space is refused by
    // Arg_GetReal, and a minus sign passes only in Arg_GetFloat of the two getters tried with it.
    // 0xFFFFFFFF stays positive as an int64 because it is not narrowed to 32 bits first.
    RValue texts[] = {Str("12"), Str("-1"), Str(" 5"), Str("0x1F"), Str("0xFFFFFFFF")};
    EXPECT_EQ(Arg_GetReal(texts, 0), 12.0);
    EXPECT_EQ(Arg_GetFloat(texts, 1), -1.0f);  // Arg_GetFloat also takes a minus sign
    EXPECT_EQ(Arg_GetReal(texts, 3), 31.0);
    EXPECT_EQ(Arg_GetInt64(texts, 4), 4294967295LL);
    EXPECT_FALSE(errors.Reported());
    // A refused argument still yields a usable default, here 0.0, next to the report. The message
    // counts from one, so index 1 is named argument 2.
    EXPECT_EQ(Arg_GetReal(texts, 1), 0.0);
    EXPECT_EQ(errors.Take(), "probe argument 2 incorrect type (string) expecting a Number (ZZWR)");
    EXPECT_EQ(Arg_GetReal(texts, 2), 0.0);
    EXPECT_EQ(errors.Take(), "probe argument 3 incorrect type (string) expecting a Number (ZZWR)");
    // The loop takes references so that the elements of texts themselves are freed, not copies of
    // them.
    for (RValue& t : texts) RValue_Free(&t);
}

TEST_F(ArgGettersTest, NumberGettersRejectEveryOtherKindWithTheirMessages) {
    // Kind 99 has no name of its own and prints as "unknown", the same word an unset value gets.
    Rejected rejected[] = {{Ptr(nullptr), "ptr"},   {Undefined(), "undefined"}, {Null(), "null"},
                           {Unset(), "unknown"},    {OfKind(KIND_VEC3), "vec3"}, {OfKind(KIND_ACCESSOR), "accessor"},
                           {array, "array"},        {OfKind(99), "unknown"}};
    for (const Rejected& r : rejected) {
        std::string kind = r.kindName;
        // The tag at the end of the message tells which getter refused the value: ZZWR, ZZWF,
        // ZZWI32 and ZZWU32. Arg_GetInt64 adds no tag, so its text ends after "Number".
        EXPECT_EQ(MessageFor(r.v, Arg_GetReal), "probe argument 1 incorrect type (" + kind + ") expecting a Number (ZZWR)");
        EXPECT_EQ(MessageFor(r.v, Arg_GetFloat), "probe argument 1 incorrect type (" + kind + ") expecting a Number (ZZWF)");
        EXPECT_EQ(MessageFor(r.v, Arg_GetInt32), "probe argument 1 incorrect type (" + kind + ") expecting a Number (ZZWI32)");
        EXPECT_EQ(MessageFor(r.v, Arg_GetUint32), "probe argument 1 incorrect type (" + kind + ") expecting a Number (ZZWU32)");
        EXPECT_EQ(MessageFor(r.v, Arg_GetInt64), "probe argument 1 incorrect type (" + kind + ") expecting a Number");
    }
    EXPECT_EQ(MessageFor(Undefined(), Arg_GetReal, 2), "probe argument 3 incorrect type (undefined) expecting a Number (ZZWR)");
    // Without a current built-in the message falls back to "Unknown Function" in place of a name.
    CurrentBuiltin = nullptr;
    EXPECT_EQ(MessageFor(Null(), Arg_GetInt32), "Unknown Function argument 1 incorrect type (null) expecting a Number (ZZWI32)");
}

TEST_F(ArgGettersTest, BoolGetter) {
    // Truth is not a test for nonzero: 0.6 and 3 are true, but -1 is false, and so is a NaN
    // number. Undefined counts as false without a report, unlike null, which is refused further
    // down.
    RValue args[] = {Real(0.6), Real(__builtin_nan("")), Boolean(false), Ptr(this), object, Undefined(), Int32(-1), Int64(3)};
    // Puts NaN into the payload of a value whose kind is still boolean. It reads as true while the
    // NaN of number kind reads as false, so the kind has to be looked at before the payload.
    RValue nanBool = Boolean(false);
    nanBool.real = __builtin_nan("");
    EXPECT_TRUE(Arg_GetBool(args, 0));
    EXPECT_FALSE(Arg_GetBool(args, 1));
    EXPECT_FALSE(Arg_GetBool(args, 2));
    EXPECT_TRUE(Arg_GetBool(&nanBool, 0));
    EXPECT_TRUE(Arg_GetBool(args, 3));
    EXPECT_TRUE(Arg_GetBool(args, 4));
    EXPECT_FALSE(Arg_GetBool(args, 5));
    EXPECT_FALSE(Arg_GetBool(args, 6));
    EXPECT_TRUE(Arg_GetBool(args, 7));
    EXPECT_FALSE(errors.Reported());
    RValue text = Str("true");
    Rejected rejected[] = {{text, "string"}, {Null(), "null"}, {Unset(), "unknown"}, {array, "array"}};
    for (const Rejected& r : rejected)
        EXPECT_EQ(MessageFor(r.v, Arg_GetBool),
                  std::string("probe argument 1 incorrect type (") + r.kindName + ") expecting a Boolean (ZZWB)");
    RValue_Free(&text);
}

TEST_F(ArgGettersTest, StringGetterGivesTextFormsUntilTheFrameEnds) {
    // The fixture's array is empty until these two writes, which give it the elements behind the
    // expected text "[ 1,2 ]".
    RValue one = Real(1), two = Real(2);
    Array_SetElement(&array, &one, nullptr, 0);
    Array_SetElement(&array, &two, nullptr, 1);
    RValue text = Str("plain");
    RValue args[] = {Real(0.5), array, Undefined(), text, Int64(-9), Boolean(true), Ref(REFKIND_SPRITE, 2), OfKind(KIND_STRING)};
    EXPECT_STREQ(Arg_GetString(args, 0), "0.50");
    EXPECT_STREQ(Arg_GetString(args, 1), "[ 1,2 ]");
    EXPECT_STREQ(Arg_GetString(args, 2), "undefined");
    // Compares addresses, not characters: for a string argument the getter returns the string's
    // own text. That pointer is good only while the string lives, so text is freed at the end of
    // the test.
    EXPECT_EQ(Arg_GetString(args, 3), text.str->text);
    EXPECT_STREQ(Arg_GetString(args, 4), "-9");
    EXPECT_STREQ(Arg_GetString(args, 5), "1");
    EXPECT_STREQ(Arg_GetString(args, 6), "ref sprite 2");
    EXPECT_STREQ(Arg_GetString(args, 7), "");
    EXPECT_FALSE(errors.Reported());
    Rejected rejected[] = {{Null(), "null"}, {Unset(), "unknown"}, {OfKind(KIND_VEC44), "vec44"}, {OfKind(KIND_ITERATOR), "iterator"}};
    for (const Rejected& r : rejected)
        EXPECT_EQ(MessageFor(r.v, Arg_GetString),
                  std::string("probe argument 1 incorrect type (") + r.kindName + ") expecting a String (ZZWS)");
    RValue_Free(&text);
}

TEST_F(ArgGettersTest, InvalidUtf8ArgumentsAreReadWithoutHarm) {
    // The first text has a byte that can't occur in UTF-8, the second a lead byte with nothing
    // after it, the third a three-byte sequence cut after two. The int32 result for "7\xe2\x82" is
    // 0, not 7, so the leading digit isn't used alone.
    RValue args[] = {Str("12\xff"), Str("\xc3"), Str("7\xe2\x82")};
    EXPECT_TRUE(std::isnan(Arg_GetReal(args, 0)));  // a digit-led text must be a number as a whole
    EXPECT_STREQ(Arg_GetString(args, 1), "\xc3");
    EXPECT_EQ(Arg_GetInt32(args, 2), 0);
    EXPECT_FALSE(errors.Reported());
    for (RValue& a : args) RValue_Free(&a);
}

TEST_F(ArgGettersTest, PointerGetters) {
    int target = 0;
    RValue args[] = {Ptr(&target), Boolean(true)};
    EXPECT_EQ(Arg_GetPtr(args, 0), &target);
    EXPECT_EQ(Arg_GetPtrOrInt(args, 0), reinterpret_cast<int64_t>(&target));
    // The default here is -1, not the 0 of the number getters. A caller can't tell it from a
    // passed -1 by the result alone.
    EXPECT_EQ(Arg_GetPtrOrInt(args, 1), -1);
    EXPECT_EQ(errors.Take(), "probe argument 2 incorrect type (bool) expecting a Number or Pointer");
    // Numbers are refused by Arg_GetPtr even though Arg_GetPtrOrInt takes them, so the two getters
    // are not interchangeable.
    Rejected rejected[] = {{Real(1), "number"}, {Int64(1), "int64"}, {Undefined(), "undefined"}, {array, "array"}};
    for (const Rejected& r : rejected) {
        RValue arg[1] = {r.v};
        EXPECT_EQ(Arg_GetPtr(arg, 0), nullptr);
        EXPECT_EQ(errors.Take(), std::string("probe argument 1 incorrect type (") + r.kindName + ") expecting a Pointer");
    }
}

TEST_F(ArgGettersTest, ArrayAndStructGetters) {
    // args holds copies of the variables, but the copy of array refers to the same record. Flags
    // changed through array.arr are therefore seen by the getter through args.
    RValue args[] = {array, Real(3), object, instance, OfKind(KIND_OBJECT), Undefined()};
    EXPECT_EQ(Arg_GetArray(args, 0, true), array.arr);
    EXPECT_EQ(Arg_GetArray(args, 1, false), nullptr);
    // The array messages print the index as passed, counting from zero: index 1 is "argument 1"
    // here, where the number getters would say "argument 2". The check on first pins this down for
    // index 0.
    EXPECT_EQ(errors.Take(), "probe :: argument 1 is not an array");
    array.arr->flags |= RVARRAY_IMMUTABLE;
    EXPECT_EQ(Arg_GetArray(args, 0, false), array.arr);
    // The last parameter asks for an array that may be written. The same immutable array is handed
    // out when it is false and refused when it is true.
    EXPECT_EQ(Arg_GetArray(args, 0, true), nullptr);
    EXPECT_EQ(errors.Take(), "probe :: argument 0 cannot be an immutable array");
    array.arr->flags &= ~RVARRAY_IMMUTABLE;
    RValue first[1] = {Real(3)};
    Arg_GetArray(first, 0, false);
    EXPECT_EQ(errors.Take(), "probe :: argument 0 is not an array");

    EXPECT_EQ(Arg_GetStruct(args, 2), object.obj);
    EXPECT_EQ(Arg_GetStruct(args, 3), nullptr);
    // The word in brackets comes from the value kind, and an instance shares KIND_OBJECT with a
    // struct. The message therefore says "struct" even though the object kind is what caused the
    // refusal.
    EXPECT_EQ(errors.Take(), "probe argument 4 incorrect type (struct) needs to be a struct");
    EXPECT_EQ(Arg_GetStruct(args, 4), nullptr);
    EXPECT_EQ(errors.Take(), "probe argument 5 incorrect type (struct) needs to be a struct");
    EXPECT_EQ(Arg_GetStruct(args, 5), nullptr);
    EXPECT_EQ(errors.Take(), "probe argument 6 incorrect type (undefined) needs to be a struct");
    EXPECT_EQ(Arg_GetStruct(args, 0), nullptr);
    EXPECT_EQ(errors.Take(), "probe argument 1 incorrect type (array) needs to be a struct");
}

TEST_F(ArgGettersTest, CallableGetterRejectsWhatCannotBeCalled) {
    RValue args[] = {object, Real(-1), Ref(REFKIND_SPRITE, 0), Undefined()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Arg_GetCallable(args, i, nullptr, nullptr), nullptr);
        EXPECT_EQ(errors.Take(), "probe :: argument " + std::to_string(i) + " is neither a method or a function");
    }
    ZZObjectBase* method = ZZObjectBase::Alloc(4, KIND_UNSET, OBJKIND_METHOD, false);
    RValue callable[1];
    callable[0].obj = method;
    callable[0].flags = 0;
    callable[0].kind = KIND_OBJECT;
    // The result is the address of the argument slot itself, not of a copy, so it is valid only as
    // long as the argument array. The method object is released after the check for the same
    // reason.
    EXPECT_EQ(Arg_GetCallable(callable, 0, nullptr, nullptr), &callable[0]);
    ZZObjectBase::Release(method);
}

TEST_F(ArgGettersTest, TypedHandles) {
    RValue args[] = {Ref(REFKIND_DS_LIST, 4), Ref(REFKIND_DS_MAP, 5), Real(3), Undefined(), object, Str("x")};
    EXPECT_EQ(Arg_GetRefTyped(args, 1, REFKIND_DS_MAP, false), 5);
    // A plain number carries no reference type, so it is taken as the index directly. Only a typed
    // reference can fail by naming another type, as the ds_list does below.
    EXPECT_EQ(Arg_GetRefTyped(args, 2, REFKIND_DS_MAP, false), 3);
    EXPECT_FALSE(errors.Reported());
    EXPECT_EQ(Arg_GetRefTyped(args, 0, REFKIND_DS_MAP, false), -1);
    EXPECT_EQ(errors.Take(), "probe argument 1 incorrect type (ds_list) expecting a ds_map");
    EXPECT_EQ(Arg_GetRefTyped(args, 3, REFKIND_DS_MAP, false), -1);
    EXPECT_EQ(errors.Take(), "probe argument 4 incorrect type (undefined) expecting a ds_map");
    EXPECT_EQ(Arg_GetRefTyped(args, 4, REFKIND_DS_MAP, false), -1);
    EXPECT_EQ(errors.Take(), "probe argument 5 incorrect type (struct) expecting a ds_map");
    // The quiet flag drops the message for a reference of the wrong type but not the failure: the
    // result is still -1.
    EXPECT_EQ(Arg_GetRefTyped(args, 0, REFKIND_DS_MAP, true), -1);
    EXPECT_FALSE(errors.Reported());
    Arg_GetRefTyped(args, 5, REFKIND_DS_MAP, true);  // other kinds go through Arg_GetInt32 whatever quiet says
    EXPECT_EQ(errors.Take(), "probe argument 6 incorrect type (string) expecting a Number (ZZWI32)");

    // Slot 1 is empty and the others hold some non-null pointer. An index is valid only if it is
    // below the limit and its slot is filled.
    void* table[6] = {this, nullptr, this, this, this, this};
    EXPECT_EQ(Arg_GetRefBounded(args, 1, REFKIND_DS_MAP, 6, table, false, false), 5);
    EXPECT_FALSE(errors.Reported());
    // The limit is exclusive, so 5 fails against a limit of 5. The bad index is still returned,
    // which means the report, not the result, shows the failure.
    EXPECT_EQ(Arg_GetRefBounded(args, 1, REFKIND_DS_MAP, 5, table, false, false), 5);
    EXPECT_EQ(errors.Take(), "probe argument 2 invalid reference to (ds_map) - requested 5 max is 5");
    RValue one[1] = {Real(1)};
    EXPECT_EQ(Arg_GetRefBounded(one, 0, REFKIND_DS_MAP, 6, table, false, false), 1);
    EXPECT_EQ(errors.Take(), "probe argument 1 invalid reference to (ds_map) - requested 1 max is 6");
    EXPECT_EQ(Arg_GetRefBounded(one, 0, REFKIND_DS_MAP, 6, table, true, false), 1);
    EXPECT_FALSE(errors.Reported());
    // The last flag silences the type message, while the one before it silences the range and slot
    // message. The ds_list reference becomes -1 quietly, and that -1 then fails the range check,
    // which explains "requested -1".
    EXPECT_EQ(Arg_GetRefBounded(args, 0, REFKIND_DS_MAP, 6, table, false, true), -1);
    EXPECT_EQ(errors.Take(), "probe argument 1 invalid reference to (ds_map) - requested -1 max is 6");

    // A check supplied by the caller replaces limit and table. For 5 it returns false, so the
    // index is reported without a "max is" part and still returned; 4 passes.
    auto evenOnly = [](int32_t index) { return index % 2 == 0; };
    EXPECT_EQ(Arg_GetRefValidated(args, 1, REFKIND_DS_MAP, evenOnly, false, false), 5);
    EXPECT_EQ(errors.Take(), "probe argument 2 invalid reference to (ds_map) - requested 5");
    EXPECT_EQ(Arg_GetRefValidated(args, 0, REFKIND_DS_LIST, evenOnly, false, false), 4);
    EXPECT_FALSE(errors.Reported());
    RValue_Free(&args[5]);
}

TEST_F(ArgGettersTest, InstanceSelf) {
    Arg_RequireInstanceSelf(AsInstance(instance.obj));
    EXPECT_FALSE(errors.Reported());
    // A plain struct is an object but not an instance, and gets the same message as a null self.
    Arg_RequireInstanceSelf(AsInstance(object.obj));
    EXPECT_EQ(errors.Take(), "probe() must be called in an instance context");
    Arg_RequireInstanceSelf(nullptr);
    EXPECT_EQ(errors.Take(), "probe() must be called in an instance context");
}

TEST_F(ArgGettersTest, CountCheckAcceptsTheRangeAndReportsTheRest) {
    struct Case {
        int argc, min, max;
        const char* message;  // null: the usual wording
        bool accepted;
        const char* reported;
    };
    // Both ends of the range are allowed, and a maximum of -1 means no upper limit. A custom
    // message may contain %s, which is filled with the built-in's name; without it the text is
    // reported as it stands.
    const Case cases[] = {
        {2, 2, 2, nullptr, true, ""},
        {1, 2, 2, nullptr, false, "probe() - wrong number of parameters"},
        {3, 2, 2, nullptr, false, "probe() - wrong number of parameters"},
        {0, 0, 1, nullptr, true, ""},
        {2, 0, 1, nullptr, false, "probe() - wrong number of parameters"},
        {40, 1, -1, nullptr, true, ""},  // no upper bound
        {0, 1, -1, nullptr, false, "probe() - wrong number of parameters"},
        {4, 1, 3, "%s() - wrong number of arguments", false, "probe() - wrong number of arguments"},
        {2, 1, 1, "too many arguments to instanceof", false, "too many arguments to instanceof"},
    };
    for (const Case& c : cases) {
        // A null message in the table selects the call without that argument, so the default
        // wording is what gets tested.
        bool accepted = c.message ? Arg_CheckCount(c.argc, c.min, c.max, c.message) : Arg_CheckCount(c.argc, c.min, c.max);
        EXPECT_EQ(accepted, c.accepted) << c.argc << " in " << c.min << ".." << c.max;
        EXPECT_EQ(errors.Take(), c.reported) << c.argc << " in " << c.min << ".." << c.max;
    }
    EXPECT_TRUE(Arg_CheckCount(1, 1));
    EXPECT_FALSE(Arg_CheckCount(0, 1));
    EXPECT_EQ(errors.Take(), "probe() - wrong number of parameters");
}

TEST_F(ArgGettersTest, AnOptionalArgumentPastTheCountReadsAsUndefined) {
    RValue args[3] = {Real(1.0), Real(2.0), Real(3.0)};  // only the first two are passed
    EXPECT_EQ(Arg_Optional(2, args, 0), &args[0]);
    EXPECT_EQ(Arg_Optional(2, args, 1), &args[1]);
    // Index 2 has a real element behind it holding 3.0, so returning it would show that the count
    // was ignored. Indices 5 and -1 lie outside the array and must not be turned into an address
    // in it.
    for (int index : {2, 5, -1}) {
        RValue* missing = Arg_Optional(2, args, index);
        EXPECT_NE(missing, &args[2]) << index;
        EXPECT_EQ(missing->kind & KIND_MASK, static_cast<uint32_t>(KIND_UNDEFINED)) << index;
    }
    // A routine that wrote into the stand-in does not leak it into the next read.
    RValue_InitReal(Arg_Optional(0, args, 0), 9.0);
    EXPECT_EQ(Arg_Optional(0, args, 0)->kind & KIND_MASK, static_cast<uint32_t>(KIND_UNDEFINED));
    EXPECT_FALSE(errors.Reported());
}
