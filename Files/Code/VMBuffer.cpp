#include "Files/Code/VMBuffer.h"

#include "Files/Code/VM.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VMDebugPatch.h"
#include "Files/Code/VMStackShape.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_FastHandlers.h"
#include "Files/Code/VM_Fused.h"
#include "Files/Code/VM_Handlers.h"
#include "Files/Code/VM_KeyMap.h"
#include "Files/Code/VM_MemberCall.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_StringValuePush.h"
#include "Files/Code/VM_StructLiteral.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

// The prepared form of one block of code words, shared by every buffer over
// those words and freed with the last of them.
struct PreparedCode {
    VMOp* ops;
    VMHandler* unfused;
    int32_t* offsetMap;
    int32_t* positions;
    uint8_t* computedScopes;
    int32_t instructionCount;
    int32_t refusedAt;
    int32_t size;
    int32_t users;
    // What its argument numbers were worked out against: the first id of
    // the arguments (ArgumentBase).
    uint32_t argumentBase;
    // Every prepared form alive, so that all can be numbered again.
    PreparedCode* previous;
    PreparedCode* next;
};

// Code words -> their prepared form.
VMKeyMap* s_prepared = nullptr;
// The first of the prepared forms alive.
PreparedCode* s_alive = nullptr;

VMKeyMap& PreparedMap() {
    if (s_prepared == nullptr) s_prepared = new VMKeyMap(64);
    return *s_prepared;
}

uint64_t KeyOf(const uint32_t* words) { return reinterpret_cast<uint64_t>(words); }

// Gives the first instruction of every fused sequence its fused handler.
// Going backwards, each sequence knows whether the one after it has a fused
// handler and how long a chain that one runs, so chains stay within the limit.
void FuseSequences(const uint32_t* words, int32_t wordCount, const int32_t* positions, VMOp* ops, int32_t count) {
    if (count <= 0) return;
    auto* sequences = static_cast<VMFusedSequence*>(
        MemoryManager::Alloc(sizeof(VMFusedSequence) * static_cast<uint64_t>(count), __FILE__, __LINE__, true));
    // Per instruction: the length of the chain its fused handler runs; -1
    // without one. The end of the code, after the last, ends a chain as a
    // return does: its handler leaves the call or ends the entry's loop.
    auto* chain = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * (static_cast<uint64_t>(count) + 1), __FILE__, __LINE__, false));
    if (sequences == nullptr || chain == nullptr) {
        MemoryManager::Free(sequences);
        MemoryManager::Free(chain);
        return;
    }
    for (int32_t number = 0; number < count; ++number) {
        int32_t word = positions[number] / 4;
        sequences[number] = VM_FusedMatch(words, wordCount, word);
    }
    chain[count] = 0;
    for (int32_t number = count - 1; number >= 0; --number) {
        chain[number] = VM_RunsAtChainEnd(ops[number].handler) ? 0 : -1;
        const VMFusedSequence& sequence = sequences[number];
        if (sequence.instructions == 0) continue;
        // A branch to no instruction of the code is left to its own handler,
        // which reports it: a fused branch lands on an instruction, untested.
        if (!VM_FusedLandsWithin(sequence, ops, number, count)) continue;
        int32_t next = number + sequence.instructions;
        bool chains = VM_FusedMayChain(sequence) && next <= count && chain[next] >= 0 &&
                      chain[next] + 1 < VM_FUSED_CHAIN_LIMIT;
        VMHandler handler = VM_FusedSelect(sequence, chains);
        if (handler == nullptr) continue;
        ops[number].handler = handler;
        chain[number] = chains ? chain[next] + 1 : 0;
    }
    MemoryManager::Free(sequences);
    MemoryManager::Free(chain);
}

// Where each b, bt and bf lands (the branch's own position plus 4 x its
// offset), as an instruction number. A b that lands on an instruction (not
// the end of the code, not between instructions) gets the jump that leaves
// out the tests of its target, and that instruction's op in its cache's key.
// Any branch that lands on an instruction or the end of the code keeps the
// op it lands on there, which the fused handlers ending in a bt or bf read
// too (the other handlers of b, bt and bf read only the number).
void FindBranchTargets(VMOp* ops, VMHandler* unfused, const int32_t* positions, const int32_t* offsetMap, int32_t size,
                       int32_t count) {
    for (int32_t number = 0; number < count; ++number) {
        VMOp& op = ops[number];
        uint8_t opcode = vm::OpcodeOf(op.word);
        if (opcode != vm::OP_B && opcode != vm::OP_BT && opcode != vm::OP_BF) continue;
        int64_t target = positions[number] + 4ll * vm::BranchOffsetOf(op.word);
        if (target == size) op.target = count;
        else if (target >= 0 && target < size) op.target = offsetMap[target >> 2];
        if (op.target >= 0) op.cache.key = reinterpret_cast<uint64_t>(&ops[op.target]);
        if (VM_IsFastJump(op.handler) && op.target >= 0 && op.target < count) {
            op.handler = unfused[number] = VM_FastJumpWithinCode();
        }
    }
}

