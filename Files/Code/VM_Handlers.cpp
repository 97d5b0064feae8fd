/*
 * Picks the function that runs each instruction, trying special forms first and falling back on a
 * table indexed by slot. Calls and returns are settled in their own cases, while the other slots
 * may still get a fast form before the table is used. Two error handlers report through the frame,
 * stop the running code and leave the stack pointer unchanged.
 */
#include "Files/Code/VM_Handlers.h"

#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Arith.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_Compare.h"
#include "Files/Code/VM_FastHandlers.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Code/VM_StackOps.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Code/VM_With.h"

namespace {

uint8_t* DoTruncated(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    VM_Error(frame, "Execution Error - instruction %08x runs past the end of the code", word);
    VM_StopRunningCode(frame);
    return sp;
}

} // namespace

uint8_t* VM_RefusedCode(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    // Stopping leaves the frame at the end of the code, which is here again.
    if (frame->stopped) return VM_EndOfCode(op, sp, frame);
    int32_t at = frame->buffer->refusedAt;
    // The refused position is a byte offset and the code is indexed by 4-byte words, so offset 12
    // reads word 3.
    VM_Error(frame, "Execution Error - instruction %08x at %d takes an item of another type off the stack",
             VM_CodeWords(frame)[at / 4], at);
    VM_StopRunningCode(frame);
    return sp;
}

// Indexed by slot number, so the order must match the slot constants; slots 30 and 31 share a
// handler.
const VMHandler g_VMHandlerTable[32] = {
    DoPush,       DoPushLocal,   DoPushGlobal, DoPushBuiltin, DoPushImmediate, DoPop,    DoDup,     DoConv,
    DoMul,        DoDiv,         DoRem,        DoMod,         DoAdd,           DoSub,    DoAnd,     DoOr,
    DoXor,        DoNeg,         DoNot,        DoShl,         DoShr,           DoSet,    DoBranch,  DoBranchTrue,
    DoBranchFalse, DoCall,       DoPushEnv,    DoPopEnv,      DoRet,           DoExit,   DoPopNull, DoPopNull,
};

VMHandler VM_ChooseHandler(const uint32_t* instruction, bool truncated) {
    // Tested first because the cases below read instruction[1], which may lie past the end of a
    // truncated instruction.
    if (truncated) return DoTruncated;
    uint32_t word = *instruction;
    uint32_t slot = vm::SlotOf(word);
    bool extra = (word & vm::WORD_EXTRA_FLAG) != 0;
    switch (slot) {
    case vm::SLOT_POP:
        if (vm::IsPopLocalWord(word) && extra) {
            uint32_t form = instruction[1] & (vm::VARREF_NO_INDEX | vm::VARREF_SCOPE_IN_WORD | vm::VARREF_ACCESS);
            // The element store needs the scope bit set and both other bits clear; any other mix
            // takes the plain local store.
            return form == vm::VARREF_SCOPE_IN_WORD ? DoPopLocalElement : DoPopLocal;
        }
        break;
    case vm::SLOT_CALL:
        if (vm::Type1Of(word) == vm::TYPE_INT32 && extra) {
            int32_t id = static_cast<int32_t>(instruction[1]);
            if (id >= FUNCTION_ID_SCRIPT_BASE && id <= FUNCTION_ID_EXTENSION_BASE && id != FUNCTION_ID_INDIRECT_SCRIPT) {
                return DoCallScript;
            }
            // Negative ids and those outside both ranges fall through to DoCall.
            if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE) return VM_BuiltinCallHandler(id);
        }
        if (vm::Type1Of(word) == vm::TYPE_VARIABLE) return DoCallValue;
        return DoCall;
    case vm::SLOT_CONV:
        if (vm::IsConvInt32ToValueWord(word)) return DoConvIntToVar;
        break;
    case vm::SLOT_RET: return vm::TypeByteOf(word) == vm::TYPE_VARIABLE ? DoRetValuePrepared : DoRetPrepared;
    default: break;
    }
    if (VMHandler fast = VM_FastHandler(instruction)) return fast;
    return g_VMHandlerTable[slot];
}
