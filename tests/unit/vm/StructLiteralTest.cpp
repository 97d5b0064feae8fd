// A struct literal whose values are constants, string constants, locals
// or variables of a global, self or other is built by one
// handler at its first instruction when code is prepared. Each case runs
// twice, once as prepared and once with every instruction given the
// general handler of its slot, and both runs must end with the same struct
// (its members' order and values as string() and variable_struct_get_names
// show them) and print the same messages: every value form, the most
// members the handler takes and one more, a name given twice, names new to
// the game, variables that are no numbers or not set, and a literal entered
// at a branch into its middle. Seeded random literals follow.
#include <random>
#include <string>

#include "Files/Code/VM_StructLiteral.h"
#include "tests/unit/vm/ShortWayTest.h"
#include "tests/unit/vm/TryHook.h"

namespace {

class StructLiteral : public ShortWayTest {
protected:
    std::string RunCase(const std::string& body, bool plain) override {
        return RunGame("[script run locals=8]\n" + body + "\n    ret.v\n", plain, IsLiteralStart);
    }

    // The first instruction of a literal its prepared handler builds.
    static bool IsLiteralStart(const VMBuffer* buffer, int32_t number) {
        return VM_IsStructLiteralStart(buffer->ops[number]);
    }

    // Runs a case both ways: the prepared run must end as the general one.
    void ExpectSameEnd(const char* what, const std::string& body, bool built) {
        std::string general = RunCase(body, true);
        std::string fast = RunCase(body, false);
        if (built) {
            EXPECT_GT(specialised, 0) << what;
        }
        EXPECT_EQ(fast, general) << what << "\n" << body;
        EXPECT_EQ(general.find("load failed"), std::string::npos) << what << "\n" << general;
    }
};

// One member's value and name as compiled code pushes them.
std::string Member(const std::string& value, const char* name) { return value + Text(name); }
std::string Local(const char* name) { return std::string("    push.l.v local.") + name + "\n"; }
std::string Int(int n) { return "    push.i " + std::to_string(n) + "\n    conv.i.v\n"; }
std::string Real(const char* d) { return std::string("    push.d ") + d + "\n    conv.d.v\n"; }
std::string SetLocal(const char* name, const std::string& value) { return value + "    pop.v.v local." + name + "\n"; }
std::string Scoped(const char* variable) { return std::string("    push.v ") + variable + "\n"; }
std::string SetGlobal(const char* variable, const std::string& value) { return value + "    pop.v.v " + variable + "\n"; }
std::string Call(int members) { return "    call.i @@NewObject@@ " + std::to_string(2 * members) + "\n"; }

// The struct on the stack, kept in local.o and shown: string(o),
// json_stringify(o) and the string of variable_struct_get_names(o).
const char* const kShowO =
    "    pop.v.v local.o\n    push.l.v local.o\n    call.i string 1\n    push.l.v local.o\n"
    "    call.i json_stringify 1\n    add.v.v\n    push.l.v local.o\n"
    "    call.i variable_struct_get_names 1\n    call.i string 1\n    add.v.v\n";

const std::string kCaughtAtFour = std::string(kShowCaughtAtFour) + kTryCatchAtFour;

TEST_F(StructLiteral, EveryLiteralEndsAsTheBuiltInCallEndsIt) {
    std::string sixteen, seventeen;
    static const char* const kNames[] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8",
                                         "m9", "m10", "m11", "m12", "m13", "m14", "m15", "m16"};
    for (int i = 16; i >= 0; --i) {
        std::string member = Member(Number(i), kNames[i]);
        if (i < 16) sixteen += member;
        seventeen += member;
    }
    const std::string numbers = SetLocal("i", Number(7)) + SetLocal("j", Real("2.5"));
    const std::string loop =
        // three rounds, i from 0: o = {a: i, b: 1, c: i * 2}, s += o.a + o.c
        SetLocal("i", Number(0)) + SetLocal("s", Number(0)) +
        "top:\n    push.l.v local.i\n    push.i.e 2\n    mul.i.v\n    pop.v.v local.k\n" +
        Member(Local("k"), "c") + Member(Number(1), "b") + Member(Local("i"), "a") + Call(3) +
        "    pop.v.v local.o\n    push.l.v local.s\n    push.l.v local.o\n    push.v stacktop.a\n    add.v.v\n"
        "    push.l.v local.o\n    push.v stacktop.c\n    add.v.v\n    pop.v.v local.s\n"
        "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n    push.l.v local.i\n"
        "    push.i.e 3\n    set.i.v lt\n    bt top\n    push.l.v local.s\n    call.i string 1\n";
    const std::string strings =
        // fifty rounds, each making {s: "abc", n: i} and dropping the one
        // before, then the last one shown
        SetLocal("i", Number(0)) + "again:\n" + Member(Local("i"), "n") + Member(Text("abc"), "s") + Call(2) +
        "    pop.v.v local.o\n    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n"
        "    push.l.v local.i\n    push.i.e 50\n    set.i.v lt\n    bt again\n    push.l.v local.o\n" +
        kShowO;
    const std::string branch =
        // with local.i 7 the branch skips the literal's first value (the
        // struct is {q: 5}); with 0 the literal runs whole ({q: 9})
        Number(5) + "    push.l.v local.i\n    push.i.e 0\n    set.i.v ne\n    bt middle\n    popz.v\n" +
        Number(9) + "middle:\n" + Text("q") + Call(1) + kShowO;
    const struct {
        const char* what;
        std::string body;
        bool built;
    } cases[] = {
        {"one member, a short constant", Member(Number(-3), "v") + Call(1) + kShowO, true},
        {"every value form: short, long and real constants, locals",
         numbers + Member(Local("j"), "d") + Member(Real("0.25"), "c") + Member(Int(100000), "b") +
             Member(Local("i"), "a") + Call(4) + kShowO,
         true},
        {"the most members the handler takes", sixteen + Call(16) + kShowO, true},
        {"one member more than it takes", seventeen + Call(17) + kShowO, false},
        {"a name given twice keeps its first place and its last value",
         Member(Number(1), "x") + Member(Number(2), "y") + Member(Number(3), "x") + Call(3) + kShowO, true},
        {"the same literal run in a loop, a local made in the loop", loop, true},
        {"a local that is a string",
         SetLocal("t", Text("hi")) + Member(Local("t"), "w") + Member(Number(4), "z") + Call(2) + kShowO, true},
        {"a local that is a struct",
         "    call.i @@NewObject@@ 0\n    pop.v.v local.t\n" + Member(Local("t"), "inner") + Call(1) + kShowO, true},
        {"a local never set: the read fails inside the literal",
         kCaughtAtFour + Member(Number(4), "z") + Member(Local("u"), "q") + Call(2) + kShowO, true},
        {"string constants, the same one twice and an empty one, beside a number",
         Member(Text("hello"), "s") + Member(Number(2), "n") + Member(Text("hello"), "t") + Member(Text(""), "e") +
             Call(4) + kShowO,
         true},
        {"a string constant in a literal made and dropped in a loop", strings, true},
        {"a global's, self's and other's variables",
         SetLocal("i", Number(7)) + SetGlobal("global.g", Number(3)) + SetGlobal("self.px", Real("4.5")) + SetGlobal("other.py", Int(-70000)) +
             Member(Scoped("global.g"), "a") + Member(Scoped("self.px"), "b") + Member(Scoped("other.py"), "c") +
             Member(Local("i"), "d") + Call(4) + kShowO,
         true},
        {"a self's variable that is a string and a global that is a struct",
         SetGlobal("self.w", Text("hi")) + "    call.i @@NewObject@@ 0\n    pop.v.v global.h\n" +
             Member(Scoped("self.w"), "w") + Member(Scoped("global.h"), "h") + Call(2) + kShowO,
         true},
        {"self's variable never set: the read fails inside the literal",
         kCaughtAtFour + Member(Number(4), "z") + Member(Scoped("self.never"), "q") + Call(2) + kShowO, true},
        {"a global never set: the read fails inside the literal",
         kCaughtAtFour + Member(Scoped("global.never"), "q") + Member(Text("k"), "z") + Call(2) + kShowO, true},
        {"a variable with a built-in's name is not taken", Member(Scoped("self.depth"), "d") + Call(1) + kShowO, false},
        {"a branch into the middle of a literal, taken", SetLocal("i", Number(7)) + branch, true},
        {"a branch into the middle of a literal, not taken", SetLocal("i", Number(0)) + branch, true},
    };
    for (const auto& c : cases) ExpectSameEnd(c.what, c.body, c.built);
}