// The id of argument0: the arguments' ids follow the instance built-ins and
// two ids more.
uint32_t ArgumentBase() { return static_cast<uint32_t>(g_BuiltinInstanceVariableCount + 2); }

// Whether the instruction (of `length` bytes) is a push.v of a whole
// argument, whose target holds the argument's number.
bool PushesArgument(const VMOp& op, uint32_t length) {
    uint32_t word = op.word;
    return length >= 8 && vm::OpcodeOf(word) == vm::OP_PUSH && vm::Type1Of(word) == vm::TYPE_VARIABLE &&
           vm::Low16Of(word) == vm::SCOPE_ARGUMENT;
}

// A push.v of a whole argument gets the argument's number (its id less
// ArgumentBase) as its target, worked out as the plain push works it out at
// run time, so that a fused handler reads it in one load. An id below the
// arguments wraps to a number no argument count reaches, as at run time.
void NumberArgument(VMOp* op, uint32_t length) {
    if (!PushesArgument(*op, length)) return;
    uint32_t id = op->extra[0] & vm::VARREF_ID_MASK;
    op->target = static_cast<int32_t>(id - ArgumentBase());
}

} // namespace

// Moves each number by the change of the base, without reading the code's
// words: a prepared form may outlive the words it was made from (the words
// of a game's image go with the image, and nothing here may read them then).
void VMBuffer_NumberArguments() {
    const uint32_t base = ArgumentBase();
    for (PreparedCode* prepared = s_alive; prepared != nullptr; prepared = prepared->next) {
        if (prepared->argumentBase == base) continue;
        const uint32_t moved = prepared->argumentBase - base;
        for (int32_t i = 0; i < prepared->instructionCount; ++i) {
            VMOp& op = prepared->ops[i];
            if (!PushesArgument(op, static_cast<uint32_t>(prepared->positions[i + 1] - prepared->positions[i]))) continue;
            op.target = static_cast<int32_t>(static_cast<uint32_t>(op.target) + moved);
        }
        prepared->argumentBase = base;
    }
}

VMBuffer::VMBuffer(uint32_t* codeWords, int32_t codeSize, int32_t locals, int32_t args, bool ownsWords)
    : localCount(locals), argField(args), m_ownsWords(ownsWords) {
    words = codeWords;
    size = codeSize;
}

VMBuffer::~VMBuffer() {
    ReleasePrepared();
    if (m_ownsWords) MemoryManager::Free(words);
}

int32_t VM_ExtraArgSize(int32_t type) { return vm::kExtraArgSize[type & 15]; }

