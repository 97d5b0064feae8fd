#pragma once
// The bytecode VM: one VMExecFrame per entry from native code, a VM stack
// block per entry, and a VMFrameMarker on that stack for every script call
// made from bytecode. A block can be replaced by a larger copy: the frame's
// pointers into it and those of its chain of markers are moved with it
// (VM_EnsureStack); everything else keeps distances from its top.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMFrameHome.h"
#include "Platform/NativeStack.h"

struct RValue;
class CInstance;
class ZZObjectBase;
class CCode;
struct VMTryRecord;
struct VMFrameMarker;

// Below 2^31, so that a common marker's first 8 bytes (no pad, not by a
// built-in: VM_WriteMarkerHead) are one store of a sign-extended 32-bit
// constant.
inline constexpr uint32_t VM_MARKER_SENTINEL = 0x2ABBCCDDu;
inline constexpr int32_t VM_BLOCK_SIZE = 16384;
// The stack is grown before an instruction runs with less than this left.
inline constexpr int32_t VM_STACK_RESERVE = 1024;
// Script functions that may run at once, over every entry into the VM: a
// call past it is refused with a runtime error, so that a recursion without
// end stops instead of running on while its stack grows. Far deeper than
// honest code goes (a recursive flood fill of a 256 x 256 grid stays below
// it); a level costs only VM stack, a few hundred bytes.
inline constexpr int32_t VM_MAX_CALL_DEPTH = 100000;
// Entries into the VM from native code nested in one another (a built-in
// running a script that runs the built-in again): each level also takes
// native stack, about 1.2 KiB and up to 4 KiB under the sanitizers, so
// their bound leaves most of an 8 MiB stack unused.
inline constexpr int32_t VM_MAX_NATIVE_DEPTH = 512;
// Bytes the blocks of every running entry may hold together: growth past it
// is refused with a runtime error. A call costs a marker (about 100 bytes)
// and its argument and item slots, so honest code at the bound of calls stays
// near 20 MiB; this leaves over 2.5 KiB a level at that depth, while code
// that declares thousands of arguments a call (or copies thousands of items)
// is stopped before it asks for gigabytes. It also keeps every size and
// distance in the block well inside int32.
inline constexpr int32_t VM_MAX_STACK_BYTES = 256 * 1024 * 1024;

// What a script call saves of the running function's state and its return
// puts back (VMExecFrame holds the same fields).
struct VMCallerState {
    CInstance* self;
    CInstance* other;
    CCode* code;
    ZZObjectBase* locals;
    uint64_t localsSerial;   // names the locals object of the function's activation
    VMOp* pc;                // prepared op of the next instruction (in a marker: to resume at)
    int32_t argCount;
    int32_t localsSupplied;  // how the activation came by its locals object (VM_LOCALS_TAKEN...)
    RValue* args;            // in the block
    VMFrameMarker* marker;   // in the block; null in the first marker
};

// Written on the VM stack directly below each called function's arguments.
// The caller's buffer, debug pair, name and resume position are those of
// its code unit at caller.next, so they are not stored.
struct VMFrameMarker {
    uint32_t sentinel;
    // Bytes between the callee's last argument and the caller's items: 4
    // when the arguments were moved down onto the values' alignment.
    uint16_t argsPad;
    // 1 when a built-in that runs a script (script_execute) entered the
    // callee in the caller's frame instead of through a native entry: the
    // call counts as a native entry's level, shows its caller as a running
    // entry and ends without `ret` with undefined, as the native entry would.
    uint16_t byBuiltin;
    VMCallerState caller;
    VMTryRecord* tryRecords;      // active try records of this function
    // Self's prototype while a function with statics runs; null whenever the
    // entry installed none, so that the return can tell from the marker. A
    // self that had no prototype is noted as VM_NoPrototype(), so that the
    // return still takes the statics off it; VM_ProfiledCall() marks a
    // profiled call without statics.
    ZZObjectBase* savedPrototype;
};

