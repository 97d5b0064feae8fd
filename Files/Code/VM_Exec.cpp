// The entry into the VM, the dispatch loop, returning from script calls and
// the growth of the VM stack.
#include "Files/Code/VM.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VMDebugLoop.h"
#include "Files/Code/VMStackRelease.h"
#include "Files/Code/VMStackShape.h"
#include "Files/Code/VMTry.h"
#include "Files/Code/VM_With.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Code/ZeroRecord.h"
#include "Files/Debug/Debug.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_StackPool.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"
#include "Files/Option/Options.h"

VMExecFrame* g_VMCurrentFrame = nullptr;
VMNativeArguments g_VMNativeArgs;

uint64_t g_VMLocalsSerial = 0;

namespace {

uint8_t* BlockTop(const VMExecFrame* frame) { return frame->block + frame->blockSize; }

// Where a frame's loop leaves its plain way before an instruction: the
// reserve, or while a throw is on its way to a try block the block's top,
// so that the loop sees the throw after the instruction that raised it, and
// so too while the debugger steps or asks for a stop, so that the checking
// loop runs the instructions.
uint8_t* StackLimitOf(const VMExecFrame* frame) {
    return g_JSThrow.resume || Debug_LoopActive() ? BlockTop(frame) : frame->block + VM_STACK_RESERVE;
}


// Copies the value a `ret` left (of the word's type) into a 16-byte value.
void ReturnedValue(uint32_t type, const uint8_t* from, RValue* out) {
    switch (type) {
    case vm::TYPE_VARIABLE: std::memcpy(out, from, sizeof(RValue)); break;
    case vm::TYPE_DOUBLE: RValue_InitReal(out, VM_Load<double>(from)); break;
    case vm::TYPE_FLOAT: RValue_InitReal(out, VM_Load<float>(from)); break;
    case vm::TYPE_INT32: RValue_InitReal(out, VM_Load<int32_t>(from)); break;
    case vm::TYPE_INT64: RValue_InitInt64(out, VM_Load<int64_t>(from)); break;
    case vm::TYPE_BOOL: RValue_InitBool(out, VM_Load<int32_t>(from) != 0); break;
    case vm::TYPE_STRING:
        out->str = VM_Load<SharedString*>(from);
        out->flags = 0;
        out->kind = KIND_STRING;
        break;
    default: RValue_InitUndefined(out); break;
    }
}

// Moves `count` values bitwise: an entry's arguments into its block and
// back. A callback's few are copied in place; a call of memcpy for them
// costs more than the copy.
[[gnu::always_inline]] inline void CopyValues(RValue* to, const RValue* from, int32_t count) {
    switch (count) {
    case 3: to[2] = from[2]; [[fallthrough]];
    case 2: to[1] = from[1]; [[fallthrough]];
    case 1: to[0] = from[0]; [[fallthrough]];
    case 0: break;
    default: std::memcpy(to, from, sizeof(RValue) * static_cast<uint32_t>(count)); break;
    }
}

// Whether an ending entry leaves nothing for VMTry_FreeFrameRecords: no
// throw point and no with-block's array noted in any frame, and its code
// ended in its own function (the first marker) with no try block open.
[[gnu::always_inline]] inline bool EndsWithoutRecords(const VMExecFrame* frame) {
    const VMFrameMarker* marker = frame->marker;
    return g_VMThrowPointCount == 0 && g_VMWithRunningArrays == 0 && marker != nullptr &&
           marker->caller.marker == nullptr && marker->tryRecords == nullptr;
}

// Whether the running activation took the locals object it runs with (which
// it gives back), rather than running with none or with one it was handed.
[[gnu::always_inline]] inline bool TookLocals(const VMExecFrame* frame) {
    return frame->locals != nullptr && frame->localsSupplied != VM_LOCALS_SUPPLIED;
}

void FreeOwnedLocals(VMExecFrame* frame) {
    if (TookLocals(frame)) Locals_GiveBack(frame->code, frame->locals);
    frame->locals = nullptr;
}

// Before an instruction with the stack top below the frame's limit: a throw
// on its way to a try block is taken first (while one is, every running
// frame's limit is the block's top), then a step or stop the debugger asks
// for (the checking loop runs until it is done), then the stack grown when
// it is short.
[[gnu::noinline]] uint8_t* BeforeInstruction(VMExecFrame* frame, uint8_t* sp, bool* stop) {
    if (g_JSThrow.resume) {
        sp = VMTry_AfterInstruction(frame, sp, stop);
        if (*stop) return sp;
    }
    if (Debug_LoopActive()) {
        sp = VM_RunLoopDebug(frame, sp, stop);
        if (*stop) return sp;
    }
    frame->stackLimit = StackLimitOf(frame);
    if (sp >= frame->block + VM_STACK_RESERVE) return sp;
    uint8_t* grown = VM_GrowStack(sp, frame);
    if (grown != nullptr) return grown;
    // Refused, and the instruction has no room to run: the error's throw
    // resumes at its catch (or leaves the frame), or the code has stopped.
    if (g_JSThrow.resume) return VMTry_AfterInstruction(frame, sp, stop);
    VM_StopRunningCode(frame);
    *stop = true;
    return sp;
}

// Runs instructions until the code ends, or until a throw resumes in an
// outer frame (stop). One handler per instruction, taken from the op of
// the next instruction; handlers that move control set that op. The
// entry after the last instruction is the end-of-code handler, which
// returns null when the code of the entry itself ends. One test before each
// instruction covers both the stack's reserve and a pending throw.
[[gnu::always_inline]] inline uint8_t* RunInstructions(VMExecFrame* frame, uint8_t* sp, bool* stop) {
    // Inlined into VM_ExecuteCode, whose frame this is, the loop would store
    // and load the frame's `pc` relative to the stack pointer, while the
    // handlers store it through the pointer they are handed. A processor
    // that hands a stack-relative store on to the next stack-relative load of
    // the same slot finds that value made stale by the handler's store in
    // between and runs the load again; whether it tries is learnt per
    // instruction address, and the loop's cost came and went with where
    // unrelated code put it (a method call 20% slower after a 64-byte shift
    // of the whole program). Through a register the frame is read as every
    // handler reads it.
    frame = VM_Opaque(frame);
    VM_SetChainFloor(frame);
    for (;;) {
        if (__builtin_expect(sp < frame->stackLimit, 0)) {
            sp = BeforeInstruction(frame, sp, stop);
            if (*stop) return sp;
        }
        VMOp* op = frame->pc;
        frame->pc = op + 1;
        uint8_t* top = op->handler(op, sp, frame);
        if (__builtin_expect(top == nullptr, 0)) return sp;
        sp = top;
    }
}

// The dispatch loop; a native exception raised by a handler is taken by a
// try block of the running frames, or leaves the loop. In line in each kind
// of entry, where a callback would pay a call of its own for it.
[[gnu::always_inline]] inline uint8_t* RunLoop(VMExecFrame* frame, uint8_t* sp) {
    g_VMCurrentFrame = frame;
    for (;;) {
        bool stop = false;
        try {
            return RunInstructions(frame, sp, &stop);
        } catch (const ZZQXNException& exception) {
            uint8_t* resumed = VMTry_CatchNative(frame, exception, &stop);
            if (stop) return sp;
            if (resumed != nullptr) sp = resumed;
        }
    }
}

} // namespace

