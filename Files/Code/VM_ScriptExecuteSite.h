#pragma once
// What a call site of script_execute remembers of the script it ran last,
// and the common call's test of it. The site keeps the script's code unit
// (its cache's key), the bits of argument 0 as compiled code pushes the
// script's id (a number; in the cache's cell, which holds no cell of its own
// here), the stamp it holds under and the instruction a plain entry starts
// the unit at (`target`).
#include <bit>
#include <cstdint>

#include "Files/Code/Builtin.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_StackItems.h"

// What a site remembers its script under: a count that changes whenever a
// code unit is freed (only then can the script of an id become another code
// unit at the same address) or the built-in table is made again (only then
// can the op's built-in id, script_execute's when the handler was chosen by
// it, name another built-in). Both counts only grow, so their sum stays
// unchanged exactly while both do; a site's cache as preparation left it
// (zeroed) names no sum, the least being 2.
[[gnu::always_inline]] inline int64_t VM_ScriptExecuteStamp() {
    return static_cast<int64_t>(g_VMCodeUnitsFreed + g_BuiltinTableSerial);
}

// The bits of a number that names the function `id`.
inline uint64_t VM_ScriptExecuteBitsOf(int32_t id) { return std::bit_cast<uint64_t>(static_cast<double>(id)); }
inline uint64_t VM_ScriptExecuteRememberedBits(const VMOp* op) { return reinterpret_cast<uint64_t>(op->cache.cell); }
// The function id the site remembers (a script's: at least
// FUNCTION_ID_SCRIPT_BASE, well inside a double's exact integers).
inline int32_t VM_ScriptExecuteRememberedId(const VMOp* op) {
    return static_cast<int32_t>(std::bit_cast<double>(VM_ScriptExecuteRememberedBits(op)));
}

// Whether the script the site remembered may still run in the frame, once
// argument 0 is known to name it: no error is suppressed (a suppressed
// error stops the native entry's code alone) and the native entry would
// not be refused (the built-in itself reports that). Calls watched, and a
// diverted stack limit, fail the plain entry's own test of room, which then
// takes the general way.
[[gnu::always_inline]] inline bool VM_ScriptExecuteMayRunInFrame(const VMExecFrame* frame) {
    return !SuppressErrors && !VM_EntryWouldBeRefusedInPlace(frame);
}

// Whether the items of the call `call` lie on the stack at `sp`, above the
// frame's marker. A site remembers only a call with argument 0, whose count
// is the op's: at most 65,535, its bytes worked out unsigned, with no
// widening of a sign.
[[gnu::always_inline]] inline bool VM_ScriptExecuteItemsOnStack(const VMOp* call, const uint8_t* sp,
                                                                const VMExecFrame* frame) {
    auto argc = static_cast<uint32_t>(vm::CallArgCountOf(call->word));
    return sp + argc * uint32_t{vm::VALUE_SIZE} <= reinterpret_cast<const uint8_t*>(frame->marker);
}

// Whether the site's memory holds and the call's items lie on the stack.
[[gnu::always_inline]] inline bool VM_ScriptExecuteSiteHolds(const VMOp* op, const uint8_t* sp,
                                                             const VMExecFrame* frame) {
    return op->cache.id == VM_ScriptExecuteStamp() && VM_ScriptExecuteItemsOnStack(op, sp, frame);
}

// The common call's test: the site's memory holds, the call's items lie on
// the stack, argument 0 is the number naming the remembered script (one
// compare of its bits) and the script may run in the frame.
[[gnu::always_inline]] inline bool VM_ScriptExecuteRunsRemembered(const VMOp* op, const uint8_t* sp,
                                                                  const VMExecFrame* frame) {
    if (!VM_ScriptExecuteSiteHolds(op, sp, frame)) return false;
    RValue first = VM_LoadValue(sp);
    return RValue_Kind(&first) == KIND_NUMBER &&
           std::bit_cast<uint64_t>(first.real) == VM_ScriptExecuteRememberedBits(op) &&
           VM_ScriptExecuteMayRunInFrame(frame);
}

// Whether the call site `call` remembers the script of the number with the
// bits `bits`.
[[gnu::always_inline]] inline bool VM_ScriptExecuteRemembers(const VMOp* call, uint64_t bits) {
    return call->cache.id == VM_ScriptExecuteStamp() && bits == VM_ScriptExecuteRememberedBits(call);
}

// The common call's test for a call whose argument 0 is the constant its
// push (`push`, joined with the call) gives: the push keeps a copy of the
// call site's memory of the constant's script, taken while the call's
// memory named it, so that no compare of the number is left. The call's
// memory may name another script since (a branch landing on the call with
// another id); the copy stays the constant's while the stamp holds.
[[gnu::always_inline]] inline bool VM_ScriptExecuteRunsRememberedConstant(const VMOp* push, const VMOp* call,
                                                                          const uint8_t* sp, const VMExecFrame* frame) {
    return push->cache.id == VM_ScriptExecuteStamp() && VM_ScriptExecuteItemsOnStack(call, sp, frame) &&
           VM_ScriptExecuteMayRunInFrame(frame);
}
