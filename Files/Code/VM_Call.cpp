// "call": built-ins and extension functions run inside the handler; scripts
// and script methods continue in the same loop behind a frame marker.
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_LocalsHome.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Call.h"
#include "Files/Code/VM_FastHandlers.h"
#include "Files/Code/VM_Fused.h"
#include "Files/Code/VM_ScriptExecuteSite.h"
#include "Files/Extension/Extension.h"
#include "Files/Code/JSError.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Option/Options.h"
#include "Platform/MemoryManager.h"

namespace {

// Whether a code unit has locals of its own to take when it is entered.
[[gnu::always_inline]] inline bool DeclaresLocals(const CCode* code) {
    return (code->codeFlags & CODEFLAG_NO_LOCALS) == 0 && code->locals > 0;
}

// A script call's site keeps the start it enters its unit at as its target,
// the complement (negative) for a unit that declares locals, so that the
// common call tells the two apart by the sign instead of by the unit's flags
// and count (neither changes while the unit lives). Only a site whose
// memory holds (its stamp) has a start. The push joined with a call of
// script_execute keeps its copy of the call's memory so too.
[[gnu::always_inline]] inline int32_t CallSiteTarget(const CCode* code, int32_t start) {
    return DeclaresLocals(code) ? ~start : start;
}
[[gnu::always_inline]] inline int32_t CallSiteStart(const VMOp* op) {
    return op->target < 0 ? ~op->target : op->target;
}

// A built-in whose memory could not be had gave whatever result it could:
// the failure, which the memory manager could not raise inside it, is
// raised now in place of that result.
[[gnu::cold, gnu::noinline]] void RaiseFailureOfCall(RValue* result) {
    if (SuppressErrors) return;
    RValue_Free(result);
    RuntimeError_RaiseUnraisedAllocationFailure();
}


// Releases the arguments a finished call consumed and puts its result in
// their place; `end` is just above the last item the call took. Only an
// argument of a kind that may hold a reference (a string, array, object or
// pointer) is looked at further: the slots of the rest are simply given up
// with the stack, as the common numbers are. Taken in line: every built-in
// call ends here, and a call of its own saved and restored the caller's
// registers around a loop that usually looks at a few numbers.
[[gnu::always_inline]] inline uint8_t* FinishNativeCall(uint8_t* end, RValue* args, int32_t argc, RValue* result) {
    for (int32_t i = 0; i < argc; ++i) {
        if (RValue_KindMayOwn(args[i].kind)) RValue_Free(&args[i]);
    }
    // Word by word: a routine writes a result of any kind but a number in
    // more than one store (VM_LoadItemWords).
    uint8_t* top = end - sizeof(RValue);
    VM_StoreItemWords(top, VM_LoadItemWords(reinterpret_cast<const uint8_t*>(result)));
    return top;
}

// Native routines take their arguments as an array of values: a block lying
// off the values' alignment is moved down onto it while the routine runs
// (the reserve below the stack top has room), and back when the call ends
// without a result, so that the items lie where the stack says.
class NativeArgs {
public:
    NativeArgs(uint8_t* sp, int32_t argc)
        : m_sp(sp), m_at(sp - (reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1))),
          m_bytes(vm::VALUE_SIZE * static_cast<size_t>(argc)) {
        if (m_at != m_sp) std::memmove(m_at, m_sp, m_bytes);
    }
    ~NativeArgs() {
        if (m_at != m_sp && !m_consumed) std::memmove(m_sp, m_at, m_bytes);
    }
    NativeArgs(const NativeArgs&) = delete;
    NativeArgs& operator=(const NativeArgs&) = delete;
    RValue* Values() const { return reinterpret_cast<RValue*>(m_at); }
    // The arguments are released and the result takes their place.
    void Consumed() { m_consumed = true; }

private:
    uint8_t* m_sp;
    uint8_t* m_at;
    size_t m_bytes;
    bool m_consumed = false;
};

// A built-in's call with its arguments at `args`, on the values' alignment:
// the result in `result`; false when the frame stopped in it (the arguments
// are then left as they lie).
[[gnu::always_inline]] inline bool RunBuiltin(BuiltinFunctionEntry* entry, int32_t id, int32_t argc, RValue* args,
                                              RValue* result, VMExecFrame* frame) {
    RValue_InitUndefined(result);
    GCTempRoots_Push(nullptr);
    {
        ProfilerSection section(Profiler::KIND_BUILTIN, static_cast<uint32_t>(id));
        Builtin_Call(entry, *result, frame->self, frame->other, argc, args);
    }
    GCTempRoots_Pop();
    g_VMCurrentFrame = frame;
    if (__builtin_expect(g_MemoryUnraisedFailure != 0, 0)) RaiseFailureOfCall(result);
    return !frame->stopped;
}

// A built-in's call whose arguments lie off the values' alignment: they are
// moved onto it for the call.
[[gnu::noinline]] uint8_t* CallBuiltinMoved(BuiltinFunctionEntry* entry, int32_t id, int32_t argc, uint8_t* sp,
                                            VMExecFrame* frame) {
    NativeArgs args(sp, argc);
    RValue result;
    if (!RunBuiltin(entry, id, argc, args.Values(), &result, frame)) return sp;
    args.Consumed();
    return FinishNativeCall(sp + vm::VALUE_SIZE * static_cast<int64_t>(argc), args.Values(), argc, &result);
}

// Arguments already on the values' alignment, as they usually are, are used
// where they lie: the common call keeps nothing for moving them back.
uint8_t* CallBuiltin(int32_t id, int32_t argc, uint8_t* sp, VMExecFrame* frame) {
    BuiltinFunctionEntry* entry = Builtin_Entry(id);
    if (entry == nullptr || entry->routine == nullptr) {
        VM_Error(frame, "DoCall :: built-in function %d does not exist", id);
        return sp;
    }
    if (__builtin_expect((reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) != 0, 0))
        return CallBuiltinMoved(entry, id, argc, sp, frame);
    auto* args = reinterpret_cast<RValue*>(sp);
    RValue result;
    if (!RunBuiltin(entry, id, argc, args, &result, frame)) return sp;
    return FinishNativeCall(sp + vm::VALUE_SIZE * static_cast<int64_t>(argc), args, argc, &result);
}

uint8_t* CallExtension(int32_t index, int32_t argc, uint8_t* sp, VMExecFrame* frame) {
    NativeArgs args(sp, argc);
    RValue result;
    RValue_InitUndefined(&result);
    Extension_CallFunction(frame->self, frame->other, index, argc, args.Values(), &result);
    g_VMCurrentFrame = frame;
    args.Consumed();
    return FinishNativeCall(sp + vm::VALUE_SIZE * static_cast<int64_t>(argc), args.Values(), argc, &result);
}

// Function id 500000 names the extension function of index 0, though its
// call sites take the script handler (ids up to 500000 are scripts there):
// when no script answers it, an extension function 0 that can be called
// is, and true; otherwise nothing has changed and the script call goes on
// to report the missing script.
bool CallExtensionZero(int32_t argc, uint8_t** sp, VMExecFrame* frame) {
    NativeArgs args(*sp, argc);
    RValue result;
    RValue_InitUndefined(&result);
    if (!Extension_CallFunction(frame->self, frame->other, 0, argc, args.Values(), &result)) return false;
    g_VMCurrentFrame = frame;
    args.Consumed();
    *sp = FinishNativeCall(*sp + vm::VALUE_SIZE * static_cast<int64_t>(argc), args.Values(), argc, &result);
    return true;
}

// A call.v that cannot call: the callee, the self value and the arguments
// give way to an undefined result, so that the code goes on with the stack
// it expects (`pad` bytes lie between the items and the caller's).
uint8_t* AbandonValueCall(uint8_t* sp, int32_t argc, int32_t pad) {
    uint8_t* end = sp + vm::VALUE_SIZE * (2 + static_cast<int64_t>(argc));
    for (uint8_t* p = sp + vm::VALUE_SIZE; p < end; p += vm::VALUE_SIZE) VM_FreeValue(p);
    uint8_t* top = end + pad - sizeof(RValue);
    VM_StoreUndefined(top);
    return top;
}

// The object holding a bound method's leading arguments (its members 0 to
// slot count - 1), or null when the method has none.
ZZObjectBase* BoundArguments(CScriptRef* method) {
    RValue* boundArgs = Method_BoundArgsMember(method);
    if (boundArgs == nullptr || !RValue_IsObject(boundArgs) || boundArgs->obj == nullptr) return nullptr;
    ZZObjectBase* b = boundArgs->obj;
    RValue* held = b->slots != nullptr && b->slotCapacity > 1 ? &b->slots[1] : b->FindOrAddOwnSlot(1);
    if (held == nullptr || !RValue_IsObject(held)) return nullptr;
    return held->obj;
}

