#pragma once
// Handlers of "call" and the entry of a script from bytecode.
#include <cstdint>

#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMHotGlobals.h"

struct RValue;
struct VMExecFrame;
class CScript;
class ZZObjectBase;
class CInstance;
class CCode;

// Enters a script from the VM: writes a frame marker next to argument 0 and
// switches the frame to the callee, run with `self`; the new stack top.
// `sp` is returned unchanged when the script does not exist. `args` need not
// be aligned (they are moved down onto the values' alignment); `pad` bytes
// lie already between them and the caller's items, for the result to skip.
uint8_t* VM_CallScriptDirect(CScript* script, int32_t argc, uint8_t* args, uint8_t* sp, VMExecFrame* frame,
                             CInstance* self, ZZObjectBase* locals, int32_t pad);

// Enters a script for a built-in that runs it (script_execute) in the
// caller's frame: its `argc` arguments lie above argument 0 at `sp`, and its
// result takes the place of them all. The marker counts as a level of native
// nesting; the new stack top, or `sp` when nothing was entered.
uint8_t* VM_CallScriptByBuiltin(CScript* script, int32_t argc, uint8_t* sp, VMExecFrame* frame);

// The instruction a plain entry of `code` with `argc` arguments starts at,
// whatever the stack holds (enough arguments, no statics, prepared code);
// -1 when the call needs more than a plain entry.
int32_t VM_PlainStart(CCode* code, int32_t argc);
// As VM_CallScriptByBuiltin for the call of script_execute at `op`, whose
// site remembers the script's code unit (the cache's key) and where a plain
// entry starts it (`target`), and whose argument 0 was found to name that
// script while it may run in the frame: entered calling nothing when the
// stack has the room and the unit's locals can be taken in place; every
// other call takes VM_CallScriptExecuteLookedUp.
uint8_t* VM_CallScriptByBuiltinPlain(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// script_execute's call at `op` by the general way: argument 0 is read and
// checked as a whole, and a script a plain entry runs is remembered by the
// site.
uint8_t* VM_CallScriptExecuteLookedUp(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// script_execute's call at `op` that its common way does not enter: one
// whose argument 0 names the remembered script otherwise than by a number
// takes the plain entry, every other the general way.
uint8_t* VM_CallScriptExecuteAtSite(VMOp* op, uint8_t* sp, VMExecFrame* frame);

// g_VMCodeUnitsFreed (Files/Code/VMHotGlobals.h) counts the code units
// freed, which a call site's memory of its script's unit is checked against.

uint8_t* DoCall(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// The direct forms chosen when the code is prepared.
uint8_t* DoCallBuiltin(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoCallScript(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoCallValue(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// DoCallValue for a call whose self value is known to be an object, which
// holds nothing to release (the struct a joined member call pushed): the
// same call, without the self value's test.
uint8_t* VM_CallValueOnObject(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// DoCallValue for a call whose callee is known to be a method value (the
// joined push of a local tested it): the same call, without the callee's test.
uint8_t* VM_CallMethodValue(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// A call of script_execute, which runs a script it can in the caller's frame.
uint8_t* DoCallScriptExecute(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// The direct form of a call of the built-in `id`.
VMHandler VM_BuiltinCallHandler(int32_t id);

// Whether a fused sequence may run this handler itself, as the last step of
// its chain: the calls, the return and the jump need nothing of what the loop
// does between instructions (a script call makes its own room on the stack, a
// built-in's stays within the reserve; the jump pushes nothing and tests the
// stack before it goes on).
bool VM_RunsAtChainEnd(VMHandler handler);