// Writes the marker's sentinel, `argsPad` and `byBuiltin` as one word: the
// compiler keeps three stores of constants apart.
[[gnu::always_inline]] inline void VM_WriteMarkerHead(VMFrameMarker* marker, uint16_t argsPad, bool byBuiltin) {
    static_assert(offsetof(VMFrameMarker, argsPad) == 4 && offsetof(VMFrameMarker, byBuiltin) == 6, "one word");
    const uint64_t head = VM_MARKER_SENTINEL | uint64_t{argsPad} << 32 | uint64_t{byBuiltin} << 48;
    std::memcpy(marker, &head, sizeof head);
}

// Stands in the marker for "self had no prototype"; never read through.
inline ZZObjectBase* VM_NoPrototype() { return reinterpret_cast<ZZObjectBase*>(uintptr_t{1}); }
// Stands in the marker of a call that opened a profiler section and
// installed no statics: a marker whose saved prototype is set never takes
// the common return, so the call's return goes the general way, which
// closes the section. Never read through.
inline ZZObjectBase* VM_ProfiledCall() { return reinterpret_cast<ZZObjectBase*>(uintptr_t{2}); }

// One entry into the VM, in its VMFrameHome (VMFrameHome.h). What a
// script call and its return read and write comes first, within the first
// two cache lines of the (so aligned) frame; the rest is the entry's own.
struct alignas(64) VMExecFrame {
    // The running function's state, as VMCallerState holds it.
    CInstance* self;
    CInstance* other;
    CCode* code;           // its name and debug pair (line table, source) name the running code
    ZZObjectBase* locals;
    uint64_t localsSerial; // names the locals object of the running function's activation
    VMOp* pc;              // prepared op of the next instruction, in `ops`
    int32_t argCount;
    int32_t localsSupplied;
    RValue* args;
    VMFrameMarker* marker; // marker of the innermost running function
    // The running code's prepared buffer; its ops are kept beside it for
    // calls and jumps, the rest of it is read through it. Its end is not
    // kept: only an entry's end and the rare jump onto the end read it, and
    // every call and return into another unit would move it twice.
    VMBuffer* buffer;
    VMOp* ops;
    uint8_t* stackLimit;   // block + VM_STACK_RESERVE; the block's top while a throw is on its way
    int32_t callDepth;     // script calls running inside this frame
    int32_t outerDepth;    // script functions running in the outer entries
    int32_t nativeDepth;   // entries nested up to this one, itself included
    // The native stack's place below which handlers that run the next
    // instruction themselves go back to the dispatch loop (VM_ChainTooDeep).
    uintptr_t chainFloor;
    uint8_t* block;        // VM stack block (lowest address)
    VMExecFrame* deeper;   // frame of a deeper entry while one runs
    VMExecFrame* caller;   // frame of the calling entry
    int32_t blockSize;
    int32_t entryArgCount; // argument slots of the entry (below the block's last 16 bytes)
    int32_t resultType;    // type of the value `ret` left at depth 0; -1 none
    int32_t stopPos;       // byte position of the instruction that stopped it; -1 none
    int32_t stopDepth;     // script calls that were running when it stopped
    bool stopped;          // running code stopped by an error
    bool blockFromPool;
};
static_assert(offsetof(VMExecFrame, chainFloor) + sizeof(uintptr_t) <= 128, "a call's fields within two cache lines");

// What `localsSupplied` holds: the activation took its unit's locals object
// (and gives it back at its return), or the code that ran it handed it one
// (kept past it), or it is a recursion's level that went on with the locals
// object of the activation it interrupted, which it took again: its return
// puts that activation's values back. A taken-again object is given back
// as a taken one is, wherever else the activation ends.
inline constexpr int32_t VM_LOCALS_TAKEN = 0;
inline constexpr int32_t VM_LOCALS_SUPPLIED = 1;
inline constexpr int32_t VM_LOCALS_TAKEN_AGAIN = 2;