// Releases the self value or the callee of a call.v; an object holds no
// reference to give back.
[[gnu::always_inline]] inline void DropCallItem(RValue* item) {
    if (RValue_Kind(item) == KIND_OBJECT) RValue_InitUndefined(item);
    else RValue_Free(item);
}

// Whether a method value runs with the object it is bound to as self.
[[gnu::always_inline]] inline bool HasBoundSelf(const CScriptRef* method) {
    return method->boundSelf.kind == KIND_OBJECT && method->boundSelf.obj != nullptr;
}

// The number of bound arguments a method bound to an object places before
// argument 0 (`a` from BoundArguments).
[[gnu::always_inline]] inline int32_t BoundCount(const ZZObjectBase* a) {
    return a != nullptr ? static_cast<int32_t>(a->slotCount) : 0;
}

// A call.v refused before it changed anything: its items go back where the
// stack says they are (`pad` bytes up), and the code goes on to the error.
uint8_t* RefusedValueCall(uint8_t* sp, int32_t argc, int32_t pad) {
    if (pad != 0) std::memmove(sp + pad, sp, vm::VALUE_SIZE * (2 + static_cast<size_t>(argc)));
    return sp + pad;
}

// Makes `bytes` of room below a call.v's items at `*sp` (moved with the
// stack) before the call writes there; false when the growth was refused.
// A call that needs no growth pays one comparison.
[[gnu::always_inline]] inline bool MakeCallRoom(uint8_t** sp, int64_t bytes, VMExecFrame* frame) {
    if (__builtin_expect(*sp - frame->block >= bytes + VM_STACK_RESERVE, 1)) return true;
    uint8_t* grown = VM_EnsureStack(*sp, frame, bytes);
    if (grown == nullptr) return false;
    *sp = grown;
    return true;
}

// For a method bound to an object: its bound arguments `a` placed before
// argument 0 (over the self value and the callee, then below `sp`, where
// the caller made the room). The arguments' new start.
[[gnu::always_inline]] inline RValue* BindCall(ZZObjectBase* a, uint8_t* sp, int32_t* argc) {
    int32_t count = BoundCount(a);
    auto* args = reinterpret_cast<RValue*>(sp + 2 * vm::VALUE_SIZE);
    DropCallItem(&args[-1]);
    DropCallItem(&args[-2]);
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue* member = a->slots != nullptr && static_cast<uint32_t>(i) < a->slotCapacity ? &a->slots[i]
                                                                                          : a->FindOrAddOwnSlot(i);
        --args;
        if (member != nullptr) RValue_CopyIntoUnheld(args, member);
        else RValue_InitUndefined(args);
        ++*argc;
    }
    return args;
}

CInstance* CalleeSelf(VMExecFrame* frame, const RValue* selfValue, bool native) {
    switch (RValue_Kind(selfValue)) {
    case KIND_PTR:
    case KIND_OBJECT: return reinterpret_cast<CInstance*>(selfValue->ptr);
    case KIND_REF: {
        int32_t id = RValue_ToInt32(selfValue);
        ZZObjectBase* object = VM_InstanceById(frame, id);
        if (object != nullptr) return AsInstance(object);
        if (native) {
            RuntimeError_Report("Unable to get object for index %d\n", id);
            return nullptr;
        }
        return frame->self;
    }
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64: return frame->self;
    default: return native ? frame->self : nullptr;
    }
}

// Enters a script method's code (defined with the entry of scripts below).
[[gnu::always_inline]] inline uint8_t* EnterMethodCode(CScript* script, int32_t argc, RValue* args,
                                                       VMExecFrame* frame, CInstance* self, ZZObjectBase* locals,
                                                       int32_t pad);
// Enters a script method's code as a direct script call is entered, when
// the call needs nothing more; null when it takes the general way (defined
// with the entry of scripts below).
[[gnu::always_inline]] inline uint8_t* EnterMethodPlain(CScriptRef* method, CCode* code, int32_t argc, uint8_t* sp,
                                                        VMExecFrame* frame);

uint8_t* CallScriptMethod(CScriptRef* method, uint8_t* sp, int32_t argc, VMExecFrame* frame, int32_t pad) {
    CCode* code = method->script->code;
    bool boundSelf = HasBoundSelf(method);
    ZZObjectBase* bound = boundSelf ? BoundArguments(method) : nullptr;
    int64_t given = static_cast<int64_t>(argc) + BoundCount(bound);
    double wanted = Method_Length(method);
    int64_t extra = wanted > given && wanted < 65536.0 ? static_cast<int64_t>(wanted) - given : 0;
    // The room for all the call places below its items, made before it
    // changes any: the bound arguments, the arguments up to the method's
    // length and what the entry adds (declared arguments, the marker).
    int64_t declared = code != nullptr ? code->arguments : 0;
    int64_t missing = declared > given + extra ? declared - given - extra : 0;
    int64_t room = vm::VALUE_SIZE * (BoundCount(bound) + extra + missing) +
                   static_cast<int64_t>(sizeof(VMFrameMarker) + alignof(RValue));
    if (!MakeCallRoom(&sp, room, frame)) return RefusedValueCall(sp, argc, pad);
    // Locals that lead on to captured ones, or that outlive the call, are
    // the activation's own object; every other call takes its unit's shared
    // one as it enters (and a unit without locals gets none).
    ZZObjectBase* locals = nullptr;
    uint64_t localsSerial = 0;
    if (code != nullptr && DeclaresLocals(code) &&
        (RValue_IsObject(&method->captured) || (code->codeFlags & CODEFLAG_KEEPS_LOCALS) != 0)) {
        locals = Locals_Create(code->locals);
        localsSerial = ++g_VMLocalsSerial;
        if (locals != nullptr && RValue_IsObject(&method->captured)) locals->prev = method->captured.obj;
    }
    RValue* args;
    CInstance* calleeSelf;
    if (boundSelf) {
        calleeSelf = AsInstance(method->boundSelf.obj);
        args = BindCall(bound, sp, &argc);
    } else {
        args = reinterpret_cast<RValue*>(sp + 2 * vm::VALUE_SIZE);
        calleeSelf = CalleeSelf(frame, &args[-1], false);
        DropCallItem(&args[-1]);
        DropCallItem(&args[-2]);
    }
    if (extra > 0) {
        auto count = static_cast<int32_t>(wanted);
        if (argc > 0) std::memmove(args - extra, args, sizeof(RValue) * static_cast<uint32_t>(argc));
        args -= extra;
        for (int32_t i = argc; i < count; ++i) RValue_InitUndefined(&args[i]);
        argc = count;
    }
    if (locals == nullptr) return EnterMethodCode(method->script, argc, args, frame, calleeSelf, nullptr, pad);
    int32_t depthBefore = frame->callDepth;
    uint8_t* top = EnterMethodCode(method->script, argc, args, frame, calleeSelf, locals, pad);
    if (frame->callDepth == depthBefore) {
        // Nothing was entered: the locals made for it are not needed.
        Locals_Free(locals);
        return top;
    }
    frame->localsSerial = localsSerial;
    // Locals kept beyond the call are not given back at its return.
    if ((code->codeFlags & CODEFLAG_KEEPS_LOCALS) == 0) frame->localsSupplied = 0;
    return top;
}

uint8_t* CallNativeMethod(CScriptRef* method, uint8_t* sp, int32_t argc, VMExecFrame* frame, int32_t pad) {
    RValue* args;
    CInstance* self;
    int64_t endOffset = vm::VALUE_SIZE * (2 + static_cast<int64_t>(argc)) + pad;
    if (HasBoundSelf(method)) {
        ZZObjectBase* bound = BoundArguments(method);
        if (!MakeCallRoom(&sp, vm::VALUE_SIZE * static_cast<int64_t>(BoundCount(bound)), frame)) {
            return RefusedValueCall(sp, argc, pad);
        }
        self = AsInstance(method->boundSelf.obj);
        args = BindCall(bound, sp, &argc);
    } else {
        args = reinterpret_cast<RValue*>(sp + 2 * vm::VALUE_SIZE);
        self = CalleeSelf(frame, &args[-1], true);
        DropCallItem(&args[-1]);
        DropCallItem(&args[-2]);
    }
    uint8_t* end = sp + endOffset;
    RValue result;
    RValue_InitUndefined(&result);
    GCTempRoots_Push(nullptr);
    Builtin_CallRoutine(method->routine, method->routineArgCount, result, self, frame->other, argc, args);
    GCTempRoots_Pop();
    g_VMCurrentFrame = frame;
    if (__builtin_expect(g_MemoryUnraisedFailure != 0, 0)) RaiseFailureOfCall(&result);
    if (frame->stopped) return sp;
    return FinishNativeCall(end, args, argc, &result);
}

