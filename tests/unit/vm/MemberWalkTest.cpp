// Walks over linked structs, `o = o.next` at every step, take the short way
// of a member read into a local when code is prepared. Each case runs twice,
// once as prepared and once with every instruction given the general
// handler of its slot, and both runs must end with the same values and
// print the same messages: rings whose structs keep their members in other
// orders or in a table, members added and deleted while the walk goes on,
// structs made anew under it, a "Property" or a prototype's member as the
// link, a walk that reaches undefined, a number or a struct without the
// link, and values of every kind read over one another into one local.
#include <string>

#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "tests/unit/vm/ShortWayTest.h"

namespace {

// The struct a "Property" link made by `link_by_getter` reads as.
ZZObjectBase* s_linkTarget = nullptr;

void ReadLink(CInstance*, CInstance*, RValue* result, int, RValue**) {
    RValue_InitUndefined(result);
    result->kind = KIND_OBJECT;
    result->obj = s_linkTarget;
}

// link_by_getter(o, target): o.next becomes a "Property" whose getter gives target.
void LinkByGetter(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitUndefined(&result);
    s_linkTarget = args[1].obj;
    RValue property;
    Property_CreateValue(&property, nullptr, ReadLink, nullptr);
    args[0].obj->AddObject("next", property.obj);
}

// inherit(o, prototype): o's members it lacks come from prototype.
void Inherit(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitUndefined(&result);
    args[0].obj->prototype = args[1].obj;
}

// text_refs(t): the references t's text has (-1 for no text), so that a
// text let go of by one way and not the other shows.
void TextRefs(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, RValue_IsString(&args[0]) ? SharedString_RefCount(args[0].str) : -1);
}

class MemberWalks : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        builtins = {{"link_by_getter", LinkByGetter}, {"inherit", Inherit}, {"text_refs", TextRefs}};
        return RunGame("[script run locals=8]\n" + body + "\n    ret.v\n", plain, IsMemberRead);
    }

    static bool IsMemberRead(const VMBuffer* buffer, int32_t number) {
        uint32_t word = buffer->ops[number].word;
        return vm::OpcodeOf(word) == vm::OP_PUSH && vm::Type1Of(word) == vm::TYPE_VARIABLE;
    }
};

// local.NAME = a new struct.
std::string NewStruct(const char* name) {
    return std::string("    call.i @@NewObject@@ 0\n    pop.v.v local.") + name + "\n";
}

// local.HOLDER.MEMBER = the value the code pushes.
std::string Set(const char* holder, const char* member, const std::string& value) {
    return value + "    push.l.v local." + holder + "\n    pop.v.v stacktop." + member + "\n";
}
std::string Local(const char* name) { return std::string("    push.l.v local.") + name + "\n"; }

// Structs a, b and c with n = 1, 2 and 4, each linked to the next by `next`
// (c back to a), every struct's members stored in the order `order` gives
// for it ("n,next" or "next,n", "x" before both for c when asked).
std::string Ring(bool otherOrders, bool cFirstX = false) {
    std::string code = NewStruct("a") + NewStruct("b") + NewStruct("c");
    if (cFirstX) code += Set("c", "x", Number(0));
    const struct {
        const char* name;
        int n;
        const char* next;
        bool nextFirst;
    } links[] = {{"a", 1, "b", false}, {"b", 2, "c", otherOrders}, {"c", 4, "a", false}};
    for (const auto& l : links) {
        if (l.nextFirst) code += Set(l.name, "next", Local(l.next)) + Set(l.name, "n", Number(l.n));
        else code += Set(l.name, "n", Number(l.n)) + Set(l.name, "next", Local(l.next));
    }
    return code;
}

// o = o.next.
std::string Step() { return Local("o") + "    push.v stacktop.next\n    pop.v.v local.o\n"; }

// From o = a, `steps` rounds of o = o.next; s = s + o.n, `each` run after
// every round; then s.
std::string Walk(int steps, const std::string& each = "") {
    return Local("a") + "    pop.v.v local.o\n    push.i.e 0\n    pop.v.i local.s\n    push.i.e 0\n"
           "    pop.v.i local.i\nloop:\n" + Step() +
           Local("s") + Local("o") + "    push.v stacktop.n\n    add.v.v\n    pop.v.v local.s\n" + each +
           Local("i") + "    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n" + Local("i") + "    push.i.e " +
           std::to_string(steps) + "\n    set.i.v lt\n    bt loop\n" + Local("s");
}

