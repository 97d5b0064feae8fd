// Which instruction sequences preparation gives a fused handler: only the
// first instruction of a matched sequence changes handler (a later one may
// start a shorter sequence of its own, for a branch that lands there with
// the left operand on the stack; a plain local push, and an operation of
// two stack values left on the stack, get one only when they run what
// comes after them), and sequences
// whose declared types, operations or extent do not fit keep the handlers
// they have one by one. (What fused code computes is checked end to end by
// the VM case "fused".)
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Code/VMBuffer.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kPushLocal = 0xC105FFF9u;      // push.l.v local (reference word follows)
constexpr uint32_t kPopLocal = 0x4555FFF9u;       // pop.v.v local
constexpr uint32_t kPushArg = 0xC005FFF1u;        // push.v arg
constexpr uint32_t kPushMember = 0xC005FFF7u;     // push.v stacktop
constexpr uint32_t kPopMember = 0x4555FFF7u;      // pop.v.v stacktop
constexpr uint32_t kPushE1 = 0x840F0001u;         // push.i.e 1
constexpr uint32_t kPushI = 0xC0020000u;          // push.i (int32 word follows)
constexpr uint32_t kPushD = 0xC0000000u;          // push.d (two words follow)
constexpr uint32_t kAddIV = 0x0C520000u;          // add.i.v
constexpr uint32_t kAddVV = 0x0C550000u;          // add.v.v
constexpr uint32_t kMulDV = 0x08500000u;          // mul.d.v
constexpr uint32_t kModIV = 0x0B520000u;          // mod.i.v
constexpr uint32_t kSetIVLt = 0x15520100u;        // set.i.v lt
constexpr uint32_t kSetIVNone = 0x15520000u;      // set.i.v with no comparison kind
constexpr uint32_t kBt = 0xB77FFFF9u;             // bt back 7 words
constexpr uint32_t kRetV = 0x9C050000u;           // ret.v
constexpr uint32_t kRefX = 0xA00186A1u;           // whole variable 100001, scope in the word
constexpr uint32_t kRefY = 0xA00186A2u;

struct Case {
    const char* what;
    std::vector<uint32_t> words;
    std::vector<int> fused;  // instructions that start a fused sequence
};

TEST(FusedPrepare, OnlyTheFirstInstructionOfAMatchedSequenceChangesHandler) {
    const Case cases[] = {
        {"local + constant into a local", {kPushLocal, kRefX, kPushE1, kAddIV, kPopLocal, kRefY}, {0, 1}},
        {"local < int32 constant, branch", {kPushLocal, kRefX, kPushI, 30000000, kSetIVLt, kBt}, {0, 1}},
        {"a loop's step and test",
         {kPushLocal, kRefX, kPushE1, kAddIV, kPopLocal, kRefX, kPushLocal, kRefX, kPushI, 10, kSetIVLt, kBt},
         {0, 1, 4, 5}},
        {"argument + constant left on the stack", {kPushArg, 0xA00186A0u, kPushE1, kAddIV}, {0, 1}},
        {"local * double, then a stack add stored", {kPushLocal, kRefX, kPushLocal, kRefY, kPushD, 0, 0x3FE00000u, kMulDV,
                                                     kAddVV, kPopLocal, kRefX},
         {0, 1, 2, 4}},
        {"member + constant into a member",
         {kPushLocal, kRefX, kPushMember, kRefY, kPushE1, kAddIV, kPushLocal, kRefX, kPopMember, kRefY},
         {0, 2, 4}},
        {"member read alone", {kPushLocal, kRefX, kPushMember, kRefY}, {0}},
        {"member store alone", {kPushLocal, kRefX, kPopMember, kRefY}, {0}},
        {"declared types that are not what the pushes leave", {kPushLocal, kRefX, kPushE1, kAddVV}, {}},
        {"an operation that is not fused", {kPushLocal, kRefX, kPushE1, kModIV}, {}},
        {"a comparison without a kind", {kPushLocal, kRefX, kPushE1, kSetIVNone, kBt}, {}},
        {"a sequence cut by the end of the code", {kPushLocal, kRefX, kPushE1}, {}},
        {"both operands on the stack, result left there", {kAddVV}, {}},
        {"both operands on the stack, result left for the ret after it", {kAddVV, kRetV}, {0}},
        {"both operands on the stack, result left for the sequence after it",
         {kAddVV, kPushLocal, kRefX, kPushE1, kAddIV, kPopLocal, kRefY}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = c.words;
        auto* copy = static_cast<uint32_t*>(MemoryManager::Alloc(4 * words.size() + 4, __FILE__, __LINE__, true));
        std::memcpy(copy, words.data(), 4 * words.size());
        VMBuffer buffer(copy, static_cast<int32_t>(4 * words.size()), 0, 0, true);
        buffer.Prepare();
        for (int32_t i = 0; i < buffer.instructionCount; ++i) {
            const uint32_t* at = copy + buffer.positions[i] / 4;
            bool fused = buffer.ops[i].handler != VM_ChooseHandler(at, false);
            bool expected = false;
            for (int f : c.fused) expected = expected || f == i;
            EXPECT_EQ(fused, expected) << c.what << ", instruction " << i;
        }
    }
}

} // namespace