void VM_StackUnderflow(VMExecFrame* frame, const char* handlerName) {
    VM_Error(frame, "%s :: Execution Error - VM stack underflow", handlerName);
    VM_StopRunningCode(frame);
}

void VM_StopRunningCode(VMExecFrame* frame) {
    // The first stop counts; a throw on its way to a try block has released
    // what it left already.
    if (!frame->stopped && !g_JSThrow.resume) {
        int32_t next = VM_NextNumber(frame);
        frame->stopPos = next > 0 && frame->buffer != nullptr ? frame->buffer->positions[next - 1] : -1;
        frame->stopDepth = frame->callDepth;
    }
    VM_SetAtEnd(frame);
    frame->callDepth = 0;
    frame->stopped = true;
}

bool VM_JumpTo(VMExecFrame* frame, int64_t target, const char* handlerName) {
    if (target >= 0 && target <= VM_CodeSize(frame) && (target & 3) == 0) {
        if (target == VM_CodeSize(frame)) {
            VM_SetAtEnd(frame);
            return true;
        }
        int32_t number = frame->buffer->offsetMap[target >> 2];
        if (number >= 0) {
            VM_SetNext(frame, number);
            return true;
        }
    }
    VM_Error(frame, "%s :: Execution Error - branch target %lld is outside the code", handlerName,
             static_cast<long long>(target));
    VM_StopRunningCode(frame);
    return false;
}

namespace {

// The size a block of `oldSize` bytes grows to when `more` bytes are wanted
// beyond it: at least twice as large, so that a deep recursion copies its
// stack a few times rather than once per block's worth of calls, but no
// larger than `room`; 0 when even the bytes wanted pass `room`.
int64_t GrownBlockSize(int32_t oldSize, int64_t more, int64_t room) {
    int64_t least = oldSize + (more + VM_BLOCK_SIZE - 1) / VM_BLOCK_SIZE * VM_BLOCK_SIZE;
    if (least > room) return 0;
    int64_t doubled = 2 * static_cast<int64_t>(oldSize);
    return doubled > least ? (doubled < room ? doubled : room) : least;
}

} // namespace

uint8_t* VM_EnsureStack(uint8_t* sp, VMExecFrame* frame, int64_t bytes) {
    int64_t needed = bytes + VM_STACK_RESERVE;
    if (sp - frame->block >= needed) return sp;
    int32_t oldSize = frame->blockSize;
    // The other running entries' blocks count against the bound too; whole
    // blocks, so that sizes stay multiples of VM_BLOCK_SIZE.
    int64_t room = VM_MAX_STACK_BYTES - (VM_StackBytesInUse(frame) - oldSize);
    room -= room % VM_BLOCK_SIZE;
    int64_t more = needed - (sp - frame->block);
    int64_t newSize = GrownBlockSize(oldSize, more, room);
    if (newSize == 0) {
        VM_StackRefusedError(frame, oldSize + more, true);
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(newSize, "Files/Code/VM_Exec.cpp", 3583, true));
    if (block == nullptr) {
        VM_StackRefusedError(frame, newSize, false);
        return nullptr;
    }
    std::memcpy(block + (newSize - oldSize), frame->block, oldSize);
    ptrdiff_t shift = (block + newSize) - (frame->block + oldSize);
    auto moved = [shift](auto* p) {
        return p == nullptr ? p : reinterpret_cast<decltype(p)>(reinterpret_cast<uint8_t*>(p) + shift);
    };
    frame->marker = moved(frame->marker);
    for (VMFrameMarker* marker = frame->marker; marker != nullptr && marker->sentinel == VM_MARKER_SENTINEL;
         marker = marker->caller.marker) {
        marker->caller.args = moved(marker->caller.args);
        marker->caller.marker = moved(marker->caller.marker);
    }
    frame->args = moved(frame->args);
    if (frame->blockFromPool) VM_StackPool_Return(frame->block);
    else MemoryManager::Free(frame->block);
    frame->block = block;
    frame->blockSize = static_cast<int32_t>(newSize);
    frame->blockFromPool = false;
    frame->stackLimit = StackLimitOf(frame);
    return sp + shift;
}