[[gnu::noinline]] uint8_t* CallValue(uint32_t word, uint8_t* sp, VMExecFrame* frame) {
    int32_t argc = vm::CallArgCountOf(word);
    if (!VM_HasItems(frame, sp, vm::VALUE_SIZE * (2 + argc))) {
        VM_StackUnderflow(frame, "DoCall");
        return sp;
    }
    // The callee, the self value and the arguments are used as values in
    // place: off the values' alignment, they are moved down onto it, and the
    // result skips the bytes left between them and the caller's items.
    auto pad = static_cast<int32_t>(reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1));
    if (pad != 0) {
        std::memmove(sp - pad, sp, vm::VALUE_SIZE * (2 + static_cast<size_t>(argc)));
        sp -= pad;
    }
    RValue* callee = VM_Value(sp);
    // A method value is the common callee; function ids are resolved.
    CScriptRef* method = RValue_Kind(callee) == KIND_OBJECT && IsMethodObject(callee->obj) ? AsMethod(callee->obj)
                                                                                          : Method_ResolveCallee(callee);
    if (method == nullptr) {
        if (RValue_IsUnset(callee)) JS_ThrowReferenceError("Invalid callv target");
        else if (!IgnoreBadReferences) JS_ReportError("Invalid callv target #2");
        return AbandonValueCall(sp, argc, pad);
    }
    if (method->script != nullptr) {
        const CCode* code = method->script->code;
        if (code != nullptr && code->codeBuffer != nullptr) {
            if (VM_CallTooDeep(frame)) {
                uint8_t* top = RefusedValueCall(sp, argc, pad);
                VM_CallTooDeepError(frame, code);
                return top;
            }
            if (pad == 0) {
                if (uint8_t* top = EnterMethodPlain(method, method->script->code, argc, sp, frame)) return top;
            }
        }
        return CallScriptMethod(method, sp, argc, frame, pad);
    }
    if (method->routine != nullptr) return CallNativeMethod(method, sp, argc, frame, pad);
    JS_ReportError("Invalid callv target #1");
    return AbandonValueCall(sp, argc, pad);
}

} // namespace

namespace {

// A function with static variables sees them through self's prototype while
// it runs; the marker keeps the prototype that the return puts back.
[[gnu::noinline]] void InstallStatics(CCode* code, VMFrameMarker* marker, VMExecFrame* frame) {
    ZZObjectBase* selfObject = ObjectOf(frame->self);
    if (selfObject == nullptr) return;
    marker->savedPrototype = selfObject->prototype;
    if (selfObject == GlobalObject) return;
    ZZObjectBase* statics = code->GetStatics();
    if (statics != nullptr) {
        statics->className = code->name;
        if (marker->savedPrototype == nullptr) marker->savedPrototype = VM_NoPrototype();
        selfObject->prototype = statics;
    }
}

// Writes the marker of a call below `args` and switches the frame to the
// callee's code and `self`, running from the instruction `number` of its
// (prepared) buffer. A `recursive` call runs the frame's own code, which
// has no statics; other code's statics go onto the callee's self, so self
// switches first. A `plain` entry calls nothing: its caller found the
// buffer prepared and no statics, and took the unit's locals in place
// (`locals`, named by `serial`; null for a unit without). The new stack top.
// A call `byBuiltin` (script_execute's) counts as a level of native nesting.
// A call that `keepsLocals` is a recursion whose callee goes on with the
// running activation's locals object, serial and code, which the frame
// holds already: its caller moved the running activation's values aside,
// and the callee takes the object again. It is the recursion's own call,
// never a built-in's, with its arguments straight above the marker (no
// pad), which its return (RestoreRecursionCaller) relies on.
// A call that `keepsSelf` runs the callee with the caller's self (`self` is
// the frame's), which the frame holds already.
// A plain entry that `startsHere` leaves the frame's next instruction to its
// caller, which runs the callee's first instruction itself (RunCalleeAt).
// One that `leavesCounts` leaves the argument count and how the locals came
// (taken in place) to its caller too, which reads the count from the call
// site only then, so that the entry keeps no register for it (`argc` unused).
template <bool recursive, bool plain = false, bool byBuiltin = false, bool keepsLocals = false, bool keepsSelf = false,
          bool startsHere = false, bool leavesCounts = false>
[[gnu::always_inline]] inline uint8_t* EnterCallee(CCode* code, int32_t number, int32_t argc, RValue* args,
                                                   VMExecFrame* frame, CInstance* self, ZZObjectBase* locals,
                                                   int32_t pad = 0, uint64_t serial = 0) {
    static_assert(!keepsLocals || (plain && keepsSelf && !byBuiltin), "a level taken again is the recursion's own call");
    static_assert(!leavesCounts || (plain && !keepsLocals), "only a plain entry's counts are its caller's");
    auto* marker = reinterpret_cast<VMFrameMarker*>(reinterpret_cast<uint8_t*>(args) - sizeof(VMFrameMarker));
    VM_WriteMarkerHead(marker, static_cast<uint16_t>(pad), byBuiltin);
    if constexpr (byBuiltin) ++frame->nativeDepth;
    VM_SaveCallerState(&marker->caller, frame);
    marker->tryRecords = nullptr;
    marker->savedPrototype = nullptr;

    frame->marker = marker;
    frame->args = args;
    if constexpr (keepsSelf) {
        // The value just saved, without reading the frame again.
        self = marker->caller.self;
    } else {
        frame->self = self;
    }
    CurrentArrayOwner = reinterpret_cast<int64_t>(self);
    if constexpr (recursive) {
        VM_SetNext(frame, number);
    } else if constexpr (plain) {
        // A recursion that keeps the locals goes on in the frame's code and
        // buffer, as a recursive entry does.
        if constexpr (!keepsLocals) {
            frame->code = code;
            VMBuffer* buffer = code->codeBuffer;
            if (frame->buffer != buffer) VM_TakePrepared(frame, buffer);
        }
        if constexpr (!startsHere) VM_SetNext(frame, number);
    } else {
        frame->code = code;
        if (__builtin_expect((code->codeFlags & CODEFLAG_STATICS) != 0, 0)) InstallStatics(code, marker, frame);
        VM_SwitchBuffer(frame, code->codeBuffer, number);
    }
    int32_t supplied;
    if constexpr (keepsLocals) {
        // The frame holds the callee's locals object and serial already; its
        // return finds the outer activation's values to put back by this.
        supplied = VM_LOCALS_TAKEN_AGAIN;
    } else if constexpr (plain) {
        frame->locals = locals;
        // Locals taken in place are the unit's own (a unit that may use
        // none is never asked for them), to be given back; without a locals
        // object the count of supplied ones is never read.
        supplied = 0;
        frame->localsSerial = locals != nullptr ? serial : VM_NO_LOCALS_SERIAL;
    } else if ((code->codeFlags & CODEFLAG_NO_LOCALS) != 0) {
        frame->locals = nullptr;
        supplied = 1;
        frame->localsSerial = VM_NO_LOCALS_SERIAL;
    } else if (locals != nullptr) {
        frame->locals = locals;
        supplied = 1;
        frame->localsSerial = ++g_VMLocalsSerial;
    } else {
        frame->locals = code->locals > 0 ? Locals_Take(code, &frame->localsSerial) : nullptr;
        if (frame->locals == nullptr) frame->localsSerial = VM_NO_LOCALS_SERIAL;
        supplied = 0;
    }
    if constexpr (!leavesCounts) VM_StoreCounts(frame, VM_Counts(argc, supplied));
    ++frame->callDepth;
    return reinterpret_cast<uint8_t*>(marker);
}

// EnterCallee's plain entry of a callee that runs with the caller's self.
template <bool byBuiltin = false, bool keepsLocals = false, bool startsHere = false, bool leavesCounts = false>
[[gnu::always_inline]] inline uint8_t* EnterPlainInSelf(CCode* code, int32_t number, int32_t argc, RValue* args,
                                                        VMExecFrame* frame, ZZObjectBase* locals, uint64_t serial = 0) {
    return EnterCallee<false, true, byBuiltin, keepsLocals, true, startsHere, leavesCounts>(code, number, argc, args,
                                                                                            frame, nullptr, locals, 0,
                                                                                            serial);
}

// Runs the instruction the entry made the frame's next (the callee's first)
// at once, as VM_RunOp does, instead of going back to the loop for it.
// Only the call handlers of prepared code do: the debug loop runs each
// instruction itself, where it stops at breakpoints. VM_RunOp's test for the
// end of the code is left out: the entry has just made a call, so the end's
// handler, when a callee's code is empty, leaves that call as the loop would
// have it leave, and never ends the loop (it does so only at depth 0).
[[gnu::always_inline]] inline uint8_t* RunCalleeStart(VMExecFrame* frame, uint8_t* top) {
    VMOp* op = frame->pc;
    if (top < frame->stackLimit || VM_ChainTooDeep(frame)) return top;
    frame->pc = op + 1;
    return op->handler(op, top, frame);
}

// RunCalleeStart for an entry whose marker lies at or above the stack limit,
// which the call's test of room (HasRoomWithinLimit) has shown, and whose
// first instruction is `op`: the limit is not tested again.
[[gnu::always_inline]] inline uint8_t* RunCalleeOpWithinLimit(VMExecFrame* frame, uint8_t* top, VMOp* op) {
    if (__builtin_expect(VM_ChainTooDeep(frame), 0)) {
        frame->pc = op;
        return top;
    }
    frame->pc = op + 1;
    return op->handler(op, top, frame);
}

// The same for an entry that left the frame's next instruction to it
// (`startsHere`): the callee's instruction `number`, whose op is written to
// the frame once.
[[gnu::always_inline]] inline uint8_t* RunCalleeAt(VMExecFrame* frame, uint8_t* top, int32_t number) {
    return RunCalleeOpWithinLimit(frame, top, frame->ops + number);
}

// The number of the instruction at a code unit's start, or -1 when the start
// is no instruction of its (prepared) buffer.
inline int32_t StartNumber(const VMBuffer* buffer, int32_t start) {
    if (start < 0 || start >= buffer->size || (start & 3) != 0) return -1;
    return buffer->offsetMap[start >> 2];
}

// Opens the profiler's section of the call just entered, owned by its
// marker, whose return closes it (VM_Exec.cpp's ReturnNotPlain, or
// LeaveCall however else the call ends). Every script call comes here
// while the profiler captures, from the profiled entries or the general
// one: HasRoomForDirectCall then sends none the direct way.
[[gnu::always_inline]] inline void OpenCallSection(VMExecFrame* frame, const CCode* code) {
    VMFrameMarker* marker = frame->marker;
    Profiler::BeginOwned(Profiler::KIND_CODE, static_cast<uint32_t>(code->index), marker);
    if (marker->savedPrototype == nullptr) marker->savedPrototype = VM_ProfiledCall();
}
[[gnu::noinline, gnu::cold]] void VMCallOpenProfilerSection(VMExecFrame* frame, const CCode* code) {
    OpenCallSection(frame, code);
}

} // namespace

