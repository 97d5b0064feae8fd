// A string join or repetition, or an array's growth, whose memory cannot be
// had stops with the memory manager's failure message instead of going on
// with an empty string or a misleading index error; the variable keeps what
// it held. The largest block is lowered to 4 MiB (the VM's stack pages take
// one) so that the failure comes in a few megabytes.
#include "CaughtCase.h"
#include "Files/Code/RValueArray.h"
#include "VMTestEnv.h"
#include "Files/Code/ZZQXNException.h"
#include "Platform/MemoryManager.h"
#include "tests/support/LoweredBlockLimit.h"

namespace {

using AllocationFailure = VMTest;

constexpr uint64_t kBlockLimit = 4 << 20;

// local.t becomes a text of count times the character a.
std::string RepeatedA(int count) {
    return "    push.i " + std::to_string(count) + "\n    push.s \"a\"\n    mul.s.i\n    pop.v.s local.t\n";
}

const char* const kThreeInS =
    "    push.i.e 30\n    conv.i.v\n    push.i.e 20\n    conv.i.v\n    push.i.e 10\n    conv.i.v\n"
    "    call.i @@NewQXNArray@@ 3\n    pop.v.v local.s\n";

TEST_F(AllocationFailure, AResultWhoseMemoryIsNotThereStopsWithTheManagersMessage) {
    struct {
        const char* what;
        std::string body;  // leaves what it made in local.s
        const char* caught;
        size_t afterLength;  // of the text local.s holds at the end
    } const cases[] = {
        // 2 x 2097151 bytes and the zero: one byte less than the largest block.
        {"a join that fits", RepeatedA(2097151) + "    push.l.v local.t\n    push.l.v local.t\n    add.v.v\n    pop.v.v local.s\n",
         "nothing caught", 4194302},
        {"a join of variables", RepeatedA(2097152) + "    push.l.v local.t\n    push.l.v local.t\n    add.v.v\n    pop.v.v local.s\n",
         "Memory allocation failed: Attempting to allocate 4194305 bytes\n", 6},
        {"a join of strings", RepeatedA(4194300) + "    push.l.v local.t\n    conv.v.s\n    push.s \"bcdef\"\n    add.s.s\n    pop.v.s local.s\n",
         "Memory allocation failed: Attempting to allocate 4194306 bytes\n", 6},
        {"a repetition", "    push.i 1500000\n    push.s \"abc\"\n    mul.s.i\n    pop.v.s local.s\n",
         "Memory allocation failed: Attempting to allocate 4500001 bytes\n", 6},
    };
    for (const auto& c : cases) {
        std::string body = std::string("    push.s \"before\"\n    conv.s.v\n    pop.v.v local.s\n") + c.body;
        ASSERT_TRUE(Load(CaseScript(body, "    push.l.v local.s\n"))) << c.what << output;
        {
            LoweredBlockLimit limit(kBlockLimit);
            Run("case");
        }
        EXPECT_EQ(GlobalText("caught"), c.caught) << c.what;
        EXPECT_EQ(GlobalText("after").size(), c.afterLength) << c.what;
    }
}

// An element stored far past the end needs storage for every element up to
// it: 300000 values of 16 bytes. The failure is what the catch gets, not the
// index error it leads to, and the array keeps its three elements.
TEST_F(AllocationFailure, AnArrayThatCannotGrowStopsWithTheManagersMessage) {
    const std::string body = std::string(kThreeInS) + "    push.i.e 5\n    conv.i.v\n    push.i 299999\n    pop.v.v local.s[]\n";
    ASSERT_TRUE(Load(CaseScript(body, "    push.l.v local.s\n"))) << output;
    {
        LoweredBlockLimit limit(kBlockLimit);
        Run("case");
    }
    EXPECT_EQ(GlobalText("caught"), "Memory allocation failed: Attempting to allocate 4800000 bytes\n");
    RValue* after = ZZObjectBase::FindOwnSlot(GlobalObject, Variable_FindSlotId("after"));
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(RValue_Kind(after), KIND_ARRAY);
    EXPECT_EQ(after->arr->length, 3);
}

// A built-in that answers a failed allocation with a result a script could
// take for an answer (here -1).
void AskForEightMegabytes(RValue& result, CInstance*, CInstance*, int, RValue*) {
    void* block = MemoryManager::Alloc(8 << 20, __FILE__, __LINE__, false);
    RValue_InitReal(&result, block ? 1 : -1);
    MemoryManager::Free(block);
}

// Outside a try block the memory manager cannot raise the failure where it
// happens (allocation never throws): the join, or the call of the built-in,
// raises it once the instruction can, so the code stops there, the message
// printed once, and nothing after it runs.
TEST_F(AllocationFailure, WithoutATryBlockTheFailureStopsTheCodeOnce) {
    builtins = {{"ask_for_eight_megabytes", AskForEightMegabytes}};
    struct {
        const char* what;
        std::string body;
        const char* message;
    } const cases[] = {
        {"a join", RepeatedA(2097152) + "    push.l.v local.t\n    push.l.v local.t\n    add.v.v\n",
         "Memory allocation failed: Attempting to allocate 4194305 bytes\n"},
        {"a built-in", "    call.i ask_for_eight_megabytes 0\n", "Memory allocation failed: Attempting to allocate 8388608 bytes\n"},
    };
    for (const auto& c : cases) {
        const std::string script = "[script plain locals=2]\n    push.s \"before\"\n    conv.s.v\n    pop.v.v global.after\n" +
                                   c.body + "    pop.v.v global.after\n    exit.i\n";
        ASSERT_TRUE(Load(script)) << c.what << output;
        std::string raised = "(nothing raised)";
        {
            LoweredBlockLimit limit(kBlockLimit);
            try {
                Run("plain");
            } catch (const ZZQXNException& e) {
                RValue* message = RValue_IsObject(&e.value) ? e.value.obj->FindMember("message") : nullptr;
                raised = message != nullptr && RValue_IsString(message) ? SharedString_Text(message->str) : "(no message)";
            }
        }
        EXPECT_EQ(raised, c.message) << c.what;
        EXPECT_EQ(GlobalText("after"), "before") << c.what;
        size_t printed = 0;
        for (size_t at = output.find(c.message); at != std::string::npos; at = output.find(c.message, at + 1)) ++printed;
        EXPECT_EQ(printed, 1u) << c.what << output;
        EXPECT_EQ(g_MemoryUnraisedFailure, 0u) << c.what;
    }
}

} // namespace