uint8_t* VM_GrowStack(uint8_t* sp, VMExecFrame* frame) { return VM_EnsureStack(sp, frame, 0); }

void VM_DivertRunningFrames() {
    for (VMExecFrame* frame = g_VMCurrentFrame; frame != nullptr; frame = frame->caller) {
        frame->stackLimit = StackLimitOf(frame);
    }
}

namespace {

[[noreturn, gnu::noinline, gnu::cold]] void CorruptMarker() {
    g_RunnerConsole->Output("VM_LeaveFrame :: corrupt call marker, the VM cannot continue\n");
    std::exit(1);
}

[[gnu::noinline]] void ReleaseArguments(RValue* args, int32_t count) {
    for (int32_t i = 0; i < count; ++i) RValue_Free(&args[i]);
}

// Puts the caller's state back from the marker (its code unit gives the
// buffer, debug pair and name). The caller ran on its unit's buffer, which
// stays prepared while the unit lives, so the op it resumes at is still
// there. The address just above the callee's arguments.
// A return that seldom goes back into its own code (not `mayRecurse`)
// compares the buffers alone, without the test of the code first. The
// callee's `calleeArgCount` is handed in as the return's tests read it.
template <bool mayRecurse = true>
[[gnu::always_inline]] inline uint8_t* RestoreCaller(VMExecFrame* frame, const VMFrameMarker* marker,
                                                     int64_t calleeArgCount) {
    RValue* calleeArgs = frame->args;
    // A return within one code unit (recursion) finds the caller's code and
    // its prepared buffer in place. Switched before the fields come back, so
    // that the callee's code is not kept in a register across their copy.
    if (const CCode* code = marker->caller.code; !mayRecurse || code != frame->code) {
        VMBuffer* buffer = code->codeBuffer;
        if (frame->buffer != buffer) VM_TakePrepared(frame, buffer);
    }
    VM_RestoreCallerState(frame, &marker->caller);
    CurrentArrayOwner = reinterpret_cast<int64_t>(frame->self);
    if (__builtin_expect(marker->byBuiltin != 0, 0)) --frame->nativeDepth;
    return reinterpret_cast<uint8_t*>(calleeArgs + calleeArgCount) + marker->argsPad;
}

// Whether the innermost call ends with nothing to undo but the frame switch
// (and the locals object it owns): a sound marker, no statics to put back,
// no try record to free and arguments that own nothing. Only an entry that
// installed statics leaves a prototype in the marker, so the marker alone
// tells, without the callee's code unit; the two fields are tested as one.
[[gnu::always_inline]] inline bool IsPlainMarker(const VMFrameMarker* marker) {
    return marker->sentinel == VM_MARKER_SENTINEL &&
           (reinterpret_cast<uintptr_t>(marker->tryRecords) | reinterpret_cast<uintptr_t>(marker->savedPrototype)) == 0;
}
// An argument that may own something is released by the general return.
[[gnu::always_inline]] inline bool ArgumentsOwnNothing(const VMExecFrame* frame) {
    const RValue* args = frame->args;
    const int32_t count = frame->argCount;
    for (int32_t i = 0; i < count; ++i) {
        if (RValue_KindMayOwn(args[i].kind)) return false;
    }
    return true;
}
[[gnu::always_inline]] inline bool IsPlainReturn(const VMExecFrame* frame, const VMFrameMarker* marker) {
    return IsPlainMarker(marker) && ArgumentsOwnNothing(frame);
}

// The part of a call's return that a marker with a saved prototype asks
// for: the statics come off self, and a profiled call closes its section.
[[gnu::noinline]] void VMCallLeaveMarked(VMExecFrame* frame, const VMFrameMarker* marker) {
    ZZObjectBase* saved = marker->savedPrototype;
    if (saved != VM_ProfiledCall() && (frame->code->codeFlags & CODEFLAG_STATICS) != 0 && frame->self != nullptr) {
        ObjectOf(frame->self)->prototype = saved == VM_NoPrototype() ? nullptr : saved;
    }
    if (g_ProfilerCapturing) Profiler::EndOwned(marker);
}

// Returns from the innermost script call: the callee's locals object, try
// records and arguments are released and the caller's state comes back.
uint8_t* LeaveCall(VMExecFrame* frame) {
    VMFrameMarker* marker = frame->marker;
    if (__builtin_expect(marker->sentinel != VM_MARKER_SENTINEL, 0)) CorruptMarker();
    --frame->callDepth;
    if (__builtin_expect(marker->savedPrototype != nullptr, 0)) VMCallLeaveMarked(frame, marker);
    RValue* calleeArgs = frame->args;
    int32_t calleeArgCount = frame->argCount;
    if (TookLocals(frame)) Locals_GiveBack(frame->code, frame->locals);
    if (__builtin_expect(marker->tryRecords != nullptr, 0)) VMTry_FreeRecords(marker);
    uint8_t* end = RestoreCaller(frame, marker, calleeArgCount);
    ReleaseArguments(calleeArgs, calleeArgCount);
    return end;
}

} // namespace

uint8_t* VM_LeaveFrame(VMExecFrame* frame) { return LeaveCall(frame); }

uint8_t* VM_LeaveAtEndOfCode(VMExecFrame* frame) {
    // A call a built-in entered ends as its native entry would: no value.
    bool byBuiltin = frame->marker->byBuiltin != 0;
    uint8_t* top = LeaveCall(frame) - sizeof(RValue);
    if (byBuiltin) VM_StoreUndefined(top);
    else VM_StoreReal(top, 0.0);
    return top;
}