TEST_F(MemberWalks, EveryRingEndsAsTheGeneralHandlersEndIt) {
    // Seven steps from a visit b, c, a, b, c, a, b: 2 + 4 + 1 + 2 + 4 + 1 + 2.
    const double sevenSteps = 16;
    std::string table = Ring(false);
    for (int i = 0; i < 6; ++i) table += Set("c", ("p" + std::to_string(i)).c_str(), Number(i));
    const CaseWithEnd cases[] = {
        {"a ring of three", Ring(false) + Walk(7), ShownNumber(sevenSteps)},
        {"the link at each place of the small member map", Ring(true, true) + Walk(7), ShownNumber(sevenSteps)},
        {"one struct's members in a table", table + Walk(7), ShownNumber(sevenSteps)},
        {"members added to each struct as the walk passes, the map growing into a table",
         Ring(false) + Walk(7, Set("o", "k", Local("i")) + Set("o", "k2", Local("i"))), ShownNumber(sevenSteps)},
        {"the link deleted and stored again at every step, moving it in the map",
         Ring(false) + Walk(7, Local("o") + "    push.v stacktop.next\n    pop.v.v local.t\n" + Text("next") +
                                   Local("o") + "    call.i variable_struct_remove 2\n    popz.v\n" +
                                   Set("o", "next", Local("t"))),
         ShownNumber(sevenSteps)},
        // After each step b is replaced by a new struct with n = 8 linked to
        // c: the walk visits b (2), c, a, new b (8), c, a, new b (8).
        {"a link replaced by a new struct while the walk goes on",
         Ring(false) + Walk(7, NewStruct("t") + Set("t", "n", Number(8)) + Set("t", "next", Local("c")) +
                                   Set("a", "next", Local("t"))),
         ShownNumber(2 + 4 + 1 + 8 + 4 + 1 + 8)},
        // The getter gives a, as the plain link would.
        {"a \"Property\" as one struct's link",
         Ring(false) + Local("a") + Local("c") + "    call.i link_by_getter 2\n    popz.v\n" + Walk(7),
         ShownNumber(sevenSteps)},
        {"one struct's link on its prototype",
         NewStruct("a") + NewStruct("b") + NewStruct("c") + NewStruct("p") + Set("a", "n", Number(1)) +
             Set("a", "next", Local("b")) + Set("b", "n", Number(2)) + Set("b", "next", Local("c")) +
             Set("c", "n", Number(4)) + Local("p") + Local("c") + "    call.i inherit 2\n    popz.v\n" +
             Set("p", "next", Local("a")) + Walk(7),
         ShownNumber(sevenSteps)},
        {"numbers, texts, undefined and structs read into one local over one another",
         NewStruct("a") + Set("a", "n", Number(3)) + Set("a", "s", Text("t") + Text("u") + "    add.v.v\n") +
             Set("a", "u", "    push.v builtin.undefined\n") + Set("a", "next", Local("a")) + Text("") +
             "    pop.v.v local.r\n" +
             [] {
                 std::string reads;
                 for (const char* m : {"next", "n", "s", "next", "u", "next", "s", "n"}) {
                     reads += Local("a") + "    push.v stacktop." + m + "\n    pop.v.v local.t\n" + Local("r") +
                              Local("t") + "    call.i string 1\n    add.v.v\n    pop.v.v local.r\n";
                 }
                 return reads;
             }() +
             Local("r") + Local("a") + "    push.v stacktop.s\n    call.i text_refs 1\n    call.i string 1\n"
             "    add.v.v\n",
         ""},
        // Each error ends its run: one to a case.
        {"a struct of the ring without the link", NewStruct("a") + NewStruct("b") + Set("a", "n", Number(1)) +
                                                      Set("a", "next", Local("b")) + Set("b", "n", Number(2)) +
                                                      Walk(3),
         ""},
        {"a link read from undefined", "    push.v builtin.undefined\n    pop.v.v local.o\n" + Step(), ""},
        {"a link read from a number", Number(5) + "    pop.v.v local.o\n" + Step(), ""},
        {"a walk that reaches undefined",
         NewStruct("a") + Set("a", "n", Number(1)) + Set("a", "next", "    push.v builtin.undefined\n") + Walk(3),
         ""},
        {"a walk that reaches a number", NewStruct("a") + Set("a", "n", Number(1)) + Set("a", "next", Number(5)) +
                                             Walk(3),
         ""},
    };
    ExpectSameEnds(cases);
    for (const CaseWithEnd& c : cases) {
        if (c.expected.empty()) continue;
        EXPECT_EQ(RunCase(c.body, false), c.expected) << c.what;
    }
}

} // namespace
