// Members by name and hash, statics, deep copies, the collector settings,
// the game speed and the extension option built-ins.
#include <cmath>
#include <string>

#include "CoreLibBSupport.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueArray.h"

using namespace coreb_test;

namespace {

class Variables : public CoreLibTest {};

RValue NewStruct() {
    RValue v;
    JS_NewObject(&v);
    return v;
}

void Set(RValue target, const char* name, RValue value) {
    Value nameValue;
    nameValue.v = Str(name);
    RValue args[3] = {target, nameValue.v, value};
    Value ignored;
    Call("struct_set", &ignored.v, 3, args);
}

RValue* Member(RValue target, const char* name) { return target.obj->FindMember(name); }

}  // namespace

TEST_F(Variables, MissingMembersReadAsUndefinedAndUndefinedMembersExist) {
    RValue s = NewStruct();
    Set(s, "held", Undefined());
    Value name;
    name.v = Str("absent");
    RValue args[2] = {s, name.v};
    Value result;
    Call("variable_struct_get", &result.v, 2, args);
    EXPECT_EQ(result.v.kind, KIND_UNDEFINED);
    Call("variable_struct_exists", &result.v, 2, args);
    EXPECT_EQ(result.v.real, 0.0);
    Value held;
    held.v = Str("held");
    args[1] = held.v;
    Call("variable_struct_exists", &result.v, 2, args);
    EXPECT_EQ(result.v.real, 1.0);
    Call("struct_names_count", &result.v, 1, &s);
    EXPECT_EQ(result.v.real, 1.0);
    Call("struct_remove", &result.v, 2, args);
    Call("struct_names_count", &result.v, 1, &s);
    EXPECT_EQ(result.v.real, 0.0);
    // A number that names no instance is no target.
    RValue nobody = Real(123456);
    Call("variable_struct_names_count", &result.v, 1, &nobody);
    EXPECT_EQ(result.v.real, -1.0);
}

TEST_F(Variables, HashesAreSlotIds) {
    Value dispose, fresh;
    dispose.v = Str("@@Dispose@@");
    fresh.v = Str("a_name_never_seen_before");
    Value a, b;
    Call("variable_get_hash", &a.v, 1, &dispose.v);
    EXPECT_EQ(a.v.real, -1.0);
    Call("variable_get_hash", &a.v, 1, &fresh.v);
    Call("variable_get_hash", &b.v, 1, &fresh.v);
    EXPECT_EQ(a.v.real, b.v.real);
    RValue s = NewStruct();
    RValue args[3] = {s, a.v, Real(42)};
    Call("struct_set_from_hash", &b.v, 3, args);
    Call("struct_get_from_hash", &b.v, 2, args);
    EXPECT_EQ(b.v.real, 42.0);
    RValue* member = Member(s, "a_name_never_seen_before");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->real, 42.0);
}

TEST_F(Variables, SetNamesAreCheckedAndPrePostGiveTheirValues) {
    RValue s = NewStruct();
    struct Case {
        const char* builtin;
        const char* name;
        const char* message;
    } cases[] = {
        {"variable_struct_set", "", "variable_struct_set: illegal to use empty names"},
        {"variable_struct_set_pre", "", "illegal to use empty names"},
        {"variable_struct_set_post", "", "variable_struct_set: illegal to use empty names"},
        {"struct_set", "@@hidden", "illegal to use internal names (names that start with @@)"},
    };
    for (const Case& c : cases) {
        Value name;
        name.v = Str(c.name);
        RValue args[3] = {s, name.v, Real(1)};
        Value result;
        Call(c.builtin, &result.v, 3, args);
        EXPECT_EQ(TakeError(), c.message) << c.builtin;
    }
    Value name;
    name.v = Str("count");
    RValue args[3] = {s, name.v, Real(5)};
    Value result;
    Call("variable_struct_set_post", &result.v, 3, args);
    EXPECT_TRUE(RValue_IsUnset(&result.v) || RValue_IsUndefined(&result.v));
    args[2] = Real(6);
    Call("variable_struct_set_post", &result.v, 3, args);
    EXPECT_EQ(result.v.real, 5.0);
    args[2] = Real(7);
    Call("variable_struct_set_pre", &result.v, 3, args);
    EXPECT_EQ(result.v.real, 7.0);
    EXPECT_EQ(Member(s, "count")->real, 7.0);
}