uint8_t* VM_EndOfCode(VMOp*, uint8_t*, VMExecFrame* frame) {
    if (frame->callDepth <= 0) {
        VM_SetAtEnd(frame);
        return nullptr;
    }
    return VM_LeaveAtEndOfCode(frame);
}

namespace {

// A function that returns or exits with items of its own still beneath
// (a switch value the code returned from inside the switch) lets go of them:
// they lie from `top` (above what the instruction takes) to the marker.
// Mostly nothing is left, which every callback that returns a value asks:
// the test is inline.
[[gnu::noinline, gnu::cold]] void ReleaseItemsBeneath(VMExecFrame* frame, uint8_t* top, int32_t taken) {
    auto* base = reinterpret_cast<uint8_t*>(frame->marker);
    if (frame->buffer == nullptr || frame->code == nullptr) return;
    // The shapes follow from the code's own words, not the breakpoints'.
    VMDebugWordsOut wordsOut;
    VMShapeStep step;
    if (!VMStackShape_At(VM_CodeWords(frame), VM_CodeSize(frame), frame->code->start, VM_ExecPos(frame), &step)) return;
    VMShape left;
    if (!left.AssignPrefix(step.before, step.before.count - taken)) return;
    VMStack_ReleaseItems(top, base, base, left);
}
[[gnu::always_inline]] inline void ReleaseLeftItems(VMExecFrame* frame, uint8_t* top, int32_t taken) {
    if (__builtin_expect(top < reinterpret_cast<uint8_t*>(frame->marker), 0)) ReleaseItemsBeneath(frame, top, taken);
}

// `ret` at depth 0, of another type than a value, or leaving a call with
// something to release.
[[gnu::noinline]] uint8_t* ReturnGeneral(uint32_t type, uint8_t* sp, VMExecFrame* frame) {
    if (frame->callDepth <= 0) {
        int32_t bytes = type == vm::TYPE_INT16 ? 0 : vm::OperandItemSize(type);
        if (!VM_HasItems(frame, sp, bytes)) {
            VM_StackUnderflow(frame, "DoRet");
            return sp;
        }
        ReleaseLeftItems(frame, sp + bytes, bytes == 0 ? 0 : 1);
        frame->resultType = static_cast<int32_t>(type);
        VM_SetAtEnd(frame);
        return sp;
    }
    RValue value;
    if (type == vm::TYPE_INT16) {
        RValue_InitUndefined(&value);
    } else {
        int32_t bytes = vm::OperandItemSize(type);
        if (!VM_HasItems(frame, sp, bytes)) {
            VM_StackUnderflow(frame, "DoRet");
            return sp;
        }
        ReturnedValue(type, sp, &value);
        ReleaseLeftItems(frame, sp + bytes, 1);
    }
    if (type == vm::TYPE_INT16) ReleaseLeftItems(frame, sp, 0);
    uint8_t* top = LeaveCall(frame) - sizeof(RValue);
    std::memcpy(top, &value, sizeof value);
    return top;
}

// The end of the common return, once nothing is left to release: the
// caller's state comes back and the value goes onto its stack. Apart from
// the tests and the release of the locals, so that neither needs registers
// saved. In prepared code (`runNext`) the caller's next instruction runs at
// once, as VM_RunOp runs it; the debug loop runs it itself, where it stops
// at breakpoints. A return that seldom goes back into its own code (not
// `mayRecurse`) is told so by its caller, as RestoreCaller is.
template <bool runNext, bool mayRecurse = true>
[[gnu::always_inline]] inline uint8_t* ReturnToCallerInPlace(uint8_t* sp, int64_t argCount, VMExecFrame* frame) {
    --frame->callDepth;
    const VMItemWords value = VM_LoadItemWords(sp);
    uint8_t* top = RestoreCaller<mayRecurse>(frame, frame->marker, argCount) - sizeof(RValue);
    // Read before the value is stored, which the compiler cannot tell from
    // a store into the frame: the op comes from the register it was put
    // back from.
    VMOp* next = frame->pc;
    VM_StoreItemWords(top, value);
    if constexpr (runNext) return VM_RunOp(frame, next, top);
    return top;
}

// The return of an activation that interrupted another using its unit's
// locals object (found Outer): the outer activation's values back, then
// the caller. The return was found plain, its value just below the marker:
// the stack top is found there again rather than kept through the values'
// move.
template <bool runNext>
[[gnu::noinline]] uint8_t* ReturnToOuterActivation(VMExecFrame* frame) {
    const bool restored = Locals_GiveBackToOuter(frame->code->localsHome, frame->locals);
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame->marker) - sizeof(RValue);
    if (__builtin_expect(!restored, 0)) return ReturnGeneral(vm::TYPE_VARIABLE, sp, frame);
    return ReturnToCallerInPlace<runNext>(sp, frame->argCount, frame);
}