void VMBuffer::Prepare() {
    if (ops != nullptr) return;
    void* found = nullptr;
    if (PreparedMap().Find(KeyOf(words), &found)) {
        auto* shared = static_cast<PreparedCode*>(found);
        // Only a block prepared over the same length can be shared.
        if (shared->size == size) {
            ++shared->users;
            m_prepared = shared;
            ops = shared->ops;
            unfused = shared->unfused;
            offsetMap = shared->offsetMap;
            positions = shared->positions;
            computedScopes = shared->computedScopes;
            instructionCount = shared->instructionCount;
            end = ops + instructionCount;
            refusedAt = shared->refusedAt;
            return;
        }
    }

    // Made from the code's own words, not from breakpoint words written
    // over them; the breakpoints are then given to the prepared form.
    const VMDebugWordsOut breakpointWordsOut;
    int32_t count = 0;
    for (int64_t pos = 0; pos < size; pos += vm::InstructionLength(words[pos / 4])) ++count;
    ops = static_cast<VMOp*>(
        MemoryManager::Alloc(sizeof(VMOp) * (static_cast<uint64_t>(count) + 1), "Files/Code/VMBuffer.cpp", 158, true));
    unfused = static_cast<VMHandler*>(
        MemoryManager::Alloc(sizeof(VMHandler) * (static_cast<uint64_t>(count) + 1), __FILE__, __LINE__, true));
    int32_t wordCount = size > 0 ? size / 4 : 0;
    offsetMap = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * (static_cast<uint64_t>(wordCount) + 1), "Files/Code/VMBuffer.cpp", 159, true));
    // The entry after the whole words stays 0 unless the code ends in a
    // partial word: a branch there must find the truncated instruction that
    // starts in it, or nothing, never instruction 0.
    for (int32_t i = 0; i < wordCount; ++i) offsetMap[i] = -1;
    if (size > 0 && size % 4 != 0) offsetMap[wordCount] = -1;
    positions = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * (static_cast<uint64_t>(count) + 1), __FILE__, __LINE__, true));
    instructionCount = count;
    end = ops + count;

    int32_t number = 0;
    for (int64_t pos = 0; pos < size; ++number) {
        const uint32_t* instruction = words + pos / 4;
        uint32_t length = vm::InstructionLength(*instruction);
        // A final instruction whose word or extra data runs past the code.
        bool truncated = pos + length > static_cast<int64_t>(wordCount) * 4;
        offsetMap[pos / 4] = number;
        positions[number] = static_cast<int32_t>(pos);
        unfused[number] = VM_ChooseHandler(instruction, truncated);
        ops[number] = VMOp{unfused[number], instruction + 1, *instruction, -1, {}};
        if (!truncated) NumberArgument(&ops[number], length);
        if (VM_PushesShortConstant(*instruction)) VMOp_KeepShortConstant(&ops[number], vm::Low16Of(*instruction));
        pos += length;
    }
    positions[count] = size > 0 ? size : 0;
    // Running past the last instruction runs this entry: the loop needs no
    // test of the instruction number.
    ops[count] = VMOp{VM_EndOfCode, words + wordCount, 0, -1, {}};
    FindBranchTargets(ops, unfused, positions, offsetMap, size, count);
    FuseSequences(words, wordCount, positions, ops, count);
    VM_JoinMemberCalls(ops, count);
    VM_JoinStructLiterals(ops, count);
    VM_JoinStringValuePushes(ops, count);
    // Typed items taken off as another type would be released or read as
    // what they are not; such code is checked once here, so no handler
    // needs to test the types it takes off. Refused code is entered at its
    // end, whose handler reports the fault: no instruction of it runs.
    computedScopes = static_cast<uint8_t*>(
        MemoryManager::Alloc(static_cast<uint64_t>(wordCount) + 1, __FILE__, __LINE__, true));
    refusedAt = VMStackShape_FindMismatch(words, size, computedScopes);
    if (computedScopes != nullptr && std::memchr(computedScopes, 1, static_cast<size_t>(wordCount)) == nullptr) {
        MemoryManager::Free(computedScopes);
        computedScopes = nullptr;
    }
    if (refusedAt >= 0) {
        for (int32_t i = 0; i < count; ++i) offsetMap[positions[i] / 4] = count;
        ops[count].handler = VM_RefusedCode;
    }
    VMDebugPatch_Prepared(this);

    auto* prepared = static_cast<PreparedCode*>(MemoryManager::Alloc(sizeof(PreparedCode), __FILE__, __LINE__, false));
    if (prepared == nullptr) return;
    *prepared = PreparedCode{ops, unfused, offsetMap, positions, computedScopes, instructionCount, refusedAt, size, 1, ArgumentBase(),
                             nullptr, s_alive};
    if (s_alive != nullptr) s_alive->previous = prepared;
    s_alive = prepared;
    m_prepared = prepared;
    if (found == nullptr) PreparedMap().Insert(KeyOf(words), prepared);
}

void VMBuffer::ReleasePrepared() {
    if (ops == nullptr) return;
    auto* prepared = static_cast<PreparedCode*>(m_prepared);
    if (prepared != nullptr && --prepared->users == 0) {
        VMDebugPatch_ForgetOps(prepared->ops, prepared->instructionCount + 1);
        void* found = nullptr;
        if (s_prepared != nullptr && s_prepared->Find(KeyOf(words), &found) && found == prepared) {
            s_prepared->Remove(KeyOf(words));
        }
        if (prepared->previous != nullptr) prepared->previous->next = prepared->next;
        else s_alive = prepared->next;
        if (prepared->next != nullptr) prepared->next->previous = prepared->previous;
        MemoryManager::Free(prepared->ops);
        MemoryManager::Free(prepared->unfused);
        MemoryManager::Free(prepared->offsetMap);
        MemoryManager::Free(prepared->positions);
        MemoryManager::Free(prepared->computedScopes);
        MemoryManager::Free(prepared);
    }
    ops = nullptr;
    end = nullptr;
    unfused = nullptr;
    offsetMap = nullptr;
    positions = nullptr;
    computedScopes = nullptr;
    refusedAt = -1;
    m_prepared = nullptr;
}

void VMBuffer_FreePreparedMap() {
    delete s_prepared;
    s_prepared = nullptr;
}