TEST_F(Variables, StaticSetRefusesLoops) {
    RValue a = NewStruct();
    RValue b = NewStruct();
    RValue same[2] = {a, a};
    Value result;
    Call("static_set", &result.v, 2, same);
    EXPECT_EQ(TakeError(), "static_set :: infinite loop detected, unable to set");
    RValue link[2] = {b, a};
    Call("static_set", &result.v, 2, link);
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(b.obj->prototype, a.obj);
    Call("static_get", &result.v, 1, &b);
    EXPECT_EQ(result.v.obj, a.obj);
    RValue back[2] = {a, b};
    Call("static_set", &result.v, 2, back);
    EXPECT_EQ(TakeError(), "static_set :: infinite loop detected, unable to set");
    RValue notStruct[2] = {a, Real(3)};
    Call("static_set", &result.v, 2, notStruct);
    EXPECT_NE(TakeError().find("needs to be a struct"), std::string::npos);
}

TEST_F(Variables, CloneKeepsSharingAndClosesCycles) {
    RValue source = NewStruct();
    Value array;
    RValue_NewArray(&array.v);
    RValue one = Real(1);
    Array_WriteSlot(&array.v, &one, nullptr, 0);
    Set(source, "first", array.v);
    Set(source, "second", array.v);
    Set(source, "me", source);
    Value clone;
    Call("variable_clone", &clone.v, 1, &source);
    ASSERT_TRUE(RValue_IsObject(&clone.v));
    ASSERT_NE(clone.v.obj, source.obj);
    RValue* first = Member(clone.v, "first");
    RValue* second = Member(clone.v, "second");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_NE(first->arr, array.v.arr);
    EXPECT_EQ(first->arr, second->arr);
    EXPECT_EQ(Member(clone.v, "me")->obj, clone.v.obj);

    RValue shallow[2] = {source, Real(1)};
    Call("variable_clone", &clone.v, 2, shallow);
    EXPECT_NE(clone.v.obj, source.obj);
    EXPECT_EQ(Member(clone.v, "first")->arr, array.v.arr);
    RValue none[2] = {source, Real(0)};
    Call("variable_clone", &clone.v, 2, none);
    EXPECT_EQ(clone.v.obj, source.obj);
}

TEST_F(Variables, CloneRebindsMethodsBoundToWhatWasCloned) {
    RValue source = NewStruct();
    RValue args[2] = {source, Real(Builtin_FindId("gc_is_enabled"))};
    Value bound;
    Call("method", &bound.v, 2, args);
    ASSERT_TRUE(RValue_IsObject(&bound.v));
    Set(source, "m", bound.v);
    Value list;
    RValue_NewArray(&list.v);
    Array_WriteSlot(&list.v, &bound.v, nullptr, 0);
    Set(source, "list", list.v);
    Value clone;
    Call("variable_clone", &clone.v, 1, &source);
    RValue* m = Member(clone.v, "m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(AsMethod(m->obj)->boundSelf.obj, clone.v.obj);
    EXPECT_EQ(AsMethod(bound.v.obj)->boundSelf.obj, source.obj);
    RValue* inList = Member(clone.v, "list")->arr->ElementAt(0);
    EXPECT_EQ(AsMethod(inList->obj)->boundSelf.obj, clone.v.obj);
}

TEST_F(Variables, CollectorSettings) {
    Value result;
    RValue minusFive = Real(-5);
    Call("gc_target_frame_time", &result.v, 1, &minusFive);
    Call("gc_get_target_frame_time", &result.v, 0, nullptr);
    EXPECT_EQ(result.v.kind, KIND_INT64);
    EXPECT_EQ(result.v.v64, 0);
    RValue hundred = Real(100);
    Call("gc_target_frame_time", &result.v, 1, &hundred);
    Call("gc_get_stats", &result.v, 0, nullptr);
    ASSERT_TRUE(RValue_IsObject(&result.v));
    RValue* generations = result.v.obj->FindMember("num_generations");
    ASSERT_NE(generations, nullptr);
    EXPECT_EQ(generations->real, 5);
    RValue* counts = result.v.obj->FindMember("num_objects_in_generation");
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->arr->Length(), 5);
}