// Saves the running function's state into a marker, and puts it back,
// field by field: the loop stores `pc` alone before every instruction and
// a call stores the other fields one by one, so a wider load over them (the
// compiler merges neighbouring copies into one) would wait until those
// stores reach the cache instead of taking their values on the way, on
// every call and return. VM_Opaque keeps each field's load its own.
template <typename T>
[[gnu::always_inline]] inline T VM_Opaque(T v) {
    asm("" : "+r"(v));
    return v;
}
// `argCount` and `localsSupplied`, side by side in both records, are read
// and written as one word (argCount in its low half): a call writes them
// together, and so does its return, so that the word's load at the next
// call finds a store of its own width to take its value from. (An entry
// from native code writes them apart, once an entry: joined there, the
// entry's code came out longer.)
template <typename T>
[[gnu::always_inline]] inline uint64_t VM_LoadCounts(const T* from) {
    static_assert(offsetof(T, localsSupplied) == offsetof(T, argCount) + sizeof(int32_t), "the counts side by side");
    uint64_t counts;
    std::memcpy(&counts, reinterpret_cast<const unsigned char*>(from) + offsetof(T, argCount), sizeof counts);
    return counts;
}
template <typename T>
[[gnu::always_inline]] inline void VM_StoreCounts(T* to, uint64_t counts) {
    static_assert(offsetof(T, localsSupplied) == offsetof(T, argCount) + sizeof(int32_t), "the counts side by side");
    std::memcpy(reinterpret_cast<unsigned char*>(to) + offsetof(T, argCount), &counts, sizeof counts);
}
// The word of VM_LoadCounts for `argCount` arguments and `localsSupplied`.
[[gnu::always_inline]] inline uint64_t VM_Counts(int32_t argCount, int32_t localsSupplied) {
    return static_cast<uint32_t>(argCount) | static_cast<uint64_t>(static_cast<uint32_t>(localsSupplied)) << 32;
}
template <typename To, typename From>
[[gnu::always_inline]] inline void VM_CopyCallerState(To* to, const From* from) {
    to->self = VM_Opaque(from->self);
    to->other = VM_Opaque(from->other);
    to->code = VM_Opaque(from->code);
    to->locals = VM_Opaque(from->locals);
    to->localsSerial = VM_Opaque(from->localsSerial);
    to->pc = VM_Opaque(from->pc);
    VM_StoreCounts(to, VM_Opaque(VM_LoadCounts(from)));
    to->args = VM_Opaque(from->args);
    to->marker = VM_Opaque(from->marker);
}
inline void VM_SaveCallerState(VMCallerState* to, const VMExecFrame* frame) { VM_CopyCallerState(to, frame); }
inline void VM_RestoreCallerState(VMExecFrame* frame, const VMCallerState* from) { VM_CopyCallerState(frame, from); }

// Process-wide VM state (main thread only).
extern VMExecFrame* g_VMCurrentFrame;
// The arguments the `argument` variables read are the running function's,
// which the running frame holds (a script call and its return write nothing
// else for them), except while native code runs something with arguments
// of its own (Script_Run): those are kept here with the frame that was
// running when they were given, and are the ones read while that frame is
// still the running one (an entry made meanwhile runs a frame of its own).
// Outside every entry, these are read.
struct VMNativeArguments {
    RValue* args = nullptr;
    int32_t count = 0;
    const VMExecFrame* frame = nullptr;
};
extern VMNativeArguments g_VMNativeArgs;
// Gives `args` (with `frame`, the running frame) to native code's run, until
// it is destroyed, when the arguments given before come back (also when the
// run ends by an exception).
class VMNativeArgumentsScope {
public:
    VMNativeArgumentsScope(RValue* args, int32_t count) : m_saved(g_VMNativeArgs) {
        g_VMNativeArgs = VMNativeArguments{args, count, g_VMCurrentFrame};
    }
    ~VMNativeArgumentsScope() { g_VMNativeArgs = m_saved; }
    VMNativeArgumentsScope(const VMNativeArgumentsScope&) = delete;
    VMNativeArgumentsScope& operator=(const VMNativeArgumentsScope&) = delete;

private:
    VMNativeArguments m_saved;
};
// Whether the `argument` variables read native code's arguments.
inline bool VM_ReadsNativeArguments() {
    return g_VMCurrentFrame == nullptr || g_VMCurrentFrame == g_VMNativeArgs.frame;
}
// The running function's arguments and their count, as the `argument`
// variables read them (asked at every event's entry, so kept in line).
inline RValue* VM_CurrentArgs() { return VM_ReadsNativeArguments() ? g_VMNativeArgs.args : g_VMCurrentFrame->args; }
inline int32_t VM_CurrentArgCount() {
    return VM_ReadsNativeArguments() ? g_VMNativeArgs.count : g_VMCurrentFrame->argCount;
}
// Hands out the serials of activations (never 0, never reused).
extern uint64_t g_VMLocalsSerial;
// The serial of every activation without a locals object. An instruction's
// cache is keyed by the serial of the activation that filled it, which
// fills it only with a cell of its locals object: no key ever holds this
// serial (the counter never reaches it), so such activations share it
// instead of taking one each.
inline constexpr uint64_t VM_NO_LOCALS_SERIAL = ~uint64_t{0};