// RestoreCaller for the return of a recursion's level that took its locals
// again: its caller ran the same code with the same locals object and
// serial, which the frame has held since (an activation keeps them, and
// the entry changed none), so the rest of the caller's state alone comes
// back. Only the recursion's own call takes them again, with the arguments
// straight above the marker and no built-in entering it, so there is no pad
// to skip and no level of native nesting to undo: the caller's items begin
// just above the callee's `argCount` arguments. The op the caller resumes
// at is handed back in `resume` rather than made the frame's next, which
// the return's end does once. The address of the result, the caller's new
// stack top.
[[gnu::always_inline]] inline uint8_t* RestoreRecursionCaller(VMExecFrame* frame, VMFrameMarker* marker,
                                                              int64_t argCount, VMOp** resume) {
    const VMCallerState* caller = &marker->caller;
    frame->self = VM_Opaque(caller->self);
    frame->other = VM_Opaque(caller->other);
    *resume = VM_Opaque(caller->pc);
    VM_StoreCounts(frame, VM_Opaque(VM_LoadCounts(caller)));
    frame->args = VM_Opaque(caller->args);
    frame->marker = VM_Opaque(caller->marker);
    CurrentArrayOwner = reinterpret_cast<int64_t>(frame->self);
    // The slot of the callee's last argument, or the marker's last bytes:
    // the result's (the slot just below the caller's items).
    return reinterpret_cast<uint8_t*>(marker) + (sizeof(VMFrameMarker) - sizeof(RValue)) +
           int64_t{sizeof(RValue)} * argCount;
}

// The common return from a recursion's level that took its locals again
// (VM_LOCALS_TAKEN_AGAIN), which a recursion takes at every level: the
// outer activation's values back, then the caller, as ReturnToOuterActivation
// and ReturnToCallerInPlace would, with the home and depth its taking proved
// and the code and locals the frame holds already. The few cells of most
// units are put back first (`fewOnly`), with nothing else to keep registers
// for; a unit that lists more goes on to the return that walks them.
// Handed the value's place `sp` (just below the marker) and the callee's
// `argCount`, which the return's tests had (widened already, as they read
// it), in the registers a handler's first two arguments come in, and the
// frame where a handler's comes: the caller's next handler is called with
// no register moved but its op and stack top.
template <bool runNext, bool fewOnly>
[[gnu::noinline]] uint8_t* ReturnFromRecursionLevel(uint8_t* sp, int64_t argCount, VMExecFrame* frame) {
    LocalsHome* home = frame->code->localsHome;
    const bool restored = fewOnly ? Locals_GiveBackFewToOuter(home, frame->locals)
                                  : Locals_GiveBackToOuter(home, frame->locals);
    if constexpr (fewOnly) {
        if (__builtin_expect(!restored, 0)) return ReturnFromRecursionLevel<runNext, false>(sp, argCount, frame);
    }
    if (__builtin_expect(!restored, 0)) return ReturnGeneral(vm::TYPE_VARIABLE, sp, frame);
    --frame->callDepth;
    const VMItemWords value = VM_LoadItemWords(sp);
    auto* marker = reinterpret_cast<VMFrameMarker*>(sp + sizeof(RValue));
    VMOp* next;
    uint8_t* top = RestoreRecursionCaller(frame, marker, argCount, &next);
    VM_StoreItemWords(top, value);
    if constexpr (runNext) return VM_RunOp(frame, next, top);
    frame->pc = next;
    return top;
}

// The common return of a call whose activation took a locals object (not
// again, as a recursion's level does): the object given back (its members
// unset, or an outer activation's values back), then the caller's state.
// Apart from the return's tests, so that a return without locals keeps no
// registers for giving them back. Handed its arguments as
// ReturnFromRecursionLevel is, in the registers the return's tests left
// them in.
template <bool runNext>
[[gnu::noinline]] uint8_t* ReturnGivingBackLocals(uint8_t* sp, int64_t argCount, VMExecFrame* frame) {
    const LocalsReturn step = Locals_GiveBackStep(frame->code, frame->locals);
    // No other activation of the unit ran (Done), so the caller's code is
    // mostly another unit's: one that ran the same unit has locals of its own.
    if (__builtin_expect(step == LocalsReturn::Done, 1)) {
        return ReturnToCallerInPlace<runNext, false>(sp, argCount, frame);
    }
    if (step == LocalsReturn::Outer) return ReturnToOuterActivation<runNext>(frame);
    return ReturnGeneral(vm::TYPE_VARIABLE, sp, frame);
}

// The end of the common return once the marker and the arguments were
// found plain: the caller's state back, with the locals object given back
// first when the activation took one. A recursion's level that took its
// locals again is told by its count of supplied locals before a taken
// object is: its own return then follows two tests, not three, and the
// return of a call that took the object one more. Handed the callee's
// `argCount`, which the tests read.
template <bool runNext>
[[gnu::always_inline]] inline uint8_t* ReturnOfPlainCall(uint8_t* sp, int64_t argCount, VMExecFrame* frame) {
    if (__builtin_expect(frame->locals == nullptr, 1)) return ReturnToCallerInPlace<runNext>(sp, argCount, frame);
    const int32_t supplied = frame->localsSupplied;
    if (supplied == VM_LOCALS_TAKEN_AGAIN) return ReturnFromRecursionLevel<runNext, true>(sp, argCount, frame);
    if (supplied == VM_LOCALS_TAKEN) return ReturnGivingBackLocals<runNext>(sp, argCount, frame);
    return ReturnToCallerInPlace<runNext>(sp, argCount, frame);
}

// The return of a profiled call without statics (VM_ProfiledCall): it
// closes the call's section and drops the mark, and then returns as an
// unprofiled call would, the common way when it can.
template <bool runNext>
[[gnu::noinline]] uint8_t* ReturnProfiled(uint32_t type, uint8_t* sp, VMExecFrame* frame) {
    VMFrameMarker* marker = frame->marker;
    if (g_ProfilerCapturing) Profiler::EndOwned(marker);
    marker->savedPrototype = nullptr;
    if (type == vm::TYPE_VARIABLE && sp + sizeof(RValue) == reinterpret_cast<uint8_t*>(marker) &&
        IsPlainReturn(frame, marker)) {
        return ReturnOfPlainCall<runNext>(sp, frame->argCount, frame);
    }
    return ReturnGeneral(type, sp, frame);
}