uint8_t* VM_CallScriptDirect(CScript* script, int32_t argc, uint8_t* argsAt, uint8_t* sp, VMExecFrame* frame,
                             CInstance* self, ZZObjectBase* locals, int32_t pad) {
    if (script == nullptr) {
        VM_Error(frame, "call to non-existent script\n");
        return sp;
    }
    CCode* code = script->code;
    if (code == nullptr || code->codeBuffer == nullptr) {
        for (int32_t i = 0; i < argc; ++i) VM_FreeValue(argsAt + vm::VALUE_SIZE * i);
        uint8_t* top = argsAt + vm::VALUE_SIZE * static_cast<int64_t>(argc) + pad - sizeof(RValue);
        VM_StoreUndefined(top);
        return top;
    }
    if (VM_CallTooDeep(frame)) {
        VM_CallTooDeepError(frame, code);
        return sp;
    }
    if (g_ScriptCallTrace) g_RunnerConsole->Output("script call = %s\n", script->name ? script->name : "");
    int32_t declared = code->arguments;
    int32_t missing = declared > argc ? declared - argc : 0;
    uint8_t* moved = VM_EnsureStack(argsAt, frame,
                                    static_cast<int32_t>(sizeof(VMFrameMarker) + alignof(RValue)) + vm::VALUE_SIZE * missing);
    // Refused before anything moved (a method call made its room before it
    // placed its arguments, so it is never refused here).
    if (moved == nullptr) return sp;
    // The callee reads its arguments and the marker in place: they go down
    // onto the values' alignment, and the result skips the bytes left over.
    auto misaligned = static_cast<int32_t>(reinterpret_cast<uintptr_t>(moved) & (alignof(RValue) - 1));
    if (misaligned != 0) {
        std::memmove(moved - misaligned, moved, vm::VALUE_SIZE * static_cast<size_t>(argc));
        moved -= misaligned;
        pad += misaligned;
    }
    auto* args = reinterpret_cast<RValue*>(moved);
    if (missing > 0) {
        if (argc > 0) std::memmove(args - missing, args, sizeof(RValue) * static_cast<uint32_t>(argc));
        args -= missing;
        for (int32_t i = argc; i < declared; ++i) RValue_InitUndefined(&args[i]);
        argc = declared;
    }
    VMBuffer* buffer = code->codeBuffer;
    if (buffer->ops == nullptr) buffer->Prepare();
    int32_t number = StartNumber(buffer, code->start);
    uint8_t* top = EnterCallee<false>(code, number < 0 ? buffer->instructionCount : number, argc, args, frame, self,
                                      locals, pad);
    if (__builtin_expect(g_ProfilerCapturing, 0)) VMCallOpenProfilerSection(frame, code);
    return top;
}

uint8_t* DoCallBuiltin(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    int32_t argc = vm::CallArgCountOf(word);
    if (!VM_HasItems(frame, sp, vm::VALUE_SIZE * argc)) {
        VM_StackUnderflow(frame, "DoCall");
        return sp;
    }
    return CallBuiltin(static_cast<int32_t>(extra[0]), argc, sp, frame);
}