// Runs a code unit's bytecode; `result` (or null) receives the function's
// result. `args` are moved into the VM and handed back as the callee left them.
void VM_ExecuteCode(CCode* code, CInstance* self, CInstance* other, RValue* result, ZZObjectBase* locals,
                    int32_t argCount, RValue* args);
// A script function that native code runs many times in a row under the
// same running frame (a built-in's callback, once for every item it walks):
// the entry's frame, its VM stack block and the op its code starts at are
// made once and kept from one run to the next, and each run's arguments are
// copied straight into the block and released there when the callee ends,
// where VM_ExecuteCode makes all of that, and moves the caller's arguments in
// and back out, on every entry. A run is otherwise that entry: the same
// refusals, the same frame (a run resets what the last one changed of it),
// the same result. The frame is prepared afresh when the code, its argument
// slots or the running frame's state it depends on differ from the last
// run's. Runs never nest: the frame is not running when a run begins (each
// walk has an entry of its own).
class VMRepeatedEntry {
public:
    VMRepeatedEntry() = default;
    ~VMRepeatedEntry();
    VMRepeatedEntry(const VMRepeatedEntry&) = delete;
    VMRepeatedEntry& operator=(const VMRepeatedEntry&) = delete;
    // As VM_ExecuteCode(code, self, other, result, no locals, argCount,
    // copies of the values `args` points at); the caller's values stay its own.
    void Run(CCode* code, CInstance* self, CInstance* other, RValue* result, int32_t argCount, const RValue* const* args);

private:
    // A zeroed frame, linked under the running frame, with a block (the one
    // it had when large enough) and `code` entered; false when no block
    // could be had.
    bool Prepare(CCode* code, int32_t n);

