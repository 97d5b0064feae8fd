// Calls of method values (call.v) and the reads of struct members that
// bring them to the stack: a bound method's leading arguments are found
// whenever the method has them, also when the member's name is first used
// after earlier calls, and a member read gives a "Property" getter's value
// but any other object as it stands. A method that calls itself through its
// struct keeps each depth's locals, and a member the struct lacks comes
// from its nearest prototype that has it.
#include <string>
#include <vector>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "VMTestEnv.h"

namespace {

using MethodCall = VMTest;

// What each run of the method saw as argument0 and argument1.
std::vector<std::pair<RValue, RValue>> s_seen;
// How many leading arguments bind_leading gives the method (values 10, 11, ...).
int s_leading = 0;

void Record(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc == 2) s_seen.emplace_back(args[0], args[1]);
    RValue_InitUndefined(&result);
}

// bind_leading(m): m's "[[BoundArgs]]" becomes B whose member 1 holds A, the
// object of the leading arguments (its members 0 .. count - 1).
void BindLeading(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitUndefined(&result);
    if (argc != 1 || !RValue_IsObject(&args[0]) || !IsMethodObject(args[0].obj)) return;
    ZZObjectBase* leading = ZZObjectBase::Alloc(static_cast<uint32_t>(s_leading), KIND_UNDEFINED, OBJKIND_STRUCT, true);
    for (int i = 0; i < s_leading; ++i) RValue_InitReal(&leading->slots[i], 10 + i);
    RValue holder;
    JS_NewObject(&holder);
    holder.obj->AddObjectAt(1, leading);
    args[0].obj->AddObject("[[BoundArgs]]", holder.obj);
}

// m(7) with a number as self value; the method is pair(argument0, argument1).
const char* const kBoundSource = R"(
[script pair args=2]
    push.v arg.argument1
    push.v arg.argument0
    call.i record 2
    ret.v

[script call_twice locals=1]
    push.i fn:pair
    conv.i.v
    call.i @@NewObject@@ 0
    call.i method 2
    pop.v.v local.m
    push.i.e 7
    conv.i.v
    push.i.e -1
    conv.i.v
    push.l.v local.m
    call.v 1
    popz.v
    push.l.v local.m
    call.i bind_leading 1
    popz.v
    push.i.e 7
    conv.i.v
    push.i.e -1
    conv.i.v
    push.l.v local.m
    call.v 1
    ret.v
)";

double NumberOr(const RValue& value, double otherwise) {
    return (value.kind & KIND_MASK) == KIND_NUMBER ? value.real : otherwise;
}

} // namespace

TEST_F(MethodCall, LeadingArgumentsBoundAfterEarlierCallsComeBeforeThePassedOnes) {
    builtins = {{"record", Record}, {"bind_leading", BindLeading}};
    // The first call runs before any object has the member (its name is not
    // even known yet); the second after bind_leading gave the method one.
    const struct {
        int leading;
        double first, second;  // -1: undefined
    } cases[] = {{0, 7, -1}, {1, 10, 7}, {2, 10, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leading);
        s_leading = c.leading;
        s_seen.clear();
        ASSERT_TRUE(Load(std::string(kBoundSource)));
        Run("call_twice");
        ASSERT_EQ(s_seen.size(), 2u);
        EXPECT_EQ(NumberOr(s_seen[0].first, -1), 7);
        EXPECT_EQ(NumberOr(s_seen[0].second, -1), -1);
        EXPECT_EQ(NumberOr(s_seen[1].first, -1), c.first);
        EXPECT_EQ(NumberOr(s_seen[1].second, -1), c.second);
    }
}

namespace {

ZZObjectBase* s_inner = nullptr;
ZZObjectBase* s_method = nullptr;

void Getter(CInstance*, CInstance*, RValue* result, int, RValue**) { RValue_InitReal(result, 42); }

// A struct whose members are a "Property" (p), a struct (s) and a method (m).
void Holder(RValue& result, CInstance*, CInstance*, int, RValue*) {
    JS_NewObject(&result);
    RValue inner;
    JS_NewObject(&inner);
    s_inner = inner.obj;
    RValue method;
    RValue_NewMethodObject(&method);
    s_method = method.obj;
    RValue property;
    Property_CreateValue(&property, nullptr, Getter, nullptr);
    result.obj->AddObject("p", property.obj);
    result.obj->AddObject("s", s_inner);
    result.obj->AddObject("m", s_method);
}

} // namespace

