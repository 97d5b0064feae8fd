// A local read or written after another activation of the same code (a
// recursion) finds its cell where its id hashes to, and a plain store into
// a local and the unsetting of a returned locals object take short ways.
// Each program here is run in three shapes that differ only in how the
// value kept before a nested call is read back after it: by the local's own
// push (the fused handlers' cache and home entry), by the generic push, and
// from the argument it came from, which no locals object is involved in.
// Every shape must give the same result, the same error and the same call
// stack, the error caught by a try block of the outermost script.
#include <string>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "TryHook.h"
#include "VMTestEnv.h"

namespace {

using LocalCells = VMTest;

// walk(n, ...) keeps n and its argument count in locals, stores a string
// into a local twice (the second store releases the first), calls
// walk(n - 1, "extra") (one argument more than declared), and gives
// 1000 n + count + pad (0) + walk(n - 1) from the value kept before the call. At the
// bottom it calls BOTTOM: `leaf` gives 0, `fail` reads a variable never set.
// `names` only gives the names their ids in order: keep's id is pad's + 8,
// so that in walk's locals (a map of 8 entries) pad takes the entry keep's
// id hashes to, and keep and the locals after it lie elsewhere.
const std::string kTemplate = std::string(R"(
[script names]
    push.v self.pad
    push.v self.n1
    push.v self.n2
    push.v self.n3
    push.v self.n4
    push.v self.n5
    push.v self.n6
    push.v self.n7
    push.v self.keep
    exit.i

[script leaf]
    push.i.e 0
    conv.i.v
    ret.v

[script fail]
    push.v self.never
    ret.v

[script walk args=1 locals=4]
    push.i.e 0
    conv.i.v
    pop.v.v local.pad
    push.v arg.argument0
    pop.v.v local.keep
    push.v builtin.argument_count
    pop.v.v local.count
    push.s "first"
    conv.s.v
    pop.v.v local.tag
    push.s "second"
    conv.s.v
    pop.v.v local.tag
    push.v arg.argument0
    push.i.e 0
    set.i.v gt
    bf bottom
    push.s "extra"
    conv.s.v
    push.v arg.argument0
    push.i.e 1
    sub.i.v
    call.i walk 2
    READ
    push.i.e 1000
    mul.i.v
    add.v.v
    push.l.v local.count
    add.v.v
    push.l.v local.pad
    add.v.v
    ret.v
bottom:
    call.i BOTTOM 0
    ret.v

# Runs walk(DEPTH); an error inside is caught here (the catch code sits at
# byte 4, right after the first branch) and its exception given back.
[script start]
    b main
    pop.v.v global.caught
    call.i @@finish_catch@@ 0
    popz.v
    call.i @@try_unhook@@ 0
    popz.v
    push.v global.caught
    ret.v
main:
)") + kTryCatchAtFour + R"(    push.i.e DEPTH
    conv.i.v
    call.i walk 1
    call.i @@try_unhook@@ 0
    popz.v
    ret.v
)";

struct Outcome {
    double result = -1;
    std::string message;
    std::string stack;
};

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The text of every item of a script exception's call stack, one a line.
std::string StackOf(const ZZObjectBase* exception) {
    RValue* stack = const_cast<ZZObjectBase*>(exception)->FindMember("stacktrace");
    if (stack == nullptr || !RValue_IsArray(stack) || stack->arr == nullptr) return "";
    std::string text;
    for (int32_t i = 0; i < stack->arr->length; ++i) {
        const RValue& line = stack->arr->items[i];
        if (RValue_IsString(&line)) text += std::string(SharedString_Text(line.str)) + "\n";
    }
    return text;
}

} // namespace

TEST_F(LocalCells, EveryShapeGivesTheSameResultsAndErrors) {
    const char* const shapes[] = {"push.l.v local.keep", "push.v local.keep", "push.v arg.argument0"};
    const struct {
        int depth;
        const char* bottom;
    } cases[] = {
        {0, "leaf"},
        {3, "leaf"},
        {45, "leaf"},  // deeper than the spares a code unit keeps
        {1, "fail"},
        {6, "fail"},
        {45, "fail"},
    };
    for (const auto& c : cases) {
        Outcome first;
        for (const char* read : shapes) {
            SCOPED_TRACE(std::string(c.bottom) + " at depth " + std::to_string(c.depth) + ", " + read);
            std::string game = Replaced(Replaced(Replaced(kTemplate, "READ", read), "BOTTOM", c.bottom), "DEPTH",
                                        std::to_string(c.depth));
            ASSERT_TRUE(Load(game)) << output;
            ASSERT_EQ(Variable_FindSlotId("keep") - Variable_FindSlotId("pad"), 8);
            Outcome seen;
            // Twice: the second run takes the locals objects the first gave back.
            for (int run = 0; run < 2; ++run) {
                RValue result = Run("start");
                if (RValue_IsObject(&result)) {
                    RValue* text = result.obj->FindMember("message");
                    if (text != nullptr && RValue_IsString(text)) seen.message = SharedString_Text(text->str);
                    seen.stack = StackOf(result.obj);
                } else {
                    seen.result = RValue_IsNumber(&result) ? result.real : -2;
                }
                RValue_Free(&result);
            }
            if (std::string(c.bottom) == "leaf") {
                // Level k adds 1000 k and its argument count: 1 at the top, 2 below.
                double expected = 0;
                for (int k = 1; k <= c.depth; ++k) expected += 1000.0 * k + (k == c.depth ? 1 : 2);
                EXPECT_EQ(seen.result, expected);
                EXPECT_TRUE(seen.message.empty()) << seen.message;
            } else {
                EXPECT_NE(seen.message.find("not set before reading it"), std::string::npos) << seen.message;
                EXPECT_FALSE(seen.stack.empty());
            }
            if (read == shapes[0]) {
                first = seen;
                continue;
            }
            EXPECT_EQ(seen.result, first.result);
            EXPECT_EQ(seen.message, first.message);
            EXPECT_EQ(seen.stack, first.stack);
        }
    }
}

// The locals objects a recursion gives back are reused, whatever they held:
// no object is made or kept once the first run has made them.
TEST_F(LocalCells, RepeatedRecursionsKeepTheirObjects) {
    ASSERT_TRUE(Load(Replaced(Replaced(Replaced(kTemplate, "READ", "push.l.v local.keep"), "BOTTOM", "leaf"), "DEPTH", "20")))
        << output;
    RValue warm = Run("start");
    RValue_Free(&warm);
    int32_t live = GC_LiveObjectCount();
    for (int round = 0; round < 3; ++round) {
        RValue result = Run("start");
        EXPECT_EQ(result.real, 210000.0 + 39.0);
        RValue_Free(&result);
    }
    EXPECT_EQ(GC_LiveObjectCount(), live);
}
