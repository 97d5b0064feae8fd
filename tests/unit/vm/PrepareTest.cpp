// Code preparation: one handler per instruction, the offset map, sharing
// between buffers over the same words, and the handlers chosen for calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Platform/MemoryManager.h"
#include "tests/support/AssembleCode.h"

namespace {

// The first word of an assembled instruction.
uint32_t Word(const char* instruction) { return AssembleCode(instruction).words.at(0); }

// A buffer owning a copy of the words.
VMBuffer* MakeBuffer(const std::vector<uint32_t>& words, int32_t size = -1) {
    // The extra 4 bytes keep the request above zero when the list is empty.
    auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(4 * words.size() + 4, __FILE__, __LINE__, true));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!words.empty()) std::memcpy(copy, words.data(), 4 * words.size());
    // A negative size means all the words; a smaller explicit size makes the buffer end early,
    // even in the middle of an instruction.
    return new VMBuffer(copy, size < 0 ? static_cast<int32_t>(4 * words.size()) : size, 0, 0, true);
}

TEST(Prepare, AnEmptyBufferHasOnlyTheEndHandlerAndOneOffsetEntry) {
    VMBuffer* buffer = MakeBuffer({});
    buffer->Prepare();
    EXPECT_EQ(buffer->instructionCount, 0);
    EXPECT_EQ(buffer->ops[0].handler, VM_EndOfCode);
    EXPECT_EQ(buffer->offsetMap[0], 0);
    delete buffer;
}

TEST(Prepare, OffsetMapNumbersInstructionsAndMarksExtraData) {
    VMBuffer* buffer = MakeBuffer(AssembleCode(R"(
    pushref 1 2
    chkindex
    b *-1
    push.d 1)").words);
    buffer->Prepare();
    ASSERT_EQ(buffer->instructionCount, 4);
    // One entry per word: pushref fills words 0 and 1 (0, -1), chkindex and b take one word each
    // (1, 2), and push.d fills words 4 to 6 (3, -1, -1).
    const int32_t expected[] = {0, -1, 1, 2, 3, -1, -1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(buffer->offsetMap[i], expected[i]) << "word " << i;
    // The map has one entry past the last word, and it holds 0, not the instruction count; the
    // empty buffer's single entry is the same.
    EXPECT_EQ(buffer->offsetMap[7], 0);
    // Handlers are indexed by instruction, not by word, so the end handler sits at
    // instructionCount.
    EXPECT_EQ(buffer->ops[4].handler, VM_EndOfCode);
    delete buffer;
}

TEST(Prepare, BuffersOverTheSameWordsShareOnePreparedForm) {
    std::vector<uint32_t> words = AssembleCode("push.i.d 1\npopz.i").words;
    auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(8, __FILE__, __LINE__, true));
    std::memcpy(copy, words.data(), 8);
    auto* first = new VMBuffer(copy, 8, 0, 0, true);
    // Only the first buffer is told that it owns the words, so deleting both does not release them
    // twice.
    auto* second = new VMBuffer(copy, 8, 0, 0, false);
    first->Prepare();
    second->Prepare();
    EXPECT_EQ(first->ops, second->ops);
    EXPECT_EQ(first->offsetMap, second->offsetMap);
    // The form outlives the buffer that made it while another uses it.
    delete first;
    EXPECT_NE(second->ops[0].handler, nullptr);
    EXPECT_EQ(second->ops[2].handler, VM_EndOfCode);
    delete second;
}

TEST(Prepare, CallsGetTheirDirectHandlers) {
    struct Case {
        uint32_t id;
        VMHandler handler;
    };
    // The ids sit on both sides of each change, such as 99999 and 100000. DoCall appears at 499999
    // as well as above 500000, so the choice is not one simple cut.
    const Case cases[] = {
        {5, DoCallBuiltin},        {99999, DoCallBuiltin},   {100000, DoCallScript}, {100007, DoCallScript},
        {499999, DoCall},          {500000, DoCallScript},   {500001, DoCall},       {0xFFFFFFFFu, DoCall},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = AssembleCode("call.i " + std::to_string(c.id) + " 1").words;
        EXPECT_EQ(VM_ChooseHandler(words.data(), false), c.handler) << c.id;
    }
    EXPECT_EQ(VM_ChooseHandler(AssembleCode("call.v 0").words.data(), false), DoCallValue);
}

TEST(Prepare, AnInstructionRunningPastTheCodeGetsTheErrorHandler) {
    // push.d with only 4 of its 12 bytes inside the code.
    VMBuffer* buffer = MakeBuffer(AssembleCode("push.i.d 1\npush.d 0").words, 8);
    buffer->Prepare();
    // The cut instruction still counts: push.i.d fills bytes 0 to 3 and push.d starts at byte 4.
    ASSERT_EQ(buffer->instructionCount, 2);
    std::vector<uint32_t> whole = AssembleCode("push.d 0").words;
    EXPECT_NE(buffer->ops[1].handler, VM_ChooseHandler(whole.data(), false));
    // Both lookups read the same complete words, so only the flag accounts for the different
    // handler.
    EXPECT_EQ(buffer->ops[1].handler, VM_ChooseHandler(whole.data(), true));
    delete buffer;
}

TEST(Prepare, InstructionLengthFollowsTheExtraFlagAndTypeOne) {
    EXPECT_EQ(vm::InstructionLength(Word("pushref 1 2")), 8u);  // break with int32 data
    EXPECT_EQ(vm::InstructionLength(Word("chkindex")), 4u);     // break with type 15
    EXPECT_EQ(vm::InstructionLength(Word("push.d 0")), 12u);
    EXPECT_EQ(vm::InstructionLength(Word("pushv.v")), 4u);      // no extra data
    // The offset comes back signed, so a backward branch stays negative.
    EXPECT_EQ(vm::BranchOffsetOf(Word("b *-1")), -1);
    EXPECT_EQ(vm::BranchOffsetOf(Word("b *3")), 3);
}

} // namespace
