#include "Files/Code/VMStackRelease.h"

#include <cstddef>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_With.h"

namespace {

// Bytes of a with-block state, read from its first word (the newest).
int32_t WithStateSize(const uint8_t* at) {
    int64_t first;
    std::memcpy(&first, at, sizeof first);
    return VMWith_StateBytes(first);
}

// What releasing a layout would do, to compare layouts.
struct Plan {
    bool fits = false;
    uint64_t signature = 1469598103934665603ull;
    int32_t releases = 0;
    uint8_t* carefulEnd = nullptr;  // end of the `careful` newest items
    bool kindsKnown = true;         // every value item holds a kind values have
};

// Walks the items from the newest at `top` toward `base`. With `release`,
// frees the owning items below `limit`; items starting below `carefulEnd`
// are freed only when they are values holding an array or object.
Plan Walk(uint8_t* top, uint8_t* base, uint8_t* limit, const VMShape& types, int32_t careful, uint8_t* carefulEnd,
          bool release) {
    Plan plan;
    plan.carefulEnd = top;
    bool limitMet = limit == top;
    uint8_t* at = top;
    for (int32_t i = types.count - 1; i >= 0; --i) {
        uint8_t type = types.types[i];
        if (at >= base) return plan;
        int32_t size = type == VMITEM_WITH ? (base - at >= 8 ? WithStateSize(at) : 0) : VMStackShape_ItemSize(type);
        if (size == 0 || base - at < size) return plan;
        bool owning = type == vm::TYPE_VARIABLE || type == vm::TYPE_STRING;
        if (type == vm::TYPE_VARIABLE) {
            uint32_t kind;
            std::memcpy(&kind, at + offsetof(RValue, kind), sizeof kind);
            kind &= KIND_MASK;
            if (kind > KIND_REF && kind != KIND_UNSET) plan.kindsKnown = false;
        }
        if (at + size <= limit && owning) {
            ++plan.releases;
            plan.signature = (plan.signature ^ ((static_cast<uint64_t>(at - top) << 8) | type)) * 1099511628211ull;
            if (release && type == vm::TYPE_STRING && at >= carefulEnd) {
                SharedString* s;
                std::memcpy(&s, at, sizeof s);
                if (s != nullptr) SharedString_Release(s);
                std::memset(at, 0, sizeof s);
            } else if (release && type == vm::TYPE_VARIABLE) {
                // Values on the stack are only 4-byte aligned: freed in a copy.
                RValue v;
                std::memcpy(&v, at, sizeof v);
                uint32_t kind = RValue_Kind(&v);
                if (at >= carefulEnd || kind == KIND_ARRAY || kind == KIND_OBJECT) {
                    RValue_Free(&v);
                    std::memcpy(at, &v, sizeof v);
                }
            }
        }
        at += size;
        if (types.count - i == careful) plan.carefulEnd = at;
        if (at == limit) limitMet = true;
    }
    plan.fits = at == base && limitMet;
    return plan;
}

// The with-block states beneath an instruction whose stack top is not known
// that are tried at most (their sizes are read back from the stack).
constexpr int32_t kMostWithStatesTried = 32;
static_assert(kMostWithStatesTried * (VMWITH_ARRAY_BYTES - VMWITH_ENDED_BYTES) < VM_STACK_RESERVE,
              "the tops tried lie inside the stack's reserve");

// Handlers that read their operands as values and may, on the way to an
// error, let go of a string operand without taking it off the stack.
bool LeavesStaleStrings(uint32_t word) {
    uint8_t slot = vm::SlotOf(word);
    return slot == vm::SLOT_CONV || (slot >= vm::SLOT_MUL && slot <= vm::SLOT_SHR);
}

} // namespace

bool VMStack_ReleaseItems(uint8_t* top, uint8_t* base, uint8_t* limit, const VMShape& types) {
    if (!Walk(top, base, limit, types, 0, top, false).fits) return false;
    Walk(top, base, limit, types, 0, top, true);
    return true;
}

namespace {

// Layout j of an instruction: -1 its result after its operands (it
// completed), else its operands with the last j of them taken off.
bool Layout(const VMShapeStep& step, int32_t j, VMShape* out) {
    if (j < 0) return out->AssignPrefix(step.after, step.after.count);
    return out->AssignPrefix(step.before, step.before.count - j);
}

} // namespace

bool VMStack_ReleaseAtThrow(const VMShapeStep& step, uint32_t word, uint8_t* top, uint8_t* base, uint8_t* limit) {
    bool careful = LeavesStaleStrings(word);
    if (top == nullptr) {
        // A native exception left the handler: its operands are where they
        // were, and the stack top is where they begin. A with-block's state
        // is told its size by its newest word, which lies at its top: each
        // top its sizes allow is tried, and the layout is released only when
        // one alone fits with a value's kind in every value item (a top too
        // deep often fits, reading the words of the items above as states).
        int64_t bytes = 0;
        int32_t withStates = 0;
        for (int32_t i = 0; i < step.before.count; ++i) {
            if (step.before.types[i] == VMITEM_WITH) {
                ++withStates;
                continue;
            }
            int32_t size = VMStackShape_ItemSize(step.before.types[i]);
            if (size == 0) return false;
            bytes += size;
        }
        // Each top tried lies at most 16 bytes a state below the real one,
        // inside the reserve every running stack keeps below its top.
        if (withStates > kMostWithStatesTried) return false;
        uint8_t* fitting = nullptr;
        Plan fittingPlan;
        const int64_t stride = VMWITH_PAIR_BYTES - VMWITH_ENDED_BYTES;
        for (int64_t with = withStates * int64_t{VMWITH_ENDED_BYTES}; with <= withStates * int64_t{VMWITH_ARRAY_BYTES};
             with += stride) {
            uint8_t* candidate = base - bytes - with;
            Plan plan = Walk(candidate, base, limit, step.before, careful ? step.pops : 0, candidate, false);
            if (!plan.fits || (withStates > 0 && !plan.kindsKnown)) continue;
            if (fitting != nullptr) return false;
            fitting = candidate;
            fittingPlan = plan;
        }
        if (fitting == nullptr) return false;
        Walk(fitting, base, limit, step.before, 0, fittingPlan.carefulEnd, true);
        return true;
    }
    VMShape layout;
    int32_t chosen = -2;
    Plan chosenPlan;
    for (int32_t j = -1; j <= step.pops; ++j) {
        if (!Layout(step, j, &layout)) return false;
        int32_t carefulCount = careful && j >= 0 ? step.pops - j : 0;
        Plan plan = Walk(top, base, limit, layout, carefulCount, top, false);
        if (!plan.fits) continue;
        if (chosen == -2) {
            chosen = j;
            chosenPlan = plan;
            continue;
        }
        // Layouts that fit alike release the same items; the more careful
        // reading of them wins.
        if (plan.signature != chosenPlan.signature || plan.releases != chosenPlan.releases) return false;
        if (plan.carefulEnd > chosenPlan.carefulEnd) chosenPlan.carefulEnd = plan.carefulEnd;
    }
    if (chosen == -2 || !Layout(step, chosen, &layout)) return false;
    Walk(top, base, limit, layout, 0, chosenPlan.carefulEnd, true);
    return true;
}