namespace {

// Whether the stack at `sp` lets a call need nothing but the marker and the
// frame switch: arguments on the values' alignment, no tracing or
// profiling (whose calls go through VM_CallScriptDirect), and room for the
// marker.
[[gnu::always_inline]] inline bool HasRoomForDirectCall(const uint8_t* sp, const VMExecFrame* frame) {
    return (reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) == 0 && !g_ScriptCallsWatched &&
           sp - frame->block >= static_cast<int64_t>(sizeof(VMFrameMarker)) + VM_STACK_RESERVE;
}

// HasRoomForDirectCall measured against the frame's stack limit rather than
// its block: the same test while the limit is the block's reserve, and one
// that fails while the limit is diverted (a throw on its way, a debugger's
// step), when the general way enters the call and the loop then sees the
// limit before the callee's first instruction, as it would have after the
// direct entry. The callee's start then runs without testing it again.
[[gnu::always_inline]] inline bool HasRoomWithinLimit(const uint8_t* sp, const VMExecFrame* frame) {
    return (reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) == 0 && !g_ScriptCallsWatched &&
           reinterpret_cast<uintptr_t>(sp) - sizeof(VMFrameMarker) >= reinterpret_cast<uintptr_t>(frame->stackLimit);
}

// HasRoomForDirectCall's tests of the stack alone, for the profiled entries,
// which come only while the profiler captures.
[[gnu::always_inline]] inline bool HasRoomForProfiledCall(const uint8_t* sp, const VMExecFrame* frame) {
    return (reinterpret_cast<uintptr_t>(sp) & (alignof(RValue) - 1)) == 0 &&
           sp - frame->block >= static_cast<int64_t>(sizeof(VMFrameMarker)) + VM_STACK_RESERVE;
}

// Whether a call of `code` with `argc` arguments at the stack top `sp` needs
// nothing but the marker and the frame switch: enough arguments and the
// stack's room. Of code the frame already runs, no statics either (the
// recursive entry does not install them).
[[gnu::always_inline]] inline bool IsDirectCall(const CCode* code, int32_t argc, const uint8_t* sp, const VMExecFrame* frame) {
    return code->arguments <= argc && HasRoomForDirectCall(sp, frame);
}

// The number of the instruction at a code unit's start in its prepared
// buffer, or -1; kept with the unit once found.
[[gnu::always_inline]] inline int32_t PreparedStart(CCode* code) {
    const VMBuffer* buffer = code->codeBuffer;
    if (__builtin_expect(code->startBuffer == buffer, 1)) return code->startNumber;
    int32_t number = StartNumber(buffer, code->start);
    code->startNumber = number;
    code->startBuffer = buffer;
    return number;
}

// The number of the instruction a direct call of the running code starts
// at, or -1.
[[gnu::always_inline]] inline int32_t RecursiveStart(CCode* code, int32_t argc, const uint8_t* sp, const VMExecFrame* frame) {
    bool plain = IsDirectCall(code, argc, sp, frame) && (code->codeFlags & CODEFLAG_STATICS) == 0;
    return plain ? PreparedStart(code) : -1;
}

// The number of the instruction a direct call of other code starts at, or
// -1 (also when its buffer is not prepared yet).
[[gnu::always_inline]] inline int32_t OtherStart(CCode* code, int32_t argc, const uint8_t* sp, const VMExecFrame* frame) {
    if (code->codeBuffer->ops == nullptr || !IsDirectCall(code, argc, sp, frame)) return -1;
    return PreparedStart(code);
}

[[gnu::always_inline]] inline uint8_t* EnterMethodCode(CScript* script, int32_t argc, RValue* args,
                                                       VMExecFrame* frame, CInstance* self, ZZObjectBase* locals,
                                                       int32_t pad) {
    CCode* code = script->code;
    auto* start = reinterpret_cast<uint8_t*>(args);
    if (code != nullptr && code->codeBuffer != nullptr) {
        int32_t number = OtherStart(code, argc, start, frame);
        if (__builtin_expect(number >= 0, 1)) {
            return EnterCallee<false>(code, number, argc, args, frame, self, locals, pad);
        }
    }
    return VM_CallScriptDirect(script, argc, start, start, frame, self, locals, pad);
}

// Takes a callee's locals for a plain entry, calling nothing: false
// (nothing taken) when the general entry must take them.
[[gnu::always_inline]] inline bool TakeLocalsInPlace(CCode* code, ZZObjectBase** locals, uint64_t* serial) {
    *locals = nullptr;
    if (!DeclaresLocals(code)) return true;
    *locals = Locals_TakeInPlace(code, serial);
    return *locals != nullptr;
}

// Enters a code unit when the call is direct; null otherwise.
[[gnu::always_inline]] inline uint8_t* EnterDirect(CCode* code, int32_t argc, uint8_t* sp, VMExecFrame* frame) {
    auto* args = reinterpret_cast<RValue*>(sp);
    if (code == frame->code) {
        int32_t number = RecursiveStart(code, argc, sp, frame);
        if (__builtin_expect(number < 0, 0)) return nullptr;
        return EnterCallee<true>(code, number, argc, args, frame, frame->self, nullptr);
    }
    int32_t number = OtherStart(code, argc, sp, frame);
    if (__builtin_expect(number < 0, 0)) return nullptr;
    return EnterCallee<false>(code, number, argc, args, frame, frame->self, nullptr);
}

// The instruction a call site's common way enters `code` at, when a call
// with `argc` arguments needs nothing the common way leaves out whatever the
// stack holds (enough arguments, no statics, prepared code); -1 otherwise.
[[gnu::always_inline]] inline int32_t PlainStart(CCode* code, int32_t argc) {
    if (code->arguments > argc || (code->codeFlags & CODEFLAG_STATICS) != 0 || code->codeBuffer->ops == nullptr) {
        return -1;
    }
    return PreparedStart(code);
}

// The self a call.v's self value gives a method bound to nothing, as
// CalleeSelf gives it, when the value can be dropped by overwriting it:
// false for a value that holds something to release (a string, an array, a
// pointer) or names an instance by its id, which the general way handles.
[[gnu::always_inline]] inline bool PlainCalleeSelf(const VMExecFrame* frame, const RValue* selfValue,
                                                   CInstance** self) {
    switch (RValue_Kind(selfValue)) {
    case KIND_OBJECT: *self = reinterpret_cast<CInstance*>(selfValue->ptr); return true;
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64: *self = frame->self; return true;
    case KIND_STRING:
    case KIND_ARRAY:
    case KIND_PTR:
    case KIND_REF: return false;
    default: *self = nullptr; return true;
    }
}

// Whether a call.v's self value, under a method bound to an object, can be
// dropped by overwriting it (it holds nothing to release).
[[gnu::always_inline]] inline bool PlainDroppedItem(const RValue* item) {
    uint32_t kind = item->kind;
    return (kind & KIND_MASK) == KIND_OBJECT || !RValue_KindMayOwn(kind);
}

// Whether the method's members let a call with `argc` arguments enter with
// the arguments as given: no "length" beyond them and, for a method bound to
// an object (`boundSelf`), no "[[BoundArgs]]"; false also when only the
// look-ups can tell.
[[gnu::always_inline]] inline bool MethodTakesArgsAsGiven(const CScriptRef* method, int32_t argc, bool boundSelf) {
    double wanted;
    if (!Method_LengthAloneInPlace(method, &wanted)) {
        if (boundSelf && !Method_LacksBoundArgsInPlace(method)) return false;
        if (!Method_LengthInPlace(method, &wanted)) return false;
    }
    return !(wanted > argc && wanted < 65536.0);
}

// The common entry of a call site's method whose code declares locals,
// which it takes in place when it can; the general handler runs the call
// otherwise. Apart from the call handler, so that a method without locals
// saves no registers for what taking them needs.
[[gnu::noinline]] uint8_t* EnterSiteMethodWithLocals(const VMOp* op, uint8_t* sp, CCode* code, VMExecFrame* frame,
                                                     CInstance* self) {
    uint64_t serial = 0;
    ZZObjectBase* locals = Locals_TakeInPlace(code, &serial);
    if (locals == nullptr) return CallValue(op->word, sp, frame);
    return EnterCallee<false, true>(code, op->target, vm::CallArgCountOf(op->word),
                                    reinterpret_cast<RValue*>(sp + 2 * vm::VALUE_SIZE), frame, self, locals, 0, serial);
}

// Enters a script method's code at the instruction `number` its common way
// starts at, the call.v's items at `sp` (on the values' alignment, with the
// room for the marker below them), when the call needs nothing more; every
// other call takes the general way: the general handler's for a call `site`
// (the instruction `op`, entering at its target), null otherwise.
// Everything is read in place and nothing is called, so that the common
// call saves no registers: a locals object of the activation's own (leading
// on to captured locals, or outliving the call), bound arguments, a length
// beyond the arguments given, a member the general way must look up or add,
// and a self value to release or to look up by id are the general way's.
// The callee and the self value need no release: the marker is written over
// both.
template <bool site>
[[gnu::always_inline]] inline uint8_t* EnterMethodAt(CScriptRef* method, CCode* code, int32_t number, int32_t argc,
                                                     const VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    static_assert(sizeof(VMFrameMarker) >= 2 * sizeof(RValue), "the marker covers the callee and the self value");
    auto general = [&]() -> uint8_t* {
        if constexpr (site) return CallValue(op->word, sp, frame);
        return nullptr;
    };
    const bool declaresLocals = DeclaresLocals(code);
    if (declaresLocals && (RValue_IsObject(&method->captured) || (code->codeFlags & CODEFLAG_KEEPS_LOCALS) != 0)) {
        return general();
    }
    auto* args = reinterpret_cast<RValue*>(sp + 2 * vm::VALUE_SIZE);
    CInstance* self;
    const bool boundSelf = HasBoundSelf(method);
    if (boundSelf) {
        if (!PlainDroppedItem(&args[-1])) return general();
        self = AsInstance(method->boundSelf.obj);
    } else if (!PlainCalleeSelf(frame, &args[-1], &self)) {
        return general();
    }
    if (!MethodTakesArgsAsGiven(method, argc, boundSelf)) return general();
    if (!declaresLocals) return EnterCallee<false, true>(code, number, argc, args, frame, self, nullptr);
    if constexpr (site) {
        return EnterSiteMethodWithLocals(op, sp, code, frame, self);
    } else {
        uint64_t serial = 0;
        ZZObjectBase* locals = Locals_TakeInPlace(code, &serial);
        if (locals == nullptr) return nullptr;
        return EnterCallee<false, true>(code, number, argc, args, frame, self, locals, 0, serial);
    }
}

[[gnu::always_inline]] inline uint8_t* EnterMethodPlain(CScriptRef* method, CCode* code, int32_t argc, uint8_t* sp,
                                                        VMExecFrame* frame) {
    int32_t number = PlainStart(code, argc);
    if (number < 0 || !HasRoomForDirectCall(sp + 2 * vm::VALUE_SIZE, frame)) return nullptr;
    return EnterMethodAt<false>(method, code, number, argc, nullptr, sp, frame);
}

// The common call's entry while the profiler captures, which sends no call
// the direct way (HasRoomForDirectCall): a call the common way would enter
// is entered the same way here and opens its section before the callee's
// first instruction runs; null, with nothing done, for any other, which the
// general way enters (and profiles). Reached only from the call's fallback,
// so it costs the common way nothing while the profiler is off.
[[gnu::noinline]] uint8_t* CallScriptProfiled(VMOp* op, int32_t argc, uint8_t* sp, VMExecFrame* frame) {
    if (g_ScriptCallTrace || op->cache.id != static_cast<int64_t>(g_VMCodeUnitsFreed) ||
        !VM_HasItems(frame, sp, vm::VALUE_SIZE * argc) || !HasRoomForProfiledCall(sp, frame) || VM_CallTooDeep(frame)) {
        return nullptr;
    }
    auto* code = reinterpret_cast<CCode*>(op->cache.key);
    auto* args = reinterpret_cast<RValue*>(sp);
    const int32_t number = CallSiteStart(op);
    uint8_t* top;
    if (DeclaresLocals(code)) {
        if (code == frame->code && Locals_TakeAgainInPlace(code, frame->locals)) {
            top = EnterPlainInSelf<false, true>(code, number, argc, args, frame, nullptr);
        } else {
            uint64_t serial = 0;
            ZZObjectBase* locals = code == frame->code ? nullptr : Locals_TakeUnusedInPlace(code, &serial);
            if (locals == nullptr) locals = Locals_TakeInPlace(code, &serial);
            if (locals == nullptr) return nullptr;
            top = EnterPlainInSelf(code, number, argc, args, frame, locals, serial);
        }
    } else {
        top = EnterPlainInSelf(code, number, argc, args, frame, nullptr);
    }
    OpenCallSection(frame, code);
    return RunCalleeStart(frame, top);
}

// A call site seen for the first time, or one whose call is not direct: the
// script is looked up by its id. The site remembers the script's code unit
// until any code unit is freed (only then can the script of an id become
// another code unit at the same address), and where the common way enters
// it (a unit's prepared buffer and start stay while it lives).
[[gnu::noinline]] uint8_t* CallScriptLookedUp(VMOp* op, int32_t argc, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect(g_ProfilerCapturing, 0)) {
        if (uint8_t* top = CallScriptProfiled(op, argc, sp, frame)) return top;
    }
    if (!VM_HasItems(frame, sp, vm::VALUE_SIZE * argc)) {
        VM_StackUnderflow(frame, "DoCall");
        return sp;
    }
    const int32_t id = static_cast<int32_t>(op->extra[0]);
    CScript* script = Script_Get(id - FUNCTION_ID_SCRIPT_BASE);
    if (script == nullptr && id == FUNCTION_ID_EXTENSION_BASE && CallExtensionZero(argc, &sp, frame)) return sp;
    CCode* code = script != nullptr ? script->code : nullptr;
    if (code != nullptr && code->codeBuffer != nullptr) {
        if (VM_CallTooDeep(frame)) {
            VM_CallTooDeepError(frame, code);
            return sp;
        }
        // A site whose call the common way cannot enter keeps no count, so
        // that the common way's one test of the count also tells it a start.
        const int32_t start = PlainStart(code, argc);
        op->target = start >= 0 ? CallSiteTarget(code, start) : -1;
        op->cache = VMInstructionCache{reinterpret_cast<uint64_t>(code), nullptr,
                                       start >= 0 ? static_cast<int64_t>(g_VMCodeUnitsFreed) : -1};
        if (uint8_t* top = EnterDirect(code, argc, sp, frame)) return top;
    }
    return VM_CallScriptDirect(script, argc, sp, sp, frame, frame->self, nullptr, 0);
}

} // namespace

