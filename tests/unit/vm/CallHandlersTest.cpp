// Calls of scripts (call.i) enter their code on a short way that calls
// nothing when everything about the call is plain, and calls of method
// values (call.v) have a handler of their own; every other call is the
// general entry's. Each case runs twice, once as prepared and once with
// every instruction given the general handler of its slot, and both runs
// must end with the same values and print the same messages: recursions
// whose locals hold texts and structs, first calls, methods bound to a
// struct or to none with every kind of self value, methods given fewer
// arguments than they declare.
#include <string>

#include "tests/unit/vm/ShortWayTest.h"

namespace {

// addto(a, b): t = a + b; return t.
// textdown(n): s = string(n); return n <= 0 ? s : s + textdown(n - 1) + s.
// nest(n): o = {k: n}; return n <= 0 ? o.k : nest(n - 1) + o.k (each depth
//   finds its own struct in o after the deeper calls).
// getn(a), a method: v = self.n + a; return v.
// pair(a, b), a method: return string(a) + "/" + string(b).
const char* const kScripts = R"(
[script addto args=2 locals=1]
    push.v arg.argument0
    push.v arg.argument1
    add.v.v
    pop.v.v local.t
    push.l.v local.t
    ret.v

[script textdown args=1 locals=1]
    push.v arg.argument0
    call.i string 1
    pop.v.v local.s
    push.v arg.argument0
    push.i.e 0
    set.i.v le
    bf deeper
    push.l.v local.s
    ret.v
deeper:
    push.l.v local.s
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i textdown 1
    add.v.v
    push.l.v local.s
    add.v.v
    ret.v

[script nest args=1 locals=1]
    call.i @@NewObject@@ 0
    pop.v.v local.o
    push.v arg.argument0
    push.l.v local.o
    pop.v.v stacktop.k
    push.v arg.argument0
    push.i.e 0
    set.i.v le
    bf deeper
    push.l.v local.o
    push.v stacktop.k
    ret.v
deeper:
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i nest 1
    push.l.v local.o
    push.v stacktop.k
    add.v.v
    ret.v

[script getn args=1 locals=1]
    push.v self.n
    push.v arg.argument0
    add.v.v
    pop.v.v local.v
    push.l.v local.v
    ret.v

[script pair args=2]
    push.v arg.argument0
    call.i string 1
    push.s "/"
    conv.s.v
    add.v.v
    push.v arg.argument1
    call.i string 1
    add.v.v
    ret.v
)";

class CallHandlers : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        std::string game = std::string(kScripts) + "\n[script run locals=8]\n" + body + "\n    ret.v\n";
        return RunGame(game, plain, IsCall);
    }

    static bool IsCall(const VMBuffer* buffer, int32_t number) {
        return vm::OpcodeOf(buffer->ops[number].word) == vm::OP_CALL;
    }
};

// Appends string(the value on the stack) to local.r.
const char* const kAppend = "    call.i string 1\n    push.l.v local.r\n    add.v.v\n    pop.v.v local.r\n";

// local.o = {n: 5}; local.m = getn bound to it; local.u = getn bound to
// nothing; local.p = pair bound to nothing.
const std::string kMethods = "    call.i @@NewObject@@ 0\n    pop.v.v local.o\n" + Number(5) +
                             "    push.l.v local.o\n    pop.v.v stacktop.n\n"
                             "    push.i fn:getn\n    conv.i.v\n    push.l.v local.o\n    call.i method 2\n"
                             "    pop.v.v local.m\n"
                             "    push.i fn:getn\n    conv.i.v\n    push.v builtin.undefined\n    call.i method 2\n"
                             "    pop.v.v local.u\n"
                             "    push.i fn:pair\n    conv.i.v\n    push.v builtin.undefined\n    call.i method 2\n"
                             "    pop.v.v local.p\n" +
                             Text("") + "    pop.v.v local.r\n";

// Calls the method in `local` with one argument `argument` and `selfValue`
// (the code of each), appending its result to local.r.
std::string CallMethod(const char* local, const std::string& argument, const std::string& selfValue) {
    return argument + selfValue + "    push.l.v local." + local + "\n    call.v 1\n" + kAppend;
}

TEST_F(CallHandlers, EveryShapeEndsAsTheGeneralEntryEndsIt) {
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"script calls: first and later calls, recursions whose locals hold texts and structs",
         Text("") + "    pop.v.v local.r\n" + Number(1) + Number(2) + "    call.i addto 2\n" + kAppend + Number(3) +
             Number(4) + "    call.i addto 2\n" + kAppend + Number(3) + "    call.i textdown 1\n" + kAppend +
             Number(4) + "    call.i nest 1\n" + kAppend + Number(2) + "    call.i textdown 1\n" + kAppend +
             "    push.l.v local.r\n"},
        {"a script given fewer arguments than it declares", Number(1) + "    call.i addto 1\n"},
        {"method calls: bound to a struct, unbound with a struct, a number and self as self value, repeated",
         kMethods + CallMethod("m", Number(1), Number(-1)) + CallMethod("u", Number(2), "    push.l.v local.o\n") +
             "    push.i.e 7\n    conv.i.v\n    pop.v.v self.n\n" + CallMethod("u", Number(3), Number(-1)) +
             CallMethod("m", Number(4), Number(-1)) + CallMethod("u", Number(5), "    push.l.v local.o\n") +
             "    push.l.v local.r\n"},
        {"a method given fewer arguments than it declares",
         kMethods + CallMethod("p", Number(1), Number(-1)) + CallMethod("p", Text("x"), Number(-1)) +
             "    push.l.v local.r\n"},
        {"an unbound method with a text as self value",
         kMethods + CallMethod("u", Number(1), Text("t")) + "    push.l.v local.r\n"},
    };
    ExpectSameEnds(cases);
}

} // namespace
