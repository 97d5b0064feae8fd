// Whole-variable reads and stores of self's, other's and global members and
// of members of the struct on the stack, and the copy of one value by dup,
// take short ways when code is prepared and leave every other case to the
// handler's full checks. Each case runs twice, once as prepared and once
// with every instruction given the general handler of its slot, and both
// runs must end with the same values and print the same messages: members
// the struct's table holds away from where their ids lead, values that
// hold references, members never set and containers that are no struct.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

// Member names p0 .. p47 take slot ids in this order before the cases name
// any other, so p0, p8, p16 ... lead to the same place of a table of 8 or 16.
std::string NamesInOrder() {
    std::string code = "[script names]\n";
    for (int i = 0; i < 48; ++i) code += "    push.v self.p" + std::to_string(i) + "\n    popz.v\n";
    return code;
}

class MemberHandlers : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        std::string game = "[object thing]\n" + NamesInOrder() + "[script run locals=8]\n" + body + "\n    ret.v\n";
        return RunGame(game, plain, IsMemberOrDup);
    }

    // A dup, or a push or pop of a variable.
    static bool IsMemberOrDup(const VMBuffer* buffer, int32_t number) {
        uint32_t word = buffer->ops[number].word;
        uint8_t opcode = vm::OpcodeOf(word);
        return opcode == vm::OP_DUP ||
               ((opcode == vm::OP_PUSH || opcode == vm::OP_POP) && vm::Type1Of(word) == vm::TYPE_VARIABLE);
    }
};

const char* const kNewStruct = "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n";

// local.o.MEMBER = the value the code pushes.
std::string SetMember(const std::string& value, const char* member) {
    return value + "    push.l.v local.o\n    pop.v.v stacktop." + member + "\n";
}

// The body run with local.o as self and other; `end` names its end.
std::string WithStruct(const std::string& body, const std::string& end = "end") {
    return "    push.l.v local.o\n    pushenv " + end + " direct\n" + body + end + ":\n    popenv exit\n";
}

// Pushes the text of every member named, joined, read from the struct on the stack.
std::string ShowMembers(std::initializer_list<const char*> members) {
    std::string code = Text("");
    for (const char* member : members) {
        code += std::string("    push.l.v local.o\n    push.v stacktop.") + member +
                "\n    call.i string 1\n    add.v.v\n";
    }
    return code;
}

TEST_F(MemberHandlers, EveryShapeEndsAsTheGeneralHandlersEndIt) {
    const std::string filled = std::string(kNewStruct) + SetMember(Number(1), "p0") + SetMember(Number(2), "p8") +
                               SetMember(Number(3), "p16") + SetMember(Number(4), "p24") +
                               SetMember(Number(5), "p32") + SetMember(Number(6), "p40");
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"members whose ids share a place of the table, through the stack and as self's: texts over numbers, "
         "numbers over texts, a struct, undefined, an array, a built-in variable's name",
         filled + SetMember(Text("a"), "p8") + SetMember(Text("b"), "p16") + SetMember(Number(7), "p16") +
             "    call.i @@NewObject@@ 0\n" + SetMember("", "p24") +
             SetMember("    push.v builtin.undefined\n", "p32") +
             "    push.i.e 9\n    conv.i.v\n    push.i.e 2\n    pop.v.v local.a[]\n" +
             SetMember("    push.l.v local.a\n", "p40") +
             WithStruct("    push.v self.p0\n    push.i.e 1\n    add.i.v\n    pop.v.v self.p0\n"
                        "    push.v self.p8\n" + Text("c") + "    add.v.v\n    pop.v.v self.p8\n"
                        "    push.v self.p16\n    pop.v.v self.p8\n    push.v self.p8\n    pop.v.v self.p16\n" +
                        Text("d") + "    pop.v.v self.p16\n    push.v self.p24\n    pop.v.v self.p1\n"
                        "    push.v self.p40\n    pop.v.v self.p9\n" + Number(8) + "    pop.v.v self.p40\n" +
                        Number(5) + "    pop.v.v self.x\n    push.v self.x\n    push.v self.x\n    add.v.v\n"
                        "    pop.v.v self.y\n") +
             ShowMembers({"p0", "p8", "p16", "p24", "p32", "p40", "p1", "p9", "x", "y"})},
        {"self's and other's instance variables and globals: texts over numbers and numbers over texts",
         Number(1) + "    pop.v.v self.s\n" + Text("a") + "    pop.v.v self.s\n" + Text("b") +
             "    pop.v.v other.t\n" + Number(2) + "    pop.v.v other.t\n" + Text("c") + "    pop.v.v global.g\n" +
             "    push.v global.g\n    push.v self.s\n    add.v.v\n    pop.v.v global.g\n" +
             "    push.v global.g\n    push.v other.t\n    call.i string 1\n    add.v.v\n    push.v self.s\n"
             "    add.v.v\n"},
        {"members a small struct lacks, added as self's and through the stack: numbers, texts, a struct, an array",
         std::string(kNewStruct) + SetMember(Number(1), "p0") +
             WithStruct(Number(2) + "    pop.v.v self.p1\n" + Text("t") + "    pop.v.v self.p2\n") +
             SetMember(Text("u"), "p3") + "    call.i @@NewObject@@ 0\n    pop.v.v local.n\n" +
             WithStruct("    push.l.v local.n\n    pop.v.v self.p4\n", "end2") +
             "    push.i.e 9\n    conv.i.v\n    push.i.e 1\n    pop.v.v local.a[]\n" +
             SetMember("    push.l.v local.a\n", "p5") + ShowMembers({"p0", "p1", "p2", "p3", "p4", "p5"})},
        {"dup.v 0 of a text, a struct and an array",
         filled + Text("q") + "    dup.v 0\n    add.v.v\n    pop.v.v local.t\n"
                  "    push.i.e 9\n    conv.i.v\n    push.i.e 1\n    pop.v.v local.a[]\n"
                  "    push.l.v local.a\n    dup.v 0\n    pop.v.v local.b\n    pop.v.v local.c\n"
                  "    push.l.v local.o\n    dup.v 0\n    push.v stacktop.p8\n    pop.v.v local.n\n    popz.v\n"
                  "    push.l.v local.t\n    push.l.v local.n\n    call.i string 1\n    add.v.v\n"
                  "    push.l.v local.c\n    call.i string 1\n    add.v.v\n"},
        {"a struct read from a member of a local's struct into a local, then changed through it",
         filled + "    call.i @@NewObject@@ 0\n" + SetMember("", "p24") +
             "    push.l.v local.o\n    push.v stacktop.p24\n    pop.v.v local.n\n" + Number(5) +
             "    push.l.v local.n\n    pop.v.v stacktop.p0\n"
             "    push.l.v local.o\n    push.v stacktop.p24\n    push.v stacktop.p0\n"},
        // Each error ends its run: one to a case.
        {"a member never set read as self's", filled + WithStruct("    push.v self.p2\n    popz.v\n")},
        {"a member never set read from the struct on the stack",
         filled + "    push.l.v local.o\n    push.v stacktop.p3\n"},
        {"a member read from a number on the stack", Number(3) + "    push.v stacktop.p0\n"},
        {"a store into a member of undefined on the stack",
         Number(3) + "    push.v builtin.undefined\n    pop.v.v stacktop.p0\n"},
    };
    ExpectSameEnds(cases);
}

