// "call" of script_execute from code: a script named by a number or a
// script reference runs as a call of the running frame, behind a marker,
// instead of through a native entry of its own. Everything a script can see
// stays as the native entry has it: the marker counts as a level of native
// nesting, shows its caller as a running entry, and a function that ends
// without `ret` gives undefined. Every other call runs the built-in itself.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_ScriptExecuteSite.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Option/Options.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"

namespace {

BuiltinByName g_scriptExecute("script_execute");

// The function id a script_execute's argument 0 names, when reading it
// reports nothing (a number, or a reference to a script); -1 otherwise.
int32_t QuietFunctionId(const uint8_t* at) {
    RValue value = VM_LoadValue(at);
    switch (RValue_Kind(&value)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64: return Arg_GetInt32(&value, 0);
    case KIND_REF: return RValue_RefKindOf(&value) == REFKIND_SCRIPT ? RValue_RefIndexOf(&value) : -1;
    default: return -1;
    }
}

// The script the call at `sp` may enter in the frame: an existing script
// with code to run and no statics (the native entry installs none), while
// no error is suppressed (a suppressed error stops the native entry's code
// alone), calls are not traced and the native entry would not be refused
// (the built-in itself reports that). Null otherwise.
CScript* DirectTarget(const uint8_t* sp, const VMExecFrame* frame) {
    if (SuppressErrors || g_ScriptCallTrace || VM_EntryWouldBeRefused(frame)) return nullptr;
    int32_t id = QuietFunctionId(sp);
    if (id < FUNCTION_ID_SCRIPT_BASE) return nullptr;
    // An id of the scripts' range is valid exactly when it names a script.
    CScript* script = Script_Get(id - FUNCTION_ID_SCRIPT_BASE);
    const CCode* code = script != nullptr ? script->code : nullptr;
    if (code == nullptr || code->codeBuffer == nullptr || code->codeBuffer->size == 0 ||
        (code->codeFlags & CODEFLAG_STATICS) != 0) {
        return nullptr;
    }
    return script;
}

// Whether a script_execute's argument 0 at `at` names the function `id`
// exactly as a number or a script reference; any other value (one that
// QuietFunctionId reads after a conversion, too) is left to it.
[[gnu::always_inline]] inline bool NamesFunction(const uint8_t* at, int32_t id) {
    RValue value = VM_LoadValue(at);
    // A number, as compiled code pushes a script's id, is tested first.
    if (__builtin_expect(RValue_Kind(&value) == KIND_NUMBER, 1)) return value.real == static_cast<double>(id);
    switch (RValue_Kind(&value)) {
    case KIND_INT32: return value.v32 == id;
    case KIND_REF: return RValue_RefKindOf(&value) == REFKIND_SCRIPT && RValue_RefIndexOf(&value) == id;
    default: return false;
    }
}

} // namespace

VMHandler VM_BuiltinCallHandler(int32_t id) {
    int32_t scriptExecute = g_scriptExecute.Id();
    return scriptExecute >= 0 && id == scriptExecute ? DoCallScriptExecute : DoCallBuiltin;
}

// A call whose site has not remembered its script, or that needs more than
// the remembered plain entry: the built-in's argument 0 is read and checked
// as a whole. A script that a plain entry runs is remembered by the site
// (VM_ScriptExecuteSite.h).
uint8_t* VM_CallScriptExecuteLookedUp(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    int32_t argc = vm::CallArgCountOf(op->word);
    int32_t scriptExecute = g_scriptExecute.Id();
    if (argc < 1 || scriptExecute < 0 || static_cast<int32_t>(op->extra[0]) != scriptExecute ||
        !VM_HasItems(frame, sp, vm::VALUE_SIZE * argc)) {
        return DoCallBuiltin(op, sp, frame);
    }
    CScript* script = DirectTarget(sp, frame);
    if (script == nullptr) return DoCallBuiltin(op, sp, frame);
    int32_t start = VM_PlainStart(script->code, argc - 1);
    if (start >= 0) {
        op->cache = VMInstructionCache{reinterpret_cast<uint64_t>(script->code),
                                       reinterpret_cast<RValue*>(VM_ScriptExecuteBitsOf(QuietFunctionId(sp))),
                                       VM_ScriptExecuteStamp()};
        op->target = start;
    }
    // Argument 0, a number or a reference, holds nothing.
    VM_FreeValue(sp);
    return VM_CallScriptByBuiltin(script, argc - 1, sp, frame);
}

// A call the common way does not enter: a site that remembers its script
// whose argument 0 names it otherwise than by the number compiled code
// pushes (an integer or a reference) runs as the common call does; any other
// call goes the general way.
uint8_t* VM_CallScriptExecuteAtSite(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    int32_t argc = vm::CallArgCountOf(op->word);
    if (op->cache.id == VM_ScriptExecuteStamp() && VM_HasItems(frame, sp, vm::VALUE_SIZE * argc) &&
        NamesFunction(sp, VM_ScriptExecuteRememberedId(op)) && VM_ScriptExecuteMayRunInFrame(frame)) {
        return VM_CallScriptByBuiltinPlain(op, sp, frame);
    }
    return VM_CallScriptExecuteLookedUp(op, sp, frame);
}