// Literals of up to 18 members drawn with a fixed seed: names from a small
// pool (so some repeat) or new to the game, values of every form, now and
// then a local that is a string or was never set (its error caught).
// A second pass draws string constants and variables of a global, self
// and other too (some strings, some never set, one a built-in's).
TEST_F(StructLiteral, RandomLiteralsEndAsTheBuiltInCallEndsThem) {
  for (int pass = 0; pass < 2; ++pass) {
    std::mt19937 random(84 + pass);
    static const char* const kPool[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    static const char* const kLocals[] = {"i", "j", "i", "j", "t", "u"};
    static const char* const kScoped[] = {"global.g", "self.px", "other.py", "self.w", "global.never", "other.x"};
    std::string setUp = kCaughtAtFour + SetLocal("i", Number(11)) + SetLocal("j", Real("-0.5")) + SetLocal("t", Text("s"));
    if (pass == 1) {
        setUp += SetGlobal("global.g", Number(6)) + SetGlobal("self.px", Real("0.5")) + SetGlobal("other.py", Number(-2)) +
                 SetGlobal("self.w", Text("w")) + SetGlobal("other.x", Number(8));
    }
    for (int round = 0; round < 40; ++round) {
        int members = 1 + static_cast<int>(random() % 18);
        std::string body = setUp;
        for (int m = 0; m < members; ++m) {
            std::string value;
            switch (random() % (pass == 0 ? 4 : 6)) {
            case 0: value = Number(static_cast<int>(random() % 200) - 100); break;
            case 1: value = Int(70000 + static_cast<int>(random() % 1000)); break;
            case 2: value = Real("1.75"); break;
            case 4: value = Text(random() % 2 == 0 ? "p" : "qq"); break;
            case 5: value = Scoped(kScoped[random() % 6]); break;
            default: value = Local(kLocals[random() % 6]); break;
            }
            std::string name = random() % 3 == 0 ? "r" + std::to_string(round) + "_" + std::to_string(m)
                                                 : kPool[random() % 8];
            body += Member(value, name.c_str());
        }
        body += Call(members) + kShowO;
        ExpectSameEnd(("pass " + std::to_string(pass) + ", round " + std::to_string(round)).c_str(), body, false);
    }
  }
}

} // namespace