    VMFrameHome m_home;
    VMExecFrame& m_frame = m_home.Frame();  // no block until the first run
    CCode* m_code = nullptr;      // the code the frame was prepared for; null: none
    int32_t m_startNumber = 0;    // the number of its first instruction
    int32_t m_callerDepth = 0;    // the running frame's calls when it was prepared
    // The native stack's place at the first run let in since the frame was
    // prepared: a run from no deeper is let in for the same depths.
    uintptr_t m_letInAt = UINTPTR_MAX;
};
// The number of the frame's next instruction, and making instruction
// `number` the next.
inline int32_t VM_NextNumber(const VMExecFrame* frame) { return static_cast<int32_t>(frame->pc - frame->ops); }
inline void VM_SetNext(VMExecFrame* frame, int32_t number) { frame->pc = frame->ops + number; }
// The prepared instruction the frame is running (for helpers that are not
// handed it).
inline VMOp* VM_RunningOp(const VMExecFrame* frame) { return frame->pc - 1; }
// The op after the last of the frame's code (its end), or null while the
// frame has no code.
inline VMOp* VM_EndOp(const VMExecFrame* frame) { return frame->buffer != nullptr ? frame->buffer->end : nullptr; }
// Makes the frame run the instruction after the last (the end of the code).
inline void VM_SetAtEnd(VMExecFrame* frame) { frame->pc = VM_EndOp(frame); }
// Gives the frame a prepared buffer.
inline void VM_TakePrepared(VMExecFrame* frame, VMBuffer* buffer) {
    frame->buffer = buffer;
    frame->ops = buffer->ops;
}
// The running code's words and their size in bytes.
inline const uint32_t* VM_CodeWords(const VMExecFrame* frame) { return frame->buffer->words; }
inline int32_t VM_CodeSize(const VMExecFrame* frame) { return frame->buffer->size; }
// Whether the running instruction takes off a scope its code computed
// rather than wrote as a constant: such a scope may name an instance, never
// the containers on the stack (the code was checked without them there).
inline bool VM_ScopeComputed(const VMExecFrame* frame) {
    const uint8_t* computed = frame->buffer->computedScopes;
    return computed != nullptr && computed[frame->buffer->positions[VM_NextNumber(frame) - 1] / 4] != 0;
}
// Makes the frame run `buffer` (prepared here when it is not yet) from the
// instruction `number`.
inline void VM_SwitchBuffer(VMExecFrame* frame, VMBuffer* buffer, int32_t number) {
    if (frame->buffer != buffer || buffer->ops == nullptr) {
        if (buffer->ops == nullptr) buffer->Prepare();
        VM_TakePrepared(frame, buffer);
    }
    VM_SetNext(frame, number);
}
// Makes the frame run `buffer` from the byte position `pos`; a start that is
// no instruction of the code runs nothing.
inline void VM_EnterBuffer(VMExecFrame* frame, VMBuffer* buffer, int32_t pos) {
    if (buffer->ops == nullptr) buffer->Prepare();
    int32_t number = -1;
    if (pos >= 0 && pos < buffer->size && (pos & 3) == 0) number = buffer->offsetMap[pos >> 2];
    VM_SwitchBuffer(frame, buffer, number < 0 ? buffer->instructionCount : number);
}
// Whether one more script call in the frame would pass VM_MAX_CALL_DEPTH.
inline bool VM_CallTooDeep(const VMExecFrame* frame) {
    return frame->outerDepth + frame->callDepth + 1 >= VM_MAX_CALL_DEPTH;
}
// Refuses a call of `code` that VM_CallTooDeep forbids, through the VM's
// error: a script exception a try block can catch, or the fatal error; while
// errors are suppressed, every running frame stops.
void VM_CallTooDeepError(VMExecFrame* frame, const CCode* code);
// Whether native code may not run `code` now, nested in the running frame
// `caller` (null: none): past VM_MAX_CALL_DEPTH, VM_MAX_NATIVE_DEPTH or the
// native stack left. Refused as VM_CallTooDeepError refuses then.
bool VM_EntryTooDeep(VMExecFrame* caller, const CCode* code);
// Native stack an entry must find left below it; the rest is kept for
// reporting the error when an entry finds it short.
inline constexpr unsigned long VM_NATIVE_STACK_RESERVE = 256 * 1024;
// Whether VM_EntryTooDeep would refuse an entry from the running frame
// `caller`, asked without reporting anything (script_execute asks it on
// every call it runs in the frame).
inline bool VM_EntryWouldBeRefused(const VMExecFrame* caller) {
    return caller->outerDepth + caller->callDepth + 2 > VM_MAX_CALL_DEPTH ||
           caller->nativeDepth >= VM_MAX_NATIVE_DEPTH || NativeStack_Short(VM_NATIVE_STACK_RESERVE);
}
// As VM_EntryWouldBeRefused, calling nothing: also true while the thread's
// stack bounds were never read (NativeStack_ShortInPlace).
[[gnu::always_inline]] inline bool VM_EntryWouldBeRefusedInPlace(const VMExecFrame* caller) {
    return caller->outerDepth + caller->callDepth + 2 > VM_MAX_CALL_DEPTH ||
           caller->nativeDepth >= VM_MAX_NATIVE_DEPTH || NativeStack_ShortInPlace(VM_NATIVE_STACK_RESERVE);
}
// Returns from the innermost script call of a frame; the new stack top.
uint8_t* VM_LeaveFrame(VMExecFrame* frame);
// Returns from the innermost script call, whose code ended without `ret`,
// with its result on the caller's stack (the number 0, or undefined for a
// call a built-in entered); the new stack top.
uint8_t* VM_LeaveAtEndOfCode(VMExecFrame* frame);
// Grows the frame's stack when less than VM_STACK_RESERVE bytes are left
// below `sp`; the (possibly moved) stack top, or null when the growth was
// refused (VM_EnsureStack).
uint8_t* VM_GrowStack(uint8_t* sp, VMExecFrame* frame);
// Gives every running frame the stack limit that the state of a throw asks
// for (called when a throw is armed: each loop then sees it before its next
// instruction, where it would otherwise test for it after every one).
void VM_DivertRunningFrames();
// As VM_GrowStack, making room for `bytes` more bytes below `sp` plus the
// reserve. Null when the room would take the blocks of the running entries
// past VM_MAX_STACK_BYTES or cannot be allocated: the error has been raised
// (VM_StackRefusedError), nothing has moved, and the caller writes nothing
// more below `sp` and returns.
uint8_t* VM_EnsureStack(uint8_t* sp, VMExecFrame* frame, int64_t bytes);
// The bytes the blocks of `frame` and of the entries it runs inside hold.
int64_t VM_StackBytesInUse(const VMExecFrame* frame);
// Refuses the growth of the frame's block to `wanted` bytes through the VM's
// error (as VM_CallTooDeepError refuses a call): past VM_MAX_STACK_BYTES
// when `tooLarge`, else for want of memory.
void VM_StackRefusedError(VMExecFrame* frame, int64_t wanted, bool tooLarge);
// Stops the frame's running code: position at the end, no nested calls.
// Where it stopped is kept, for the calls and stack items to be released
// when the loop has ended (VMTry_UnwindStopped).
void VM_StopRunningCode(VMExecFrame* frame);
// Moves the frame to a new byte position (a branch target); false, with the
// code stopped after a VM error, when the target is not an instruction of the code.
bool VM_JumpTo(VMExecFrame* frame, int64_t target, const char* handlerName);