TEST_F(Variables, GameSpeedAgreesOnBothUnits) {
    struct Case {
        double speed;
        double unit;
        double getUnit;
        double expected;
    } cases[] = {
        {60, 0, 1, 1000000.0 / 60}, {20000, 1, 0, 50}, {0, 1, 0, 0}, {30, 7, 0, 0}, {30, 0, 3, 1000000.0 / 30},
    };
    for (const Case& c : cases) {
        RValue set[2] = {Real(c.speed), Real(c.unit)};
        Value result;
        Call("game_set_speed", &result.v, 2, set);
        RValue get[2] = {Real(c.getUnit), Real(0)};
        Call("game_get_speed", &result.v, 2, get);
        EXPECT_DOUBLE_EQ(result.v.real, c.expected) << c.speed << " in unit " << c.unit;
    }
    RValue backwards[2] = {Real(-1), Real(0)};
    Value result;
    Call("game_set_speed", &result.v, 2, backwards);
    EXPECT_EQ(TakeError(), "game_set_speed() - game time can't run backwards");
    RValue zero[2] = {Real(0), Real(0)};
    Call("game_set_speed", &result.v, 2, zero);
}

TEST_F(Variables, ExtensionOptionsCheckTheirCounts) {
    Value name;
    name.v = Str("NoSuchExtension");
    RValue two[2] = {name.v, name.v};
    Value result;
    Call("extension_exists", &result.v, 2, two);
    EXPECT_EQ(TakeError(), "extension_exists() - requires one argument to be passed in");
    Call("extension_get_option_value", &result.v, 1, two);
    EXPECT_EQ(TakeError(), "extension_get_option_value() - requires two arguments to be passed in");
    Call("extension_exists", &result.v, 1, two);
    EXPECT_EQ(result.v.real, 0.0);
    Call("extension_get_option_value", &result.v, 2, two);
    EXPECT_TRUE(RValue_IsUndefined(&result.v));
    // The lookups native extensions reach by name: nothing found is no error.
    Value byName;
    Extension_GetOptionValueByName(&byName.v, "NoSuchExtension", "option");
    EXPECT_TRUE(RValue_IsUndefined(&byName.v));
    EXPECT_EQ(Extension_GetOptionRealByName("NoSuchExtension", "option"), 0.0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(Variables, ExternalDefineChecksItsArguments) {
    struct Case {
        std::vector<double> numbers;  // calling convention, result type, n, types...
        const char* message;
    } cases[] = {
        {{0, 0, 2, 0}, "Wrong number of arguments to external_define()"},
        {{0, 0, 5, 0, 0, 1, 0, 0}, "DLL functions with more than 4 arguments cannot have string arguments"},
        {{0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "DLL functions can have at most 16 arguments"},
        {{0, 0, 1, 1}, "Error defining an external function."},
    };
    Value library, function;
    library.v = Str("libnothing.so");
    function.v = Str("nothing");
    for (const Case& c : cases) {
        std::vector<RValue> args = {library.v, function.v};
        for (double d : c.numbers) args.push_back(Real(d));
        Value result;
        Call("external_define", &result.v, static_cast<int>(args.size()), args.data());
        EXPECT_EQ(TakeError(), c.message) << c.numbers.size();
        EXPECT_EQ(result.v.real, -1.0);
    }
    RValue minusOne = Real(-1);
    Value result;
    Call("external_call", &result.v, 1, &minusOne);
    EXPECT_EQ(result.v.real, -1.0);
}