// self.m = self.n + c, read and stored in one step when prepared: the store
// goes into the member it names, also where that member's id leads to the
// place another member holds (p0, p8 and p16 share one), and the members it
// does not name keep their values. The results are the sums worked by hand.
TEST_F(MemberHandlers, AMemberOfSelfAddedToIsStoredIntoTheMemberNamed) {
    const std::string filled = std::string(kNewStruct) + SetMember(Number(1), "p0") + SetMember(Number(2), "p8") +
                               SetMember(Number(3), "p16") + SetMember(Number(4), "p24");
    const std::string small = std::string(kNewStruct) + SetMember(Number(1), "p1") + SetMember(Number(2), "p2");
    // self.TO = self.FROM + add.
    auto sum = [](const char* from, int add, const char* to) {
        return WithStruct(std::string("    push.v self.") + from + "\n    push.i.e " + std::to_string(add) +
                          "\n    add.i.v\n    pop.v.v self." + to + "\n");
    };
    // The members' values, each followed by a comma.
    auto show = [](std::initializer_list<const char*> members) {
        std::string code = Text("");
        for (const char* member : members) {
            code += std::string("    push.l.v local.o\n    push.v stacktop.") + member +
                    "\n    call.i string 1\n    add.v.v\n" + Text(",") + "    add.v.v\n";
        }
        return code;
    };
    const struct {
        const char* what;
        std::string body;
        const char* expected;
    } cases[] = {
        {"into itself, at the place its id leads to", filled + sum("p0", 10, "p0") + show({"p0", "p8", "p16"}),
         "11,2,3,\n"},
        {"into itself, away from that place", filled + sum("p8", 20, "p8") + show({"p0", "p8", "p16"}), "1,22,3,\n"},
        {"into a member whose id leads to the place the one read holds",
         filled + sum("p0", 30, "p8") + show({"p0", "p8", "p16"}), "1,31,3,\n"},
        {"from a member away from that place into the one there",
         filled + sum("p16", 40, "p0") + show({"p0", "p8", "p16"}), "43,2,3,\n"},
        {"into another member of a small struct", small + sum("p1", 5, "p2") + show({"p1", "p2"}), "1,6,\n"},
        {"into itself in a small struct", small + sum("p2", 7, "p2") + show({"p1", "p2"}), "1,9,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunCase(c.body, false), c.expected);
        EXPECT_EQ(RunCase(c.body, true), c.expected);
    }
}

} // namespace