// The native stack handlers that run the next instruction themselves
// instead of returning to the dispatch loop may take before they go back to
// it. Their calls of the next handler are tail calls in an optimised build,
// so that the stack stays where the loop left it however long they go on;
// where one is not (an unoptimised or instrumented build, or a handler the
// compiler could not end so), each adds its frame, and the floor bounds the
// growth. Tested against the stack pointer, which costs no store: a count of
// rounds in the frame cost a load and a store at every call, return and
// jump, each waiting on the last.
inline constexpr uintptr_t VM_CHAIN_STACK_BYTES = 4096;
// Set when the loop begins, from where it stands.
[[gnu::always_inline]] inline void VM_SetChainFloor(VMExecFrame* frame) {
    frame->chainFloor = NativeStack_At() - VM_CHAIN_STACK_BYTES;
}
[[gnu::always_inline]] inline bool VM_ChainTooDeep(const VMExecFrame* frame) {
    return NativeStack_At() < frame->chainFloor;
}

// Runs the handler of the instruction `op` at once, as the dispatch loop
// would: only when the stack has its reserve (and so no throw is pending)
// and the chain has not taken its share of the native stack; otherwise back
// to the loop, which runs it. The end of the code runs here too: its
// handler leaves a call as the loop would have it leave, and at the entry's
// own depth ends the loop, which then reads nothing off the stack (no `ret`
// set a result).
[[gnu::always_inline]] inline uint8_t* VM_RunOp(VMExecFrame* frame, VMOp* op, uint8_t* sp) {
    if (sp < frame->stackLimit || VM_ChainTooDeep(frame)) {
        frame->pc = op;
        return sp;
    }
    frame->pc = op + 1;
    return op->handler(op, sp, frame);
}

// Byte position of the instruction after the one being executed (where a
// branch offset counts from).
inline int32_t VM_NextPos(const VMExecFrame* frame) { return frame->buffer->positions[VM_NextNumber(frame)]; }

// Byte position of the instruction being executed.
inline int32_t VM_ExecPos(const VMExecFrame* frame) {
    int32_t next = VM_NextNumber(frame);
    return next > 0 && frame->buffer != nullptr && frame->buffer->positions != nullptr ? frame->buffer->positions[next - 1] : 0;
}

// The handler after the last instruction of every code: the running
// function ends there without `ret` and returns the number 0; at call depth
// 0 the stack stays as it is and the loop ends (the handler returns null).
uint8_t* VM_EndOfCode(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// Handlers of `ret` and `exit`.
uint8_t* DoRet(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// As DoRet, for prepared code alone: the common return runs the caller's
// next instruction itself (VM_RunOp) instead of going back to the loop.
uint8_t* DoRetPrepared(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// As DoRetPrepared for a `ret.v`, whose type preparation has read.
uint8_t* DoRetValuePrepared(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoExit(VMOp* op, uint8_t* sp, VMExecFrame* frame);