uint8_t* VM_CallScriptByBuiltin(CScript* script, int32_t argc, uint8_t* sp, VMExecFrame* frame) {
    CCode* code = script->code;
    uint8_t* argsAt = sp + vm::VALUE_SIZE;
    int32_t depth = frame->callDepth;
    int32_t number = PlainStart(code, argc);
    ZZObjectBase* locals = nullptr;
    uint64_t serial = 0;
    uint8_t* top;
    if (number >= 0 && HasRoomForDirectCall(argsAt, frame) && TakeLocalsInPlace(code, &locals, &serial)) {
        top = EnterCallee<false, true>(code, number, argc, reinterpret_cast<RValue*>(argsAt), frame, frame->self,
                                       locals, 0, serial);
    } else {
        top = VM_CallScriptDirect(script, argc, argsAt, sp, frame, frame->self, nullptr, 0);
    }
    if (frame->callDepth != depth) {
        frame->marker->byBuiltin = 1;
        ++frame->nativeDepth;
    }
    return top;
}

int32_t VM_PlainStart(CCode* code, int32_t argc) { return PlainStart(code, argc); }

namespace {

// The call of script_execute whose site memory `site` holds: the call
// itself, or, `ofConstant`, the push of argument 0 joined with it, which
// keeps its own copy (VM_ScriptExecuteRunsRememberedConstant) two
// instructions before the call. The copy keeps the start of a unit that
// declares locals as its complement (negative), so that the sign tells the
// entry what the unit's flags and count would.
template <bool ofConstant>
[[gnu::always_inline]] inline VMOp* CallOfSite(VMOp* site) {
    return ofConstant ? site + 2 : site;
}

// The instruction the site's memory enters its unit at, for a unit that
// declares locals (`withLocals`) or one that does not.
template <bool ofConstant, bool withLocals>
[[gnu::always_inline]] inline int32_t StartOfSite(const VMOp* site) {
    return ofConstant && withLocals ? ~site->target : site->target;
}

// The plain entry for script_execute of a unit whose locals were taken
// (`withLocals`) or that has none (null), reached (as the entries below)
// only once VM_CallScriptByBuiltinPlain's room test has passed. The callee,
// its start and the argument count are read from the site again, as
// EnterTaken reads them, so that the tests before keep fewer values and
// save no registers.
template <bool ofConstant, bool withLocals>
[[gnu::always_inline]] inline uint8_t* EnterByBuiltinTaken(VMOp* site, uint8_t* sp, VMExecFrame* frame,
                                                           ZZObjectBase* locals, uint64_t serial) {
    int32_t number = StartOfSite<ofConstant, withLocals>(site);
    return RunCalleeAt(frame,
                       EnterPlainInSelf<true, false, true>(reinterpret_cast<CCode*>(site->cache.key), number,
                                                           vm::CallArgCountOf(CallOfSite<ofConstant>(site)->word) - 1,
                                                           reinterpret_cast<RValue*>(sp + vm::VALUE_SIZE), frame,
                                                           locals, serial),
                       number);
}

// The plain entry for script_execute of a unit that declares locals, which
// it takes in place when it can; the general way otherwise. Apart, as
// EnterWithLocals is. A push joined with the call left its number out,
// which the marker would have covered: it is written before the general
// way reads it (the copy's bits are the constant's number).
template <bool ofConstant>
[[gnu::noinline]] uint8_t* EnterByBuiltinWithLocals(VMOp* site, uint8_t* sp, VMExecFrame* frame) {
    uint64_t serial = 0;
    if (ZZObjectBase* locals = Locals_TakeInPlace(reinterpret_cast<CCode*>(site->cache.key), &serial)) {
        return EnterByBuiltinTaken<ofConstant, true>(site, sp, frame, locals, serial);
    }
    if constexpr (ofConstant) VM_StoreReal(sp, std::bit_cast<double>(VM_ScriptExecuteRememberedBits(site)));
    return VM_CallScriptExecuteLookedUp(CallOfSite<ofConstant>(site), sp, frame);
}

// EnterByBuiltinWithLocals for a unit none of whose activations runs, as
// EnterWithLocalsUnused is for the common call.
template <bool ofConstant>
[[gnu::noinline]] uint8_t* EnterByBuiltinWithLocalsUnused(VMOp* site, uint8_t* sp, VMExecFrame* frame) {
    uint64_t serial = 0;
    if (ZZObjectBase* locals = Locals_TakeUnusedInPlace(reinterpret_cast<CCode*>(site->cache.key), &serial)) {
        return EnterByBuiltinTaken<ofConstant, true>(site, sp, frame, locals, serial);
    }
    return EnterByBuiltinWithLocals<ofConstant>(site, sp, frame);
}

} // namespace

// As the common script call: the call of a unit without locals calls
// nothing, every other way is a tail call, so that it saves no registers.
namespace {

// Enters the script the site memory at `site` remembered, the room already
// tested, with argument 0 at `sp`: a unit with locals takes them, one
// without goes straight in.
template <bool ofConstant>
[[gnu::always_inline]] inline uint8_t* EnterRememberedByBuiltin(VMOp* site, uint8_t* sp, VMExecFrame* frame) {
    bool declaresLocals;
    if constexpr (ofConstant) {
        declaresLocals = site->target < 0;
    } else {
        declaresLocals = DeclaresLocals(reinterpret_cast<const CCode*>(site->cache.key));
    }
    if (declaresLocals) return EnterByBuiltinWithLocalsUnused<ofConstant>(site, sp, frame);
    return EnterByBuiltinTaken<ofConstant, false>(site, sp, frame, nullptr, 0);
}

} // namespace

// A stack without the room, calls watched or a diverted limit take the
// general way, which tells them apart.
uint8_t* VM_CallScriptByBuiltinPlain(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect(!HasRoomWithinLimit(sp + vm::VALUE_SIZE, frame), 0)) {
        return VM_CallScriptExecuteLookedUp(op, sp, frame);
    }
    return EnterRememberedByBuiltin<false>(op, sp, frame);
}

// The common call names the script its site ran last by the number compiled
// code pushes, and is entered as a plain script call is, with nothing looked
// up: one stamp tells that the site's memory holds (and that the op's id is
// still script_execute's), one compare of argument 0's bits that it names
// the script (VM_ScriptExecuteRunsRemembered). Its tests and the plain
// entry's are one handler's, as the common script call's are. Argument 0
// holds nothing to release.
uint8_t* DoCallScriptExecute(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect(!VM_ScriptExecuteRunsRemembered(op, sp, frame) || !HasRoomWithinLimit(sp + vm::VALUE_SIZE, frame),
                         0)) {
        return VM_CallScriptExecuteAtSite(op, sp, frame);
    }
    return EnterRememberedByBuiltin<false>(op, sp, frame);
}

