// dup.v 0, push.v stacktop.f and call.v in one handler, and with the
// push.l.v of a local struct before them in another. The read of the
// member is the fast push's own (a plain struct's member where its id
// hashes to, or its prototype's, read as its bytes); every other case runs
// the first instruction alone, with its own handler, and leaves the rest to
// the loop, so that what the code does and reports stays that of the
// instructions run one by one.
#include "Files/Code/VM_MemberCall.h"

#include <cstring>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_CellKinds.h"
#include "Files/Code/VM_FastHandlers.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_Variables.h"

namespace {

// The joined handler's first instruction alone, as its unjoined handler
// runs it.
[[gnu::noinline]] uint8_t* RunFirstOfCallOnly(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    return frame->buffer->unfused[op - frame->ops](op, sp, frame);
}

// The member the fast push reads off `object` for the id of `push`'s
// reference, or null when the push needs its general handler.
[[gnu::always_inline]] inline const RValue* MemberReadAsBytes(const ZZObjectBase* object, const VMOp* push) {
    auto id = static_cast<int32_t>(push->extra[0] & vm::VARREF_ID_MASK);
    const RValue* cell = VM_HomeMemberCell(object, id);
    if (cell == nullptr) {
        const ZZObjectBase* proto = object->prototype;
        if (proto == nullptr || !VM_HomeLookupIsWhole(object)) return nullptr;
        cell = VM_HomeMemberCell(proto, id);
        if (cell == nullptr) return nullptr;
    }
    return VM_ReadsAsBytes(cell) ? cell : nullptr;
}

// The dup of a plain struct, with the room its copy takes, and the read of
// a member that goes as bytes put the method over the copy; the call.v
// then runs at once, as the loop would run it next (the stack keeps its
// reserve, so the loop's test before it would pass).
uint8_t* DoDupMemberCall(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect(!VM_HasItems(frame, sp, vm::VALUE_SIZE) ||
                             sp - frame->block < vm::VALUE_SIZE + VM_STACK_RESERVE,
                         0)) {
        return RunFirstOfCallOnly(op, sp, frame);
    }
    const RValue container = VM_LoadValue(sp);
    const ZZObjectBase* object = VM_PlainStruct(&container);
    if (__builtin_expect(object == nullptr, 0)) return RunFirstOfCallOnly(op, sp, frame);
    const RValue* member = MemberReadAsBytes(object, op + 1);
    if (__builtin_expect(member == nullptr, 0)) return RunFirstOfCallOnly(op, sp, frame);
    uint8_t* top = sp - vm::VALUE_SIZE;
    std::memcpy(top, member, sizeof(RValue));
    frame->pc = op + 3;
    return VM_CallValueOnObject(op + 2, top, frame);
}

// push.l.v of a local that holds a plain struct, then the joined dup,
// member read and call: the local's cell is the push's cached one (as the
// fast push reads it), and the struct, its copy and the method are written
// at once, over the room both pushes take. The loop's test before each of
// the four would pass: the stack keeps its reserve below the two items.
uint8_t* DoPushLocalDupMemberCall(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect((op->word & vm::WORD_EXTRA_FLAG) == 0 ||
                             sp - frame->block < 2 * vm::VALUE_SIZE + VM_STACK_RESERVE,
                         0)) {
        return RunFirstOfCallOnly(op, sp, frame);
    }
    const RValue* local = VM_CachedLocalCell(op, frame, static_cast<int32_t>(op->extra[0] & vm::VARREF_ID_MASK));
    if (__builtin_expect(local == nullptr, 0)) return RunFirstOfCallOnly(op, sp, frame);
    const ZZObjectBase* object = VM_PlainStruct(local);
    if (__builtin_expect(object == nullptr, 0)) return RunFirstOfCallOnly(op, sp, frame);
    const RValue* member = MemberReadAsBytes(object, op + 2);
    if (__builtin_expect(member == nullptr, 0)) return RunFirstOfCallOnly(op, sp, frame);
    uint8_t* top = sp - 2 * vm::VALUE_SIZE;
    std::memcpy(top + vm::VALUE_SIZE, local, sizeof(RValue));
    std::memcpy(top, member, sizeof(RValue));
    frame->pc = op + 4;
    return VM_CallValueOnObject(op + 3, top, frame);
}

// push.l.v of the callee, then call.v: a method value kept in a local (its
// kind word the object kind alone, which the fast push copies as its bytes)
// goes onto the stack and is called at once, as the loop would run the call
// next, without a second test of its kind. Any other local runs the push
// alone. (Reading the callee from the local's cell instead of its copy saved
// a store but cost time: the call's reads then waited on the cell.)
uint8_t* DoPushLocalCallValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect((op->word & vm::WORD_EXTRA_FLAG) == 0 || sp - frame->block < vm::VALUE_SIZE + VM_STACK_RESERVE,
                         0)) {
        return RunFirstOfCallOnly(op, sp, frame);
    }
    const RValue* local = VM_CachedLocalCell(op, frame, static_cast<int32_t>(op->extra[0] & vm::VARREF_ID_MASK));
    if (__builtin_expect(local == nullptr || local->kind != KIND_OBJECT || !IsMethodObject(local->obj), 0)) {
        return RunFirstOfCallOnly(op, sp, frame);
    }
    uint8_t* top = sp - vm::VALUE_SIZE;
    std::memcpy(top, local, sizeof(RValue));
    frame->pc = op + 2;
    return VM_CallMethodValue(op + 1, top, frame);
}

// Whether the instruction's word is a call.v (the callee a value on the
// stack).
bool IsValueCall(const VMOp& op) { return op.handler == DoCallValue; }

} // namespace

void VM_JoinMemberCalls(VMOp* ops, int32_t count) {
    for (int32_t number = 0; number + 2 < count; ++number) {
        if (VM_IsFastDupOne(ops[number].handler) && VM_IsFastPushMember(ops[number + 1].handler) &&
            IsValueCall(ops[number + 2])) {
            ops[number].handler = DoDupMemberCall;
            if (number > 0 && ops[number - 1].handler == DoPushLocal) ops[number - 1].handler = DoPushLocalDupMemberCall;
        }
    }
    for (int32_t number = 0; number + 1 < count; ++number) {
        if (ops[number].handler == DoPushLocal && IsValueCall(ops[number + 1])) ops[number].handler = DoPushLocalCallValue;
    }
}
