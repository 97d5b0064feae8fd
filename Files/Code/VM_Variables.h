#pragma once
// Handlers of the instructions that move values between the VM stack and
// variables, and the pieces of a variable access they share.
#include <cstdint>

#include "Files/Code/VM.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"

struct RValue;
struct VMExecFrame;
struct VMOp;
class ZZObjectBase;

// Bad references (undefined containers) are ignored while set ("VMBadRefsIgnore").
extern bool IgnoreBadReferences;

// A decoded variable reference word.
struct VMVariableRef {
    int32_t id;
    bool access;   // bit 28: for-write access
    bool scopeInWord;
    bool plus;     // scope + 100000
    bool noIndex;
};

inline VMVariableRef VM_DecodeVariableRef(uint32_t ref) {
    return VMVariableRef{static_cast<int32_t>(ref & vm::VARREF_ID_MASK), (ref & vm::VARREF_ACCESS) != 0,
                         (ref & vm::VARREF_SCOPE_IN_WORD) != 0, (ref & vm::VARREF_SCOPE_PLUS) != 0,
                         (ref & vm::VARREF_NO_INDEX) != 0};
}

// The text of an array-style access key (the object model's text of the
// value): 0 converted, 1 not convertible, 2 a script exception is pending.
int VM_KeyText(const RValue* key, char* out, unsigned size);
// The instance or struct a number-like id names, or null.
ZZObjectBase* VM_InstanceById(VMExecFrame* frame, int32_t id);
// Argument number a -15 scope id names with an index (-1: no argument id).
int32_t VM_ArgumentNumber(int32_t id, int32_t arrayIndex, bool* wholeArgument);
// The statics object of the running code, made when missing; null without code.
ZZObjectBase* VM_RunningStatics(VMExecFrame* frame);
// The member a captured-slot id (-13) names at depth 1 and more, or null.
RValue* VM_CapturedSlot(VMExecFrame* frame, int32_t id);

// The cell of a local of the running function where its id hashes to in
// the activation's locals object, or null (no object, or the local lies
// elsewhere or is not made yet). Another activation of the same code (a
// recursion, or a call between two uses) leaves its own cell in an
// instruction's cache; the local is then mostly found here, as it was in
// that activation's object.
[[gnu::always_inline]] inline RValue* VM_LocalHomeCell(const VMExecFrame* frame, int32_t id) {
    const ZZObjectBase* locals = frame->locals;
    if (locals == nullptr) return nullptr;
    const ObjectMemberMap* map = locals->members;
    return map != nullptr ? map->HomeCell(ObjectMemberMap::HashOf(id)) : nullptr;
}

// The cell of a local that the cache of instruction `op` holds for this
// activation, or null. An instruction's cache is only ever filled for the
// local its own reference word names, so where the instruction is known to
// name a local the activation is the whole key. A hit is never null and
// names a cell of the activation's locals object, which exists, was made
// with slots (so it takes stores) and lives while the activation runs:
// nothing about the object needs testing after it.
[[gnu::always_inline]] inline RValue* VM_CachedCell(const VMOp* op, const VMExecFrame* frame) {
    const VMInstructionCache& cache = op->cache;
    if (cache.key != frame->localsSerial) return nullptr;
    RValue* cell = cache.cell;
    if (cell == nullptr) __builtin_unreachable();
    return cell;
}

// As VM_CachedCell, for an instruction whose cache may hold another id.
[[gnu::always_inline]] inline RValue* VM_CachedLocalCell(const VMOp* op, const VMExecFrame* frame, int32_t id) {
    return op->cache.id == id ? VM_CachedCell(op, frame) : nullptr;
}

// The member cell of a local variable of the running function (created
// when asked); null when there is none. The cell is kept in the cache of
// instruction `op` for as long as the function's activation lasts.
RValue* VM_LocalCellSlow(VMExecFrame* frame, int32_t id, bool create, VMInstructionCache* cache);
inline RValue* VM_LookUpLocalCell(VMOp* op, VMExecFrame* frame, int32_t id, bool create) {
    if (RValue* home = VM_LocalHomeCell(frame, id)) {
        op->cache = VMInstructionCache{frame->localsSerial, home, id};
        return home;
    }
    return VM_LocalCellSlow(frame, id, create, &op->cache);
}

// As VM_LookUpLocalCell for the running instruction, its cache read first.
inline RValue* VM_LocalCell(VMExecFrame* frame, int32_t id, bool create) {
    VMOp* op = VM_RunningOp(frame);
    if (RValue* cell = VM_CachedLocalCell(op, frame, id)) return cell;
    return VM_LookUpLocalCell(op, frame, id, create);
}

uint8_t* DoPush(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoPushLocal(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoPushGlobal(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoPushBuiltin(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoPushImmediate(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoPop(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoPopLocal(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// The store into one element of a local (index on the stack, scope in the
// word) of a plain value that needs nothing but moving in; anything else is
// DoPopLocal's.
uint8_t* DoPopLocalElement(VMOp* op, uint8_t* sp, VMExecFrame* frame);