namespace {

// The call after the push of its argument 0 below `sp`, by its own
// handler. A call site that remembers the script of the push's constant
// gives the push its copy of that memory first.
[[gnu::noinline]] uint8_t* RunCallAfterPush(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    VMOp* call = op + 2;
    const double id = static_cast<int32_t>(op->extra[0]);
    uint8_t* top = sp - vm::VALUE_SIZE;
    VM_StoreReal(top, id);
    if (VM_ScriptExecuteRemembers(call, std::bit_cast<uint64_t>(id))) {
        op->cache = call->cache;
        op->target = CallSiteTarget(reinterpret_cast<const CCode*>(call->cache.key), call->target);
    }
    return call->handler(call, top, frame);
}

} // namespace

// DoCallScriptExecute after the push of a constant, whose number it takes
// as argument 0, with no test of a kind. The number is written where the
// push puts it for every way on from here that reads it there; a plain
// entry's marker covers it, so the plain entry writes it only when it turns
// to the general way (EnterByBuiltinWithLocals). The push keeps its own
// copy of the call site's memory of the constant's script (the call's
// memory is shared with a branch that lands on the call), so that no
// compare of the number is needed. Any other call runs the call's handler,
// with the stack and the next instruction that the loop gives it after the
// push and the conversion.
uint8_t* VM_CallScriptExecuteOfConstant(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    VMOp* call = op + 2;
    uint8_t* top = sp - vm::VALUE_SIZE;
    frame->pc = call + 1;
    if (__builtin_expect(!VM_ScriptExecuteRunsRememberedConstant(op, call, top, frame) || !HasRoomWithinLimit(sp, frame),
                         0)) {
        return RunCallAfterPush(op, sp, frame);
    }
    return EnterRememberedByBuiltin<true>(op, top, frame);
}

namespace {

// The callee's first instruction for a common call of a unit with locals,
// once the entry has made its code the frame's, left to it (`startsHere`):
// the complement of the site's target is taken in the width of the address
// it gives, with no widening after.
[[gnu::always_inline]] inline VMOp* LocalsStartOp(const VMExecFrame* frame, const VMOp* site) {
    return frame->ops + ~static_cast<int64_t>(site->target);
}

// The common call of a unit whose locals were taken. The callee, its start
// and the argument count are read from the site again rather than handed
// over: fewer values to move into place and keep across the taking. Only
// the common call comes here and to the entries below, once its room test
// has passed, and taking locals in place calls nothing that could move the
// stack limit. The callee's first instruction is left to RunCalleeAt, so
// that the frame's next is written once.
[[gnu::always_inline]] inline uint8_t* EnterTaken(VMOp* op, uint8_t* sp, VMExecFrame* frame, ZZObjectBase* locals,
                                                  uint64_t serial) {
    uint8_t* top = EnterPlainInSelf<false, false, true, true>(reinterpret_cast<CCode*>(op->cache.key), 0, 0,
                                                              reinterpret_cast<RValue*>(sp), frame, locals, serial);
    VM_StoreCounts(frame, VM_Counts(vm::CallArgCountOf(op->word), 0));
    return RunCalleeOpWithinLimit(frame, top, LocalsStartOp(frame, op));
}

// The common call of a unit that declares locals, which it takes in place
// (its shared object, the outer activation's values moved aside in a
// recursion) when it can; the general way otherwise. Apart from the call
// handler, so that a call of a unit without locals saves no registers for
// what taking them needs.
[[gnu::noinline]] uint8_t* EnterWithLocals(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint64_t serial = 0;
    if (ZZObjectBase* locals = Locals_TakeInPlace(reinterpret_cast<CCode*>(op->cache.key), &serial)) {
        return EnterTaken(op, sp, frame, locals, serial);
    }
    return CallScriptLookedUp(op, vm::CallArgCountOf(op->word), sp, frame);
}

// EnterWithLocals for a recursion whose running activation took its unit's
// locals object: the callee takes it over in place, the running
// activation's values moved aside, and the frame keeps the object, its
// serial and the code. Any other recursion goes on to EnterWithLocals. The
// unit's own object is never handed to an entry (no value holds it), so an
// activation running with it took it, and gives it back. The few cells of
// most units are moved first (`fewOnly`), with nothing else to keep
// registers for; a unit that lists more goes on to the entry that walks
// them.
template <bool fewOnly>
[[gnu::noinline]] uint8_t* EnterRecursionWithLocals(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    CCode* code = frame->code;
    if (!Locals_TakeAgainInPlace<fewOnly>(code, frame->locals)) {
        if constexpr (fewOnly) return EnterRecursionWithLocals<false>(op, sp, frame);
        return EnterWithLocals(op, sp, frame);
    }
    uint8_t* top = EnterPlainInSelf<false, true, true>(code, 0, vm::CallArgCountOf(op->word),
                                                       reinterpret_cast<RValue*>(sp), frame, nullptr);
    return RunCalleeOpWithinLimit(frame, top, LocalsStartOp(frame, op));
}

// EnterWithLocals for a call of other code than the running one, mostly of
// a unit none of whose activations runs: its object is taken without the
// moving aside of a running activation's values, which needs registers that
// this entry then does not save. Any other call goes on to EnterWithLocals.
[[gnu::noinline]] uint8_t* EnterWithLocalsUnused(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint64_t serial = 0;
    if (ZZObjectBase* locals = Locals_TakeUnusedInPlace(reinterpret_cast<CCode*>(op->cache.key), &serial)) {
        return EnterTaken(op, sp, frame, locals, serial);
    }
    return EnterWithLocals(op, sp, frame);
}

} // namespace

// The common call finds its callee's code unit, and where to enter it,
// remembered by the call site, and enters it calling nothing when the
// stack has the room, the call stays within the bound of depth and the
// unit's locals can be taken in place; every other call looks its script up.
uint8_t* DoCallScript(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    int32_t argc = vm::CallArgCountOf(op->word);
    int32_t number = op->target;
    // A site keeps the count only with a start (CallScriptLookedUp). The
    // argument count is at most 65,535: its bytes are worked out unsigned,
    // with no widening of a sign.
    if (__builtin_expect(op->cache.id == static_cast<int64_t>(g_VMCodeUnitsFreed) &&
                             sp + static_cast<uint32_t>(argc) * uint32_t{vm::VALUE_SIZE} <=
                                 reinterpret_cast<const uint8_t*>(frame->marker) &&
                             HasRoomWithinLimit(sp, frame) &&
                             !VM_CallTooDeep(frame),
                         1)) {
        auto* code = reinterpret_cast<CCode*>(op->cache.key);
        // A negative target is the start of a unit that declares locals
        // (CallSiteTarget).
        if (number < 0) {
            // A call of the running code (a recursion) finds its locals in use.
            if (code == frame->code) return EnterRecursionWithLocals<true>(op, sp, frame);
            return EnterWithLocalsUnused(op, sp, frame);
        }
        return RunCalleeAt(frame,
                           EnterPlainInSelf<false, false, true>(code, number, argc, reinterpret_cast<RValue*>(sp),
                                                                frame, nullptr),
                           number);
    }
    return CallScriptLookedUp(op, argc, sp, frame);
}

namespace {

uint8_t* CallValueProfiled(VMOp* op, uint8_t* sp, VMExecFrame* frame);

// A call.v its site does not enter in place: a site that does not remember
// the method's code unit of script code (or where the common way enters
// it) is made to, and the general handler runs the call.
[[gnu::noinline]] uint8_t* CallValueRemembered(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    if (__builtin_expect(g_ProfilerCapturing, 0)) {
        if (uint8_t* top = CallValueProfiled(op, sp, frame)) return top;
    }
    int32_t argc = vm::CallArgCountOf(op->word);
    if (!VM_HasItems(frame, sp, vm::VALUE_SIZE * (2 + argc))) return CallValue(op->word, sp, frame);
    // The items may lie off the values' alignment here: the callee is read
    // through a copy.
    RValue callee = VM_LoadValue(sp);
    if (RValue_Kind(&callee) == KIND_OBJECT && IsMethodObject(callee.obj)) {
        CScriptRef* method = AsMethod(callee.obj);
        CCode* code = method->script != nullptr ? method->script->code : nullptr;
        if (code != nullptr && code->codeBuffer != nullptr &&
            (reinterpret_cast<uint64_t>(code) != op->cache.key ||
             op->cache.id != static_cast<int64_t>(g_VMCodeUnitsFreed) || op->target < 0)) {
            op->cache = VMInstructionCache{reinterpret_cast<uint64_t>(code), nullptr,
                                           static_cast<int64_t>(g_VMCodeUnitsFreed)};
            op->target = PlainStart(code, argc);
        }
    }
    return CallValue(op->word, sp, frame);
}

} // namespace