TEST_F(MethodCall, AMemberReadOfTheStructOnTheStackCallsOnlyAPropertysGetter) {
    builtins = {{"holder", Holder}};
    ASSERT_TRUE(Load(std::string(R"(
[script read_p]
    call.i holder 0
    push.v stacktop.p
    ret.v

[script read_s]
    call.i holder 0
    push.v stacktop.s
    ret.v

[script read_m]
    call.i holder 0
    push.v stacktop.m
    ret.v
)")));
    RValue p = Run("read_p");
    EXPECT_EQ(p.kind & KIND_MASK, static_cast<uint32_t>(KIND_NUMBER));
    EXPECT_EQ(NumberOr(p, 0), 42);
    const struct {
        const char* script;
        ZZObjectBase** held;
    } objects[] = {{"read_s", &s_inner}, {"read_m", &s_method}};
    for (const auto& o : objects) {
        SCOPED_TRACE(o.script);
        RValue value = Run(o.script);
        ASSERT_EQ(value.kind & KIND_MASK, static_cast<uint32_t>(KIND_OBJECT));
        EXPECT_EQ(value.obj, *o.held);
    }
}

namespace {

// down(n), a method of o kept in o.down: v = string(n); n <= 0 ? v :
// v + self.down(n - 1) + v. Each depth must find its own v after the deeper
// calls, and self stays o at every depth.
const char* const kRecursiveMethodSource = R"(
[script down args=1 locals=1]
    push.v arg.argument0
    call.i string 1
    pop.v.v local.v
    push.v arg.argument0
    push.i.e 0
    set.i.v le
    bf deeper
    push.l.v local.v
    ret.v
deeper:
    push.l.v local.v
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    push.i.e -1
    conv.i.v
    push.v self.down
    call.v 1
    add.v.v
    push.l.v local.v
    add.v.v
    ret.v

[script run_down locals=1]
    call.i @@NewObject@@ 0
    pop.v.v local.o
    push.i fn:down
    conv.i.v
    push.l.v local.o
    call.i method 2
    push.l.v local.o
    pop.v.v stacktop.down
    push.i.e 3
    conv.i.v
    push.l.v local.o
    dup.v 0
    push.v stacktop.down
    call.v 1
    ret.v
)";

} // namespace

TEST_F(MethodCall, AMethodCallingItselfThroughItsStructKeepsEachDepthsLocals) {
    ASSERT_TRUE(Load(std::string(kRecursiveMethodSource)));
    RValue value = Run("run_down");
    ASSERT_TRUE(RValue_IsString(&value));
    EXPECT_STREQ(SharedString_Text(value.str), "3210123");
    RValue_Free(&value);
}

namespace {

// chain(): a struct {own: 3} with s_protos prototypes one above the other;
// the farthest has x = 7, t = "far" and a "Property" p, the nearest x = 5
// when s_shadow is set (and there are two or more).
int s_protos = 0;
bool s_shadow = false;

void Chain(RValue& result, CInstance*, CInstance*, int, RValue*) {
    JS_NewObject(&result);
    result.obj->AddReal("own", 3);
    ZZObjectBase* below = result.obj;
    for (int i = 1; i <= s_protos; ++i) {
        RValue proto;
        JS_NewObject(&proto);
        if (i == 1 && s_shadow) proto.obj->AddReal("x", 5);
        if (i == s_protos) {
            proto.obj->AddReal("x", 7);
            proto.obj->AddString("t", "far");
            RValue property;
            Property_CreateValue(&property, nullptr, Getter, nullptr);
            proto.obj->AddObject("p", property.obj);
        }
        below->prototype = proto.obj;
        below = proto.obj;
    }
}

std::string Shown(const RValue& value) {
    if (RValue_IsString(&value)) return SharedString_Text(value.str);
    if ((value.kind & KIND_MASK) == KIND_NUMBER) return std::to_string(static_cast<int>(value.real));
    return "kind " + std::to_string(value.kind & KIND_MASK);
}

} // namespace

// A member the struct on the stack lacks is read from the nearest of its
// prototypes that has it, however far up, as its own members are read.
TEST_F(MethodCall, AMemberTheStructLacksIsReadFromItsNearestPrototypeThatHasIt) {
    builtins = {{"chain", Chain}};
    const struct {
        int protos;
        bool shadow;
        const char* member;
        const char* shown;
    } cases[] = {
        {0, false, "own", "3"},  {1, false, "x", "7"},  {1, false, "own", "3"}, {3, false, "x", "7"},
        {3, true, "x", "5"},     {3, false, "t", "far"}, {2, false, "p", "42"},  {12, false, "x", "7"},
        {12, true, "x", "5"},    {12, false, "t", "far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.protos) + (c.shadow ? " shadowed " : " ") + c.member);
        s_protos = c.protos;
        s_shadow = c.shadow;
        ASSERT_TRUE(Load("[script read]\n    call.i chain 0\n    push.v stacktop." + std::string(c.member) +
                         "\n    ret.v\n"));
        RValue value = Run("read");
        EXPECT_EQ(Shown(value), c.shown);
        RValue_Free(&value);
    }
}

namespace {

// site(m) calls m with no arguments from one call.v; run() calls site(m)
// before and after a write of m's "length" (or of another member), and once
// more after "length" is removed again: m's script gives its argument count,
// which a "length" above the count passed raises to it.
std::string LengthWriteSource(const std::string& write) {
    return R"(
[script count]
    push.v builtin.argument_count
    ret.v

[script site args=1]
    push.i.e -1
    conv.i.v
    push.v arg.argument0
    call.v 0
    ret.v

[script run locals=4]
    push.i fn:count
    conv.i.v
    call.i @@NewObject@@ 0
    call.i method 2
    pop.v.v local.m
    push.l.v local.m
    call.i site 1
    pop.v.v local.a
)" + write + R"(
    push.l.v local.m
    call.i site 1
    pop.v.v local.b
    push.s "length"
    conv.s.v
    push.l.v local.m
    call.i struct_remove 2
    popz.v
    push.l.v local.m
    call.i site 1
    pop.v.v local.c
    push.l.v local.c
    push.i.e 100
    mul.i.v
    push.l.v local.b
    push.i.e 10
    mul.i.v
    add.v.v
    push.l.v local.a
    add.v.v
    ret.v
)";
}

} // namespace

// A method's "length" is read at every call: a write between two calls from
// the same site changes the second, by whichever way the member was written,
// and a removed "length" reads as 0 again.
TEST_F(MethodCall, AWriteOfAMethodsLengthBetweenTwoCallsFromOneSiteChangesTheSecond) {
    const struct {
        const char* what;
        const char* write;
        double shown;  // argument counts of the three calls: third * 100 + second * 10 + first
    } cases[] = {
        {"member store", "    push.i.e 2\n    conv.i.v\n    push.l.v local.m\n    pop.v.v stacktop.length\n", 20},
        {"member store of a real", "    push.d 3.5\n    conv.d.v\n    push.l.v local.m\n    pop.v.v stacktop.length\n", 30},
        {"variable_struct_set",
         "    push.i.e 2\n    conv.i.v\n    push.s \"length\"\n    conv.s.v\n    push.l.v local.m\n"
         "    call.i variable_struct_set 3\n    popz.v\n",
         20},
        {"struct_set",
         "    push.i.e 4\n    conv.i.v\n    push.s \"length\"\n    conv.s.v\n    push.l.v local.m\n"
         "    call.i struct_set 3\n    popz.v\n",
         40},
        {"another member", "    push.i.e 2\n    conv.i.v\n    push.l.v local.m\n    pop.v.v stacktop.extra\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(LengthWriteSource(c.write)));
        RValue value = Run("run");
        ASSERT_EQ(value.kind & KIND_MASK, static_cast<uint32_t>(KIND_NUMBER));
        EXPECT_EQ(value.real, c.shown);
    }
}

// One call site calling method values one after the other: each call is the
// method's own, whichever method or script the site called before, and
// leading arguments bound between two calls from the site come with the
// second.
TEST_F(MethodCall, OneSiteCallingSeveralMethodsGivesEachCallItsOwnArguments) {
    builtins = {{"record", Record}, {"bind_leading", BindLeading}};
    s_leading = 1;
    s_seen.clear();
    ASSERT_TRUE(Load(std::string(R"(
[script pair args=2]
    push.v arg.argument1
    push.v arg.argument0
    call.i record 2
    ret.v

[script swap args=2]
    push.v arg.argument0
    push.v arg.argument1
    call.i record 2
    ret.v

[script site args=1]
    push.i.e 7
    conv.i.v
    push.i.e -1
    conv.i.v
    push.v arg.argument0
    call.v 1
    ret.v

[script run locals=3]
    push.i fn:pair
    conv.i.v
    call.i @@NewObject@@ 0
    call.i method 2
    pop.v.v local.m
    push.i fn:pair
    conv.i.v
    call.i @@NewObject@@ 0
    call.i method 2
    pop.v.v local.n
    push.i fn:swap
    conv.i.v
    call.i @@NewObject@@ 0
    call.i method 2
    pop.v.v local.s
    push.l.v local.m
    call.i site 1
    popz.v
    push.l.v local.m
    call.i bind_leading 1
    popz.v
    push.l.v local.m
    call.i site 1
    popz.v
    push.l.v local.n
    call.i site 1
    popz.v
    push.l.v local.s
    call.i site 1
    popz.v
    push.l.v local.m
    call.i site 1
    ret.v
)")));
    Run("run");
    // -1: undefined
    const std::pair<double, double> expected[] = {{7, -1}, {10, 7}, {7, -1}, {-1, 7}, {10, 7}};
    ASSERT_EQ(s_seen.size(), std::size(expected));
    for (size_t i = 0; i < s_seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(NumberOr(s_seen[i].first, -1), expected[i].first);
        EXPECT_EQ(NumberOr(s_seen[i].second, -1), expected[i].second);
    }
}

// Leading arguments bound to a method bound to a struct between two calls
// from one site come before the passed one in the second call, which the
// site enters on its short way (the method declares no more arguments than
// it is given), whether or not the game names "length" anywhere. Another
// method is bound first, so that the member's name is known before the
// calls and the binding between them names nothing new.
TEST_F(MethodCall, LeadingArgumentsBoundBetweenTwoShortCallsFromOneSiteComeFirst) {
    builtins = {{"record", Record}, {"bind_leading", BindLeading}};
    s_leading = 1;
    const struct {
        const char* what;
        const char* extra;
    } cases[] = {
        {"no code names length", ""},
        {"code names length", "[script names]\n    push.v self.length\n    popz.v\n    exit.i\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s_seen.clear();
        ASSERT_TRUE(Load(std::string(c.extra) + R"(
[script first args=1]
    push.v arg.argument0
    push.v arg.argument0
    call.i record 2
    ret.v

[script site args=1]
    push.i.e 7
    conv.i.v
    push.i.e -1
    conv.i.v
    push.v arg.argument0
    call.v 1
    ret.v

[script run locals=1]
    push.i fn:first
    conv.i.v
    call.i @@NewObject@@ 0
    call.i method 2
    call.i bind_leading 1
    popz.v
    push.i fn:first
    conv.i.v
    call.i @@NewObject@@ 0
    call.i method 2
    pop.v.v local.m
    push.l.v local.m
    call.i site 1
    popz.v
    push.l.v local.m
    call.i site 1
    popz.v
    push.l.v local.m
    call.i bind_leading 1
    popz.v
    push.l.v local.m
    call.i site 1
    ret.v
)"));
        Run("run");
        const double expected[] = {7, 7, 10};
        ASSERT_EQ(s_seen.size(), std::size(expected));
        for (size_t i = 0; i < s_seen.size(); ++i) EXPECT_EQ(NumberOr(s_seen[i].first, -1), expected[i]) << i;
    }
}

namespace {

// What each run of `who` saw: its self and its argument (the self value the
// call was given).
std::vector<std::pair<CInstance*, RValue>> s_selves;

void RecordSelf(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (argc == 1) s_selves.emplace_back(self, args[0]);
    RValue_InitUndefined(&result);
}

} // namespace

// A method bound to nothing runs with the self its call's self value gives,
// from the first call of a site and from the ones after it alike: the
// caller's self for a number, the struct for a struct, and none for a
// string, an array, undefined or a bool; a struct's method bound to it runs
// with its struct whatever the self value.
TEST_F(MethodCall, TheSelfValueOfACallGivesTheCalleesSelfOnEveryCallOfASite) {
    builtins = {{"record_self", RecordSelf}};
    s_selves.clear();
    ASSERT_TRUE(Load(std::string(R"(
[script who args=1]
    push.v arg.argument0
    call.i record_self 1
    ret.v

[script site args=2]
    push.v arg.argument0
    push.v arg.argument0
    push.v arg.argument1
    call.v 1
    popz.v
    push.v arg.argument0
    push.v arg.argument0
    push.v arg.argument1
    call.v 1
    ret.v

[script run locals=3]
    push.i fn:who
    conv.i.v
    push.v builtin.undefined
    call.i method 2
    pop.v.v local.m
    call.i @@NewObject@@ 0
    pop.v.v local.o
    push.i fn:who
    conv.i.v
    push.l.v local.o
    call.i method 2
    pop.v.v local.b
    push.l.v local.m
    push.i.e 5
    conv.i.v
    call.i site 2
    popz.v
    push.l.v local.m
    push.l.v local.o
    call.i site 2
    popz.v
    push.l.v local.m
    push.s "text"
    conv.s.v
    call.i site 2
    popz.v
    push.l.v local.m
    push.i.e 3
    conv.i.v
    call.i array_create 1
    call.i site 2
    popz.v
    push.l.v local.m
    push.v builtin.undefined
    call.i site 2
    popz.v
    push.l.v local.m
    push.b true
    conv.b.v
    call.i site 2
    popz.v
    push.l.v local.b
    push.s "text"
    conv.s.v
    call.i site 2
    popz.v
    push.l.v local.b
    push.i.e 5
    conv.i.v
    call.i site 2
    popz.v
    push.l.v local.o
    ret.v
)")));
    RValue struct_ = Run("run");
    ASSERT_TRUE(RValue_IsObject(&struct_));
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    auto* own = reinterpret_cast<CInstance*>(struct_.obj);
    const struct {
        uint32_t kind;  // of the self value
        CInstance* self;
    } expected[] = {{KIND_NUMBER, global}, {KIND_OBJECT, own},   {KIND_STRING, nullptr}, {KIND_ARRAY, nullptr},
                    {KIND_UNDEFINED, nullptr}, {KIND_BOOL, nullptr}, {KIND_STRING, own},   {KIND_NUMBER, own}};
    ASSERT_EQ(s_selves.size(), 2 * std::size(expected));
    for (size_t i = 0; i < s_selves.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& e = expected[i / 2];
        EXPECT_EQ(s_selves[i].second.kind & KIND_MASK, e.kind);
        EXPECT_EQ(s_selves[i].first, e.self);
    }
}

namespace {

// with_proto(): a struct {own: 3} whose prototype has p16 = 7. The run
// reads p16 from one site, changes the struct as the case says, and reads it
// from the same site again. The names p0 .. p31 are numbered in order first,
// so that p0 lies where p16's id leads in a table of 8 or 16.
void WithProto(RValue& result, CInstance*, CInstance*, int, RValue*) {
    JS_NewObject(&result);
    result.obj->AddReal("own", 3);
    RValue proto;
    JS_NewObject(&proto);
    proto.obj->AddReal("p16", 7);
    result.obj->prototype = proto.obj;
}

std::string InheritedReadSource(const std::string& change) {
    std::string names = "[script names]\n";
    for (int i = 0; i < 32; ++i) names += "    push.v self.p" + std::to_string(i) + "\n    popz.v\n";
    return names + R"(
[script read args=1]
    push.v arg.argument0
    push.v stacktop.p16
    ret.v

[script run locals=3]
    call.i with_proto 0
    pop.v.v local.o
    push.l.v local.o
    call.i read 1
    pop.v.v local.a
)" + change + R"(
    push.l.v local.o
    call.i read 1
    push.l.v local.a
    push.i.e 10
    mul.i.v
    add.v.v
    ret.v
)";
}

// o.MEMBER = value.
std::string StoreInStruct(const char* member, int value) {
    return "    push.i.e " + std::to_string(value) + "\n    conv.i.v\n    push.l.v local.o\n    pop.v.v stacktop." +
           member + "\n";
}

std::string RemoveFromStruct(const char* member) {
    return std::string("    push.s \"") + member + "\"\n    conv.s.v\n    push.l.v local.o\n"
           "    call.i struct_remove 2\n    popz.v\n";
}

} // namespace

// A member read from the same site before and after the struct changed: a
// member of its own shadows the prototype's at once, wherever the struct
// keeps it, and the prototype's shows again when it is removed.
TEST_F(MethodCall, AReadThroughThePrototypeFollowsChangesOfTheStructBetweenReads) {
    builtins = {{"with_proto", WithProto}};
    const struct {
        const char* what;
        std::string change;
        double shown;  // first read * 10 + second read
    } cases[] = {
        {"nothing changed", "", 77},
        {"another member added", StoreInStruct("p1", 1), 77},
        {"the member added on the small struct", StoreInStruct("p16", 5), 75},
        {"the member added on a table, away from where its id leads",
         StoreInStruct("p0", 1) + StoreInStruct("p1", 1) + StoreInStruct("p2", 1) + StoreInStruct("p3", 1) +
             StoreInStruct("p16", 5),
         75},
        {"the member added on the small struct and removed", StoreInStruct("p16", 5) + RemoveFromStruct("p16"), 77},
        {"the member added on a table and removed",
         StoreInStruct("p0", 1) + StoreInStruct("p1", 1) + StoreInStruct("p2", 1) + StoreInStruct("p3", 1) +
             StoreInStruct("p16", 5) + RemoveFromStruct("p16"),
         77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(InheritedReadSource(c.change)));
        RValue value = Run("run");
        ASSERT_EQ(value.kind & KIND_MASK, static_cast<uint32_t>(KIND_NUMBER));
        EXPECT_EQ(value.real, c.shown);
    }
}
