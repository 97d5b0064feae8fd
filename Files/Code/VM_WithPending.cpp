/*
 * Runs a with-block by changing self and other in the frame while the values to restore wait on
 * the VM stack, which grows downward. DoPushEnv resolves its operand to one target and enters the
 * body, or to none, and then pushes the ended state and jumps. DoPopEnv reads the newest word to
 * learn what remains: another instance jumps back by the branch offset, otherwise the saved pair
 * is restored and the state dropped.
 */
#include "Files/Code/VM_WithPending.h"

#include <cstring>

#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_StackItems.h"
#include "Platform/MemoryManager.h"

namespace {

// Pushes the ended with-state: a 0 word over the saved other and self.
uint8_t* PushEnded(uint8_t* sp, CInstance* savedSelf, CInstance* savedOther) {
    uint8_t* top = sp - 24;
    VM_Store<uint64_t>(top, 0);
    VM_Store<CInstance*>(top + 8, savedOther);
    VM_Store<CInstance*>(top + 16, savedSelf);
    return top;
}

// The offset counts 4-byte words from the word before pos: with pos 104 and offset 3 the target is
// 104 + 12 - 4 = 112.
uint8_t* Branch(uint32_t word, uint8_t* sp, VMExecFrame* frame, const char* name) {
    VM_JumpTo(frame, static_cast<int64_t>(frame->pos) + 4ll * vm::BranchOffsetOf(word) - 4, name);
    return sp;
}

// One iteration with `self` (the old self becoming other).
uint8_t* Single(uint8_t* sp, VMExecFrame* frame, CInstance* self) {
    // The old pair is saved before either field changes, and other takes self before self is
    // replaced; reversed, other would become the new target.
    uint8_t* top = PushEnded(sp, frame->self, frame->other);
    frame->other = frame->self;
    frame->self = self;
    return top;
}

uint8_t* Nothing(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    return Branch(word, PushEnded(sp, frame->self, frame->other), frame, "DoPushEnv");
}

} // namespace

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint32_t*, VMExecFrame* frame) {
    if ((word & vm::WORD_DIRECT_ENV) != 0) {
        if (!VM_HasItems(frame, sp, 16)) {
            VM_StackUnderflow(frame, "DoPushEnv");
            return sp;
        }
        RValue* value = VM_Value(sp);
        // A null object is an error on this direct path, while the stack-top path below treats it
        // as an empty block.
        if ((value->kind & KIND_MASK) != KIND_OBJECT || value->obj == nullptr) {
            VM_Error(frame, "FOo");
            return sp;
        }
        auto* target = reinterpret_cast<CInstance*>(value->obj);
        return Single(sp + 16, frame, target);
    }
    if (!VM_HasItems(frame, sp, 4)) {
        VM_StackUnderflow(frame, "DoPushEnv");
        return sp;
    }
    int32_t scope = VM_Load<int32_t>(sp);
    sp += 4;
    if (scope == vm::SCOPE_STACKTOP) {
        if (!VM_HasItems(frame, sp, 16)) {
            VM_StackUnderflow(frame, "DoPushEnv");
            return sp;
        }
        // Copied out first, because the with-state pushed afterwards overwrites these 16 bytes.
        RValue value;
        std::memcpy(&value, sp, sizeof value);
        sp += 16;
        uint32_t kind = value.kind & KIND_MASK;
        if (kind == KIND_OBJECT) {
            if (value.obj == nullptr) return Nothing(word, sp, frame);
            return Single(sp, frame, reinterpret_cast<CInstance*>(value.obj));
        }
        if (kind == KIND_UNDEFINED) return Nothing(word, sp, frame);
        scope = RValue_ToInt32(&value);
        RValue_Free(&value);
    }
    switch (scope) {
    case vm::SCOPE_SELF:
    case vm::SCOPE_BUILTIN: return Single(sp, frame, frame->self);
    // With self A and other B the body runs with self B and other A.
    case vm::SCOPE_OTHER: return Single(sp, frame, frame->other);
    case vm::SCOPE_GLOBAL: VM_Error(frame, "Cannot use global in with statement"); return sp;
    case vm::SCOPE_LOCAL: VM_Error(frame, "Cannot use local in with statement"); return sp;
    default:
        // No instance exists yet: objects, ids and "all" name none.
        return Nothing(word, sp, frame);
    }
}

uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint32_t*, VMExecFrame* frame) {
    bool breakOut = ((word >> 16) & 0xFFu) == 0xF0u;
    if (!VM_HasItems(frame, sp, 8)) {
        VM_StackUnderflow(frame, "DoPopEnv");
        return sp;
    }
    int64_t top = VM_Load<int64_t>(sp);
    // 3, 5 or 4 words make 24, 40 or 32 bytes, checked before anything beneath the newest word is
    // read.
    int32_t words = top == 0 ? 3 : top == -1 ? 5 : 4;
    if (!VM_HasItems(frame, sp, 8 * words)) {
        VM_StackUnderflow(frame, "DoPopEnv");
        return sp;
    }
    uint8_t* base = sp + 8 * (words - 3);  // the 0 word (pair) or cursor (array) lies above it
    if (top == -1) {
        auto* cursor = VM_Load<CInstance**>(sp + 8);
        auto* start = VM_Load<CInstance**>(sp + 16);
        // The cursor walks down to start, so later entries run first, and a null entry ends the
        // block instead of being skipped.
        if (!breakOut && cursor > start) {
            --cursor;
            if (*cursor != nullptr) {
                VM_Store<CInstance**>(sp + 8, cursor);
                frame->self = *cursor;
                return Branch(word, sp, frame, "DoPopEnv");
            }
        }
        MemoryManager::Free(start);
        base = sp + 24;
        frame->other = VM_Load<CInstance*>(base);
        frame->self = VM_Load<CInstance*>(base + 8);
        return base + 16;
    }
    if (top != 0 && !breakOut) {
        // Dropping one word uncovers the 0 beneath, so the next DoPopEnv ends the block.
        frame->self = reinterpret_cast<CInstance*>(top);
        return Branch(word, sp + 8, frame, "DoPopEnv");
    }
    frame->other = VM_Load<CInstance*>(base + 8);
    frame->self = VM_Load<CInstance*>(base + 16);
    return base + 24;
}