namespace {

// A call.v whose site remembers its method's code unit but that needs more
// than the common way in DoCallValue: the method's code declares locals, its
// members are more than "length", or its self value needs a look. Apart
// from the call handler, so that the common way saves no registers for the
// tests made here.
[[gnu::noinline]] uint8_t* CallValueAtSite(VMOp* op, uint8_t* sp, VMExecFrame* frame, CScriptRef* method, CCode* code) {
    return EnterMethodAt<true>(method, code, op->target, vm::CallArgCountOf(op->word), op, sp, frame);
}

// The self a method called by a call.v runs with, when the common way can
// take it: the object a method is bound to (under a self value that holds
// nothing to release), or what PlainCalleeSelf gives a method bound to
// nothing; false otherwise.
[[gnu::always_inline]] inline bool CommonCalleeSelf(const CScriptRef* method, const VMExecFrame* frame,
                                                    const RValue* selfValue, CInstance** self) {
    if (HasBoundSelf(method)) {
        *self = AsInstance(method->boundSelf.obj);
        return PlainDroppedItem(selfValue);
    }
    return PlainCalleeSelf(frame, selfValue, self);
}

// The common call.v's entry while the profiler captures, as
// CallScriptProfiled is the common call's: a call DoCallValue's common way
// would enter calling nothing is entered so here and opens its section;
// null, with nothing done, for any other.
[[gnu::noinline]] uint8_t* CallValueProfiled(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    const int32_t argc = vm::CallArgCountOf(op->word);
    uint8_t* argsAt = sp + 2 * vm::VALUE_SIZE;
    if (g_ScriptCallTrace || !VM_HasItems(frame, sp, vm::VALUE_SIZE * (2 + argc)) ||
        !HasRoomForProfiledCall(argsAt, frame)) {
        return nullptr;
    }
    const RValue* callee = VM_Value(sp);
    if (RValue_Kind(callee) != KIND_OBJECT || !IsMethodObject(callee->obj)) return nullptr;
    CScriptRef* method = AsMethod(callee->obj);
    CCode* code = method->script != nullptr ? method->script->code : nullptr;
    if (code == nullptr || reinterpret_cast<uint64_t>(code) != op->cache.key ||
        op->cache.id != static_cast<int64_t>(g_VMCodeUnitsFreed) || op->target < 0 || VM_CallTooDeep(frame)) {
        return nullptr;
    }
    auto* args = reinterpret_cast<RValue*>(argsAt);
    double wanted;
    CInstance* self;
    if (DeclaresLocals(code) || !Method_LengthAloneInPlace(method, &wanted) ||
        (wanted > argc && wanted < 65536.0) || !CommonCalleeSelf(method, frame, &args[-1], &self)) {
        return nullptr;
    }
    uint8_t* top = EnterCallee<false, true>(code, op->target, argc, args, frame, self, nullptr);
    OpenCallSection(frame, code);
    return RunCalleeStart(frame, top);
}

// The self a method called by a call.v runs with when its self value is
// known to be an object (a struct the joined member calls pushed, which
// holds nothing to release): the object a method is bound to, or that one.
[[gnu::always_inline]] inline CInstance* CalleeSelfOfObject(const CScriptRef* method, const RValue* selfValue) {
    return HasBoundSelf(method) ? AsInstance(method->boundSelf.obj) : reinterpret_cast<CInstance*>(selfValue->ptr);
}

// DoCallValue's common way (see there); a call whose self value is known to
// be an object (`selfIsObject`) skips the self value's test, one whose
// callee is known to be a method value (`calleeIsMethod`) the callee's.
template <bool selfIsObject, bool calleeIsMethod = false>
[[gnu::always_inline]] inline uint8_t* CallValueCommon(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    int32_t argc = vm::CallArgCountOf(op->word);
    uint8_t* argsAt = sp + 2 * vm::VALUE_SIZE;
    if (__builtin_expect(!VM_HasItems(frame, sp, vm::VALUE_SIZE * (2 + argc)) || !HasRoomForDirectCall(argsAt, frame),
                         0)) {
        return CallValueRemembered(op, sp, frame);
    }
    const RValue* callee = VM_Value(sp);
    if constexpr (!calleeIsMethod) {
        if (__builtin_expect(RValue_Kind(callee) != KIND_OBJECT || !IsMethodObject(callee->obj), 0)) {
            return CallValue(op->word, sp, frame);
        }
    }
    CScriptRef* method = AsMethod(callee->obj);
    CCode* code = method->script != nullptr ? method->script->code : nullptr;
    int32_t number = op->target;
    if (__builtin_expect(code == nullptr || reinterpret_cast<uint64_t>(code) != op->cache.key ||
                             op->cache.id != static_cast<int64_t>(g_VMCodeUnitsFreed) || number < 0 ||
                             VM_CallTooDeep(frame),
                         0)) {
        return CallValueRemembered(op, sp, frame);
    }
    auto* args = reinterpret_cast<RValue*>(argsAt);
    double wanted;
    CInstance* self;
    if constexpr (selfIsObject) self = CalleeSelfOfObject(method, &args[-1]);
    if (__builtin_expect(!DeclaresLocals(code) &&
                             Method_LengthAloneInPlace(method, &wanted) && !(wanted > argc && wanted < 65536.0) &&
                             (selfIsObject || CommonCalleeSelf(method, frame, &args[-1], &self)),
                         1)) {
        // The site's start and the frame's fields the tests read are read
        // again for the entry rather than kept through the tests of the
        // method, which then leave registers enough that the call saves none.
        asm("" ::: "memory");
        return RunCalleeStart(frame, EnterCallee<false, true>(code, op->target, argc, args, frame, self, nullptr));
    }
    return CallValueAtSite(op, sp, frame, method, code);
}

} // namespace

// The common call.v: a method value of script code, called from a site that
// remembers the method's code unit and where the common way enters it (as a
// script call's site does), entered as a direct script call when the call
// needs nothing more. Its members "length" and "[[BoundArgs]]" are read at
// every call, so that a write of either between two calls counts. The
// commonest call, of a method whose code declares no locals and whose only
// member is "length", is entered here calling nothing; every other call is
// a tail call (the first of a site and the unusual ones take the general
// way), so that none saves registers.
uint8_t* DoCallValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) { return CallValueCommon<false>(op, sp, frame); }

uint8_t* VM_CallValueOnObject(VMOp* op, uint8_t* sp, VMExecFrame* frame) { return CallValueCommon<true>(op, sp, frame); }

uint8_t* VM_CallMethodValue(VMOp* op, uint8_t* sp, VMExecFrame* frame) { return CallValueCommon<false, true>(op, sp, frame); }

uint8_t* DoCall(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    uint32_t type = vm::Type1Of(word);
    if (type == vm::TYPE_VARIABLE) return CallValue(word, sp, frame);
    if (type != vm::TYPE_INT32 || (word & vm::WORD_EXTRA_FLAG) == 0) {
        VM_Error(frame, "DoCall :: Execution Engine type error");
        return sp;
    }
    int32_t id = static_cast<int32_t>(extra[0]);
    int32_t argc = vm::CallArgCountOf(word);
    if (!VM_HasItems(frame, sp, vm::VALUE_SIZE * argc)) {
        VM_StackUnderflow(frame, "DoCall");
        return sp;
    }
    if (id < FUNCTION_ID_SCRIPT_BASE) return CallBuiltin(id, argc, sp, frame);
    if (id > FUNCTION_ID_EXTENSION_BASE) return CallExtension(id - FUNCTION_ID_EXTENSION_BASE, argc, sp, frame);
    if (id == FUNCTION_ID_INDIRECT_SCRIPT) {
        if (argc < 1) {
            VM_Error(frame, "call to non-existent script\n");
            return sp;
        }
        RValue first = VM_LoadValue(sp);
        int32_t target = Arg_GetInt32(&first, 0);
        CScript* script = Script_Get(target - FUNCTION_ID_SCRIPT_BASE);
        if (script == nullptr) {
            VM_Error(frame, "call to non-existent script\n");
            return sp;
        }
        VM_FreeValue(sp);
        return VM_CallScriptDirect(script, argc - 1, sp + vm::VALUE_SIZE, sp, frame, frame->self, nullptr, 0);
    }
    CScript* script = Script_Get(id - FUNCTION_ID_SCRIPT_BASE);
    if (script == nullptr && id == FUNCTION_ID_EXTENSION_BASE && CallExtensionZero(argc, &sp, frame)) return sp;
    return VM_CallScriptDirect(script, argc, sp, sp, frame, frame->self, nullptr, 0);
}

bool VM_RunsAtChainEnd(VMHandler handler) {
    return handler == DoCallScript || handler == DoCallBuiltin || handler == DoCallScriptExecute || handler == DoRetPrepared ||
           handler == DoRetValuePrepared ||
           VM_IsFastJump(handler);
}