// The common return's end for a call of more than three arguments, once the
// marker has been found plain: the arguments tested, then the caller's state
// back as the common return puts it back.
template <bool runNext>
[[gnu::noinline]] uint8_t* ReturnOfManyArguments(uint8_t* sp, VMExecFrame* frame) {
    if (!ArgumentsOwnNothing(frame)) return ReturnGeneral(vm::TYPE_VARIABLE, sp, frame);
    return ReturnOfPlainCall<runNext>(sp, frame->argCount, frame);
}

// `ret` and the return that ends it. The two common returns, a value from a
// call with nothing to release but its locals object and the value that ends
// an entry (a callback's, a constructor's) with nothing beneath it, touch
// only the frame and the marker and call nothing (so save no registers):
// every other return is the general one's. A `ret` that preparation found
// returning a value (`valueType`) is not tested for its type; the return of
// a call without locals ends here, one with them in ReturnGivingBackLocals
// or ReturnFromRecursionLevel.
template <bool runNext, bool valueType = false>
[[gnu::always_inline]] inline uint8_t* Return(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t type = valueType ? static_cast<uint32_t>(vm::TYPE_VARIABLE) : vm::TypeByteOf(op->word);
    VMFrameMarker* marker = frame->marker;
    if (__builtin_expect(type == vm::TYPE_VARIABLE && frame->callDepth > 0 &&
                             sp + sizeof(RValue) == reinterpret_cast<uint8_t*>(marker) && IsPlainMarker(marker),
                         1)) {
        // Most calls pass three arguments or fewer, tested here one by one
        // once their count is known: one, the most common, is told by the
        // first test of the count, two by the second. More are tested in a
        // loop of their own, whose registers this return then does not
        // save. The count is never negative: taken unsigned, so that no
        // test is spent on it.
        const RValue* args = frame->args;
        const auto count = static_cast<uint32_t>(frame->argCount);
        bool ownNothing = true;
        if (count == 1) {
            ownNothing = !RValue_KindMayOwn(args[0].kind);
        } else if (count == 2) {
            ownNothing = !RValue_KindMayOwn(args[1].kind) && !RValue_KindMayOwn(args[0].kind);
        } else if (count != 0) {
            if (__builtin_expect(count > 3, 0)) return ReturnOfManyArguments<runNext>(sp, frame);
            ownNothing = !RValue_KindMayOwn(args[2].kind) && !RValue_KindMayOwn(args[1].kind) &&
                         !RValue_KindMayOwn(args[0].kind);
        }
        if (__builtin_expect(ownNothing, 1)) return ReturnOfPlainCall<runNext>(sp, count, frame);
        return ReturnGeneral(type, sp, frame);
    }
    // The entry's result stays where it lies, for the entry to read.
    if (__builtin_expect(type == vm::TYPE_VARIABLE && frame->callDepth <= 0 &&
                             sp + sizeof(RValue) == reinterpret_cast<uint8_t*>(marker),
                         1)) {
        frame->resultType = static_cast<int32_t>(type);
        VM_SetAtEnd(frame);
        return sp;
    }
    if (marker->savedPrototype == VM_ProfiledCall() && frame->callDepth > 0) {
        return ReturnProfiled<runNext>(type, sp, frame);
    }
    return ReturnGeneral(type, sp, frame);
}

} // namespace

uint8_t* DoRet(VMOp* op, uint8_t* sp, VMExecFrame* frame) { return Return<false>(op, sp, frame); }
uint8_t* DoRetPrepared(VMOp* op, uint8_t* sp, VMExecFrame* frame) { return Return<true>(op, sp, frame); }
uint8_t* DoRetValuePrepared(VMOp* op, uint8_t* sp, VMExecFrame* frame) { return Return<true, true>(op, sp, frame); }

uint8_t* DoExit(VMOp*, uint8_t* sp, VMExecFrame* frame) {
    ReleaseLeftItems(frame, sp, 0);
    // The entry's own code ends here as at its end, without a round of the
    // loop for the end: the entry reads no result off the stack after an exit.
    if (frame->callDepth <= 0) {
        VM_SetAtEnd(frame);
        return nullptr;
    }
    uint8_t* top = VM_LeaveFrame(frame) - sizeof(RValue);
    VM_StoreUndefined(top);
    return top;
}

namespace {

// The arguments, the first marker and the reserve of an entry of `n`
// argument slots: they must fit in its block.
[[gnu::always_inline]] inline int64_t EntryBytes(int32_t n) {
    return 16 + 16ll * n + static_cast<int64_t>(sizeof(VMFrameMarker)) + 2 * VM_STACK_RESERVE;
}

// Gives the frame a block of at least `needed` bytes: the pool's cell when
// that is enough, else an allocation of whole VM_BLOCK_SIZE steps. False
// when none could be had.
[[gnu::always_inline]] inline bool TakeBlock(VMExecFrame* frame, int64_t needed) {
    if (needed <= VM_BLOCK_SIZE) {
        frame->block = VM_StackPool_Take(false);
        frame->blockSize = VM_BLOCK_SIZE;
        frame->blockFromPool = true;
        if (frame->block != nullptr) return true;
    }
    int64_t size = VM_BLOCK_SIZE;
    while (size < needed) size += VM_BLOCK_SIZE;
    frame->block = static_cast<uint8_t*>(MemoryManager::Alloc(size, "Files/Code/VM_Exec.cpp", 3583, true));
    frame->blockSize = static_cast<int32_t>(size);
    frame->blockFromPool = false;
    return frame->block != nullptr;
}

[[gnu::always_inline]] inline void GiveBackBlock(VMExecFrame* frame) {
    if (frame->blockFromPool) VM_StackPool_Return(frame->block);
    else MemoryManager::Free(frame->block);
}

// Whether native code may not enter `code` now: code stopped by an error
// runs nothing more, also not through a built-in it was in (one that goes
// on to its next callback), and an entry past the bounds is refused.
[[gnu::always_inline]] inline bool EntryRefused(CCode* code) {
    VMExecFrame* running = g_VMCurrentFrame;
    return running != nullptr &&
           (running->stopped || (VM_EntryWouldBeRefusedInPlace(running) && VM_EntryTooDeep(running, code)));
}

// The fields of a zeroed frame that stay the same over every entry made
// under the running frame: its place among the entries and its arguments'
// slots. The running frame is told of the deeper one, as every run tells it.
[[gnu::always_inline]] inline void LinkFrame(VMExecFrame* frame, int32_t n) {
    frame->entryArgCount = n;
    frame->caller = g_VMCurrentFrame;
    if (frame->caller != nullptr) {
        frame->caller->deeper = frame;
        frame->outerDepth = frame->caller->outerDepth + frame->caller->callDepth + 1;
    }
    frame->nativeDepth = frame->caller != nullptr ? frame->caller->nativeDepth + 1 : 1;
}

// How an entry's arguments come in and go out: moved bitwise in from the
// caller's array and back to it as the callee left them (VM_ExecuteCode),
// or copied in from the caller's values, which stay the caller's, and
// released in the block when the callee ends (a repeated entry).
struct MovedArguments {
    RValue* values;
    void In(RValue* to, int32_t count) const { CopyValues(to, values, count); }
    void Out(RValue* from, int32_t count) const { CopyValues(values, from, count); }
};
struct CopiedArguments {
    const RValue* const* values;
    // A callback's few are copied and released in place, not in a loop.
    void In(RValue* to, int32_t count) const {
        switch (count) {
        case 3: RValue_CopyIntoUnheld(&to[2], values[2]); [[fallthrough]];
        case 2: RValue_CopyIntoUnheld(&to[1], values[1]); [[fallthrough]];
        case 1: RValue_CopyIntoUnheld(&to[0], values[0]); [[fallthrough]];
        case 0: break;
        default:
            for (int32_t i = 0; i < count; ++i) RValue_CopyIntoUnheld(&to[i], values[i]);
            break;
        }
    }
    void Out(RValue* from, int32_t count) const {
        switch (count) {
        case 3: RValue_Free(&from[2]); [[fallthrough]];
        case 2: RValue_Free(&from[1]); [[fallthrough]];
        case 1: RValue_Free(&from[0]); [[fallthrough]];
        case 0: break;
        default:
            for (int32_t i = 0; i < count; ++i) RValue_Free(&from[i]);
            break;
        }
    }
};

// Runs `code` in `frame`, linked (the running frame told of it) and with its
// block, all its other fields as a zeroed frame has them, with `n` argument slots (`argCount` of them the
// caller's), to its end; `enter` makes the frame run the code's buffer from
// its first instruction, and `done` ends the entry's use of the block (grown,
// perhaps), however the entry ends.
template <typename Arguments, typename Enter, typename Done>
[[gnu::always_inline]] inline void RunEntry(VMExecFrame& frame, CCode* code, CInstance* self, CInstance* other,
                                            RValue* result, ZZObjectBase* locals, int32_t argCount, int32_t n,
                                            Arguments args, Enter enter, Done done) {
    frame.stackLimit = StackLimitOf(&frame);
    frame.resultType = -1;

    auto* entryArgs = reinterpret_cast<RValue*>(BlockTop(&frame) - 16 - 16 * static_cast<int64_t>(n));
    args.In(entryArgs, argCount);
    for (int32_t i = argCount; i < n; ++i) RValue_InitUndefined(&entryArgs[i]);

    CurrentArrayOwner = reinterpret_cast<int64_t>(self);

    auto* marker = reinterpret_cast<VMFrameMarker*>(reinterpret_cast<uint8_t*>(entryArgs) - sizeof(VMFrameMarker));
    ZeroRecord(marker);
    marker->sentinel = VM_MARKER_SENTINEL;
    marker->caller.argCount = n;
    marker->caller.args = entryArgs;

    frame.self = self;
    frame.other = other;
    frame.code = code;
    frame.args = entryArgs;
    frame.argCount = n;
    frame.marker = marker;
    g_VMCurrentFrame = &frame;
    enter(&frame);

    if (locals != nullptr) {
        frame.locals = locals;
        frame.localsSupplied = 1;
    } else {
        // A unit that declares no locals has nothing to take: asking would
        // go the slow way to learn that on every entry.
        frame.locals = code->locals > 0 ? Locals_Take(code, &frame.localsSerial) : nullptr;
        frame.localsSupplied = 0;
    }
    if (locals != nullptr) frame.localsSerial = ++g_VMLocalsSerial;
    else if (frame.locals == nullptr) frame.localsSerial = VM_NO_LOCALS_SERIAL;

    auto finish = [&](bool copyResult, uint8_t* sp) __attribute__((always_inline)) {
        if (copyResult && result != nullptr && frame.resultType >= 0 && !frame.stopped) {
            // A value, what nearly every entry returns, is copied as it lies.
            RValue value;
            if (frame.resultType == static_cast<int32_t>(vm::TYPE_VARIABLE)) std::memcpy(&value, sp, sizeof value);
            else ReturnedValue(static_cast<uint32_t>(frame.resultType), sp, &value);
            std::memcpy(result, &value, sizeof value);
        }
        if (!EndsWithoutRecords(&frame)) VMTry_FreeFrameRecords(&frame);
        g_VMCurrentFrame = frame.caller;
        if (frame.caller != nullptr) frame.caller->deeper = nullptr;
        // The arguments as the callee left them (the block may have moved).
        args.Out(reinterpret_cast<RValue*>(BlockTop(&frame) - 16 - 16 * static_cast<int64_t>(n)), argCount);
        if (frame.locals != nullptr) FreeOwnedLocals(&frame);
        done(&frame);
    };

    uint8_t* sp = reinterpret_cast<uint8_t*>(marker);
    try {
        sp = RunLoop(&frame, sp);
    } catch (...) {
        // The exception ends every script call still running in the frame:
        // each gives back its arguments and locals (the activations of a
        // unit share its locals object, and must leave it in order), and
        // what each function had on the stack is released.
        VMTry_UnwindUncaught(&frame);
        finish(false, sp);
        throw;
    }
    if (frame.stopped) VMTry_UnwindStopped(&frame, sp);
    finish(true, sp);
}

} // namespace

void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, ZZObjectBase* locals,
                    int32_t argCount, RValue* args) {
    if (code == nullptr || code->codeBuffer == nullptr || EntryRefused(code)) return;
    if (g_ScriptCallTrace) g_RunnerConsole->Output("script = %s\n", code->name ? code->name : "");
    if (argCount < 0) argCount = 0;
    int32_t n = argCount > code->arguments ? argCount : code->arguments;

    VMFrameHome home;
    VMExecFrame& frame = home.Frame();
    if (!TakeBlock(&frame, EntryBytes(n))) return;
    LinkFrame(&frame, n);
    RunEntry(
        frame, code, self, other, result, locals, argCount, n, MovedArguments{args},
        [code](VMExecFrame* entered) { VM_EnterBuffer(entered, code->codeBuffer, code->start); },
        [](VMExecFrame* ended) { GiveBackBlock(ended); });
}

VMRepeatedEntry::~VMRepeatedEntry() {
    if (m_frame.block != nullptr) GiveBackBlock(&m_frame);
}

bool VMRepeatedEntry::Prepare(CCode* code, int32_t n) {
    uint8_t* block = m_frame.block;
    int32_t blockSize = m_frame.blockSize;
    bool blockFromPool = m_frame.blockFromPool;
    ZeroRecord(&m_frame);
    m_code = nullptr;
    m_letInAt = UINTPTR_MAX;
    if (block != nullptr && blockSize >= EntryBytes(n)) {
        m_frame.block = block;
        m_frame.blockSize = blockSize;
        m_frame.blockFromPool = blockFromPool;
    } else {
        if (block != nullptr) {
            m_frame.block = block;
            m_frame.blockFromPool = blockFromPool;
            GiveBackBlock(&m_frame);
        }
        if (!TakeBlock(&m_frame, EntryBytes(n))) {
            m_frame.block = nullptr;
            return false;
        }
    }
    LinkFrame(&m_frame, n);
    m_callerDepth = m_frame.caller != nullptr ? m_frame.caller->callDepth : 0;
    VM_EnterBuffer(&m_frame, code->codeBuffer, code->start);
    m_startNumber = VM_NextNumber(&m_frame);
    m_code = code;
    return true;
}

void VMRepeatedEntry::Run(CCode* code, CInstance* self, CInstance* other, RValue* result, int32_t argCount,
                          const RValue* const* args) {
    if (code == nullptr || code->codeBuffer == nullptr) return;
    VMExecFrame* running = g_VMCurrentFrame;
    // The running frame does not run between two runs of a walk, so that an
    // entry of the same code under it with the same calls is refused for
    // the same depths as the last one let in: only its stop, and a native
    // stack deeper than the last run's, need a look.
    const bool asLast = code == m_code && running == m_frame.caller && (running == nullptr || running->callDepth == m_callerDepth);
    const uintptr_t stackAt = NativeStack_At();
    if (!asLast || stackAt < m_letInAt || (running != nullptr && running->stopped)) {
        if (EntryRefused(code)) return;
        // Let in from here, it is let in from anywhere not deeper.
        if (asLast && stackAt < m_letInAt) m_letInAt = stackAt;
    }
    if (g_ScriptCallTrace) g_RunnerConsole->Output("script = %s\n", code->name ? code->name : "");
    if (argCount < 0) argCount = 0;
    int32_t n = argCount > code->arguments ? argCount : code->arguments;
    if (!asLast || n != m_frame.entryArgCount) {
        if (!Prepare(code, n)) return;
        m_letInAt = stackAt;
    } else {
        // What the last run changed of the fields a preparation leaves: the
        // state of a stop and the calls it made.
        m_frame.callDepth = 0;
        m_frame.stopped = false;
        m_frame.stopPos = 0;
        m_frame.stopDepth = 0;
        m_frame.deeper = nullptr;
        if (m_frame.caller != nullptr) m_frame.caller->deeper = &m_frame;
    }
    // The unit's words do not change, nor so the number of the instruction
    // its entry starts at; the buffer is prepared again when it was let go.
    VMBuffer* buffer = code->codeBuffer;
    const int32_t startNumber = m_startNumber;
    // The block stays the frame's for the next run.
    RunEntry(
        m_frame, code, self, other, result, nullptr, argCount, n, CopiedArguments{args},
        [buffer, startNumber](VMExecFrame* entered) { VM_SwitchBuffer(entered, buffer, startNumber); },
        [](VMExecFrame*) {});
}
