// "push" and its specialised forms: constants, and variables read by scope.
#include <cstdio>
#include <cstring>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSBuiltins.h"
#include "Files/Code/JSConvert.h"
#include "Files/Code/JSError.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/VM_CellKinds.h"
#include "Files/Code/VM_StackItems.h"
#include "Files/Code/VM_Variables.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Code/VM_ConstantStrings.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Variable/Variable_Target.h"

// Runs the instructions that put a value on the VM stack. The stack grows downward: a handler
// receives the stack pointer, writes its item below it and returns the new top. DoPush sorts by
// operand type; literals are stored directly, while a variable goes through PushVariable, which
// takes index, scope and container off the stack, lets ReadVariable choose the storage by scope,
// and writes one RValue back. The handlers for locals, globals and built-ins skip the scope
// decoding and pass words without an extra operand to DoPush. ArrayIndexError and
// g_VariableNoInstance carry the cause of a failed read beside its result, so they are examined
// after the read and before the next one.
bool IgnoreBadReferences = false;

namespace {


// Makes a member an empty array for a write access.
void MakeArray(RValue* member, ZZObjectBase* container) {
    // The old value is released first, because the next line overwrites the cell without looking
    // at what it held.
    RValue_Free(member);
    RValue_InitArray(member, Array_Create());
    // The container now refers to a newly created array, so the collector is told of the new link;
    // a null array has no link to record.
    if (member->arr != nullptr) GC_WriteBarrier(container, member->arr->thing);
}

// Fails without reporting when the activation has no locals object or that object has no slots;
// PushVariable turns the failure into a message. With forWrite, a local that isn't an array is
// replaced by an empty one, so its former value is lost.
bool ReadLocal(VMExecFrame* frame, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow) {
    ZZObjectBase* locals = frame->locals;
    if (locals == nullptr || locals->slotCount == 0) return false;
    RValue* member = locals->FindOrAddOwnSlot(id);
    if (member == nullptr) return false;
    if (forWrite && !RValue_IsArray(member)) MakeArray(member, locals);
    // The owner is published only around the element access and cleared on success and failure
    // alike, so that later accesses don't see these locals as their owner.
    CurrentVariableOwner = locals;
    bool ok = Array_AccessElement(out, member, AsInstance(locals), index, forWrite, grow);
    CurrentVariableOwner = nullptr;
    return ok;
}

// An argument that was not passed reads as undefined and counts as a successful read. With
// argCount 2, argument number 2 gives undefined, while an id that names no argument at all fails.
bool ReadArgument(VMExecFrame* frame, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow) {
    bool whole = false;
    int32_t number = VM_ArgumentNumber(id, index, &whole);
    // The number alone can't signal a bad id, since for a whole-argument id it is simply the
    // caller's index; the flag separates the two cases.
    if (number == -2 && !whole) return false;
    if (number < 0 || number >= frame->argCount) {
        RValue_InitUndefined(out);
        return true;
    }
    // When the index has already chosen the argument it must not be applied again to that
    // argument's contents, hence NO_INDEX.
    return Array_AccessElement(out, &frame->args[number], nullptr, whole ? NO_INDEX : index, forWrite, grow);
}

// The low byte of the id is a slot and the next byte a depth. Depth 0 means this activation's own
// arguments, so id 0x0002 reads args[2], or undefined if fewer than three were passed. Other
// depths go through VM_CapturedSlot.
bool ReadCaptured(VMExecFrame* frame, int32_t id, RValue* out) {
    int32_t slot = id & 0xFF;
    if (((id >> 8) & 0xFF) == 0) {
        if (slot < frame->argCount) RValue_CopyInto(out, &frame->args[slot]);
        else RValue_InitUndefined(out);
        return true;
    }
    RValue* member = VM_CapturedSlot(frame, id);
    if (member == nullptr) return false;
    RValue_CopyInto(out, member);
    return true;
}

// A container value given as a number-like id: the first instance it names.
bool ReadInstanceById(int32_t target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow) {
    struct First {
        CInstance* instance = nullptr;
    } first;
    Variable_ForEachTarget(
        target, false,
        [](CInstance* instance, void* context) {
            static_cast<First*>(context)->instance = instance;
            // Returning false ends the walk, which keeps the first instance instead of the last.
            return false;
        },
        &first);
    if (first.instance == nullptr) {
        RuntimeError_Report("Unable to find instance for object index %d", target);
        return false;
    }
    return Variable_Read(ObjectOf(first.instance), id, index, out, forWrite, grow);
}

// These kinds are looked up as an object or instance number through ReadInstanceById; the
// remaining ones that reach that test go to VM_InstanceById.
bool IsNumberLike(uint32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_STRING || kind == KIND_INT32 || kind == KIND_INT64 ||
           kind == KIND_BOOL || kind == KIND_REF;
}

// A bad container reference: reported (undefined) or thrown (unset); the
// caller ends the instruction.
void BadContainer(VMExecFrame* frame, uint32_t kind, int32_t scope, int32_t id, int32_t index) {
    char message[1024];
    std::snprintf(message, sizeof message, "Variable %s.%s(%d, %d) cannot be resolved.",
                  Variable_GetTargetName(frame->self, frame->other, scope), Variable_GetName(scope, id), id, index);
    if (kind == KIND_UNSET) JS_ThrowReferenceError(message);
    else JS_ReportError(message);
}

// Done means the read ran, though the value may still be unset; Failed leaves the reporting to
// PushVariable; Ended means an error was already raised, so a second report must not follow.
enum class Read { Done, Failed, Ended };

// scope -9: the instance or struct given by the container value.
Read ReadFromContainer(VMExecFrame* frame, RValue* container, int32_t scope, int32_t id, int32_t index, RValue* out,
                       bool forWrite, bool grow) {
    uint32_t kind = RValue_Kind(container);
    if (kind == KIND_PTR || kind == KIND_OBJECT) {
        return Variable_Read(static_cast<ZZObjectBase*>(container->ptr), id, index, out, forWrite, grow) ? Read::Done
                                                                                                        : Read::Failed;
    }
    if (kind == KIND_UNDEFINED || kind == KIND_UNSET) {
        // With IgnoreBadReferences on, an undefined or unset container yields undefined instead of
        // an error. ReadMember does not consult this flag.
        if (IgnoreBadReferences) {
            RValue_InitUndefined(out);
            return Read::Done;
        }
        BadContainer(frame, kind, scope, id, index);
        return Read::Ended;
    }
    int32_t target = RValue_ToInt32(container);
    if (IsNumberLike(kind)) return ReadInstanceById(target, id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    ZZObjectBase* object = VM_InstanceById(frame, target);
    if (object == nullptr) {
        RuntimeError_Report("Unable to get object for index %d\n", target);
        return Read::Failed;
    }
    return Variable_Read(object, id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
}

// Gives the key as a 32-bit element index. An int64 key keeps only its low 32 bits, so 4294967298
// becomes 2.
int32_t KeyIndex(const RValue* key) {
    switch (RValue_Kind(key)) {
    case KIND_INT32: return key->v32;
    case KIND_INT64: return static_cast<int32_t>(key->v64);
    default: return Double_TruncToInt32(key->real);
    }
}

// scope -10: a member or element of the container addressed by the key.
Read ReadMember(VMExecFrame* frame, RValue* container, RValue* key, int32_t scope, int32_t id, int32_t index,
                RValue* out) {
    uint32_t kind = RValue_Kind(container);
    if (kind == KIND_ARRAY) {
        int32_t given = KeyIndex(key);
        bool read = Array_AccessElement(out, container, nullptr, Array_ElementIndex(given), false, false);
        // The access above used the converted index; this puts the script's own number into the
        // error record, for use in a message.
        ArrayIndexError_NameGiven(given);
        return read ? Read::Done : Read::Failed;
    }
    if (kind == KIND_UNDEFINED || kind == KIND_UNSET) {
        BadContainer(frame, kind, scope, id, index);
        // BadContainer has thrown for this kind, and the outcome is Ended, so PushVariable stores
        // this result as it is; undefined replaces the unset value it started with.
        if (kind == KIND_UNSET) RValue_InitUndefined(out);
        return Read::Ended;
    }
    ZZObjectBase* object = nullptr;
    if (kind == KIND_PTR || kind == KIND_OBJECT) {
        object = static_cast<ZZObjectBase*>(container->ptr);
    } else {
        int32_t target = RValue_ToInt32(container);
        object = VM_InstanceById(frame, target);
        if (object == nullptr) {
            RuntimeError_Report("Unable to get object for index %d\n", target);
            return Read::Failed;
        }
    }
    char name[1024];
    // The member name is the key's text, so a numeric key on an object is looked up by its string
    // form. A key that can't be converted makes the read fail before `name` is used.
    if (object == nullptr || VM_KeyText(key, name, sizeof name) != 0) return Read::Failed;
    JS_Object_Get(object, out, name);
    return Read::Done;
}

// Reads the variable of a push into `out`; the outcome of the read.
Read ReadVariable(VMExecFrame* frame, int32_t scope, const VMVariableRef& ref, int32_t index, RValue* out,
                  RValue* container, RValue* key) {
    bool forWrite = ref.access;
    // Growing is requested only for a write access whose reference carries the noIndex mark; a
    // plain read passes false for both flags.
    bool grow = ref.access && ref.noIndex;
    int32_t id = ref.id;
    switch (scope) {
    case vm::SCOPE_SELF:
        return Variable_Read(ObjectOf(frame->self), id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    case vm::SCOPE_OTHER:
        return Variable_Read(ObjectOf(frame->other), id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    case vm::SCOPE_NOONE: g_VariableNoInstance = true; return Read::Failed;
    case vm::SCOPE_GLOBAL: return Variable_Global_Get(id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    case vm::SCOPE_BUILTIN:
        // The order decides which variable wins: a defined global with this id comes first, then
        // the built-in table, then the variable of self.
        if (Variable_Global_IsDefined(id)) {
            return Variable_Global_Get(id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
        }
        // Only ids from g_BuiltinInstanceVariableCount up to the limit belong to the table's
        // getters. Within that range an id at or past g_BuiltinVariableCount has no entry and
        // fails before the table is indexed; ids outside the range are read from self.
        if (id >= g_BuiltinInstanceVariableCount && id <= BUILTIN_VARIABLE_ID_LIMIT) {
            if (id >= g_BuiltinVariableCount) return Read::Failed;
            return g_BuiltinVariables[id].getter(frame->self, index, out) ? Read::Done : Read::Failed;
        }
        return Variable_Read(ObjectOf(frame->self), id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    case vm::SCOPE_LOCAL: return ReadLocal(frame, id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    case vm::SCOPE_LOCAL_OR_SELF:
        if (id >= vm::VARIABLE_ID_BASE && frame->locals != nullptr) {
            RValue* member = frame->locals->FindOrAddOwnSlot(id);
            // The local is tried as a plain read even for a write access, so a miss leaves the
            // write flags to the fallback on self.
            if (member != nullptr && Array_AccessElement(out, member, AsInstance(frame->locals), index, false, false)) {
                return Read::Done;
            }
        }
        return Variable_Read(ObjectOf(frame->self), id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    case vm::SCOPE_STACKTOP: return ReadFromContainer(frame, container, scope, id, index, out, forWrite, grow);
    case vm::SCOPE_MEMBER: return ReadMember(frame, container, key, scope, id, index, out);
    case vm::SCOPE_CAPTURED: return ReadCaptured(frame, id, out) ? Read::Done : Read::Failed;
    // Nothing is written, so the result keeps its initial unset state and PushVariable reports it
    // as not set, despite the Done outcome.
    case vm::SCOPE_NOTSET: return Read::Done;
    case vm::SCOPE_ARGUMENT: return ReadArgument(frame, id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    case vm::SCOPE_STATIC: {
        ZZObjectBase* statics = VM_RunningStatics(frame);
        if (statics == nullptr) return Read::Failed;
        return Variable_Read(statics, id, index, out, forWrite, grow) ? Read::Done : Read::Failed;
    }
    // Other scope values are passed on as object or instance numbers. A missing instance is
    // reported here and answered with Ended; an index error takes precedence and goes back as
    // Failed, so that ReportFailedRead can give the index and length.
    default: {
        if (Variable_GetValue(scope, id, index, out, forWrite, grow)) return Read::Done;
        if (!ArrayIndexError.set && g_VariableNoInstance) {
            const char* name = Variable_ObjectName(scope);
            VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", scope,
                     name != nullptr ? name : "(null)");
            return Read::Ended;
        }
        return Read::Failed;
    }
    }
}

// The tests run in order and the first match supplies the message: an unset result comes before an
// index error, which comes before a missing instance. The last branch covers a failure that left
// none of these marks.
void ReportFailedRead(VMExecFrame* frame, int32_t scope, int32_t id, int32_t index, RValue* out) {
    const char* name = Variable_GetName(scope, id);
    if (RValue_IsUnset(out)) {
        VM_Error(frame, "Variable %s.%s(%d, %d) not set before reading it.",
                 Variable_GetTargetName(frame->self, frame->other, scope), name, id, index);
    } else if (ArrayIndexError.set) {
        // The record is copied and its flag cleared before reporting, so the message has its own
        // copy and the error isn't still marked as pending afterwards.
        ArrayIndexErrorRecord failed = ArrayIndexError;
        ArrayIndexError.set = false;
        VM_Error(frame, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)", failed.index,
                 failed.length, scope, name, id, index);
    } else if (g_VariableNoInstance) {
        const char* object = Variable_ObjectName(scope);
        VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", scope,
                 object != nullptr ? object : "(null)");
    } else {
        int32_t shown = scope == vm::SCOPE_SELF ? Variable_InstanceId(frame->self) : scope;
        VM_Error(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown, name, id, index);
    }
}

// Operands lie from the top down as index, scope, then container and key, with the first two
// present only when the reference calls for them. They must be taken off in that order, because
// each one's position depends on those before it.
uint8_t* PushVariable(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    VMVariableRef ref = VM_DecodeVariableRef(extra[0]);
    bool takesIndex = !ref.noIndex || ref.access;
    // Counts just the index and scope, 4 bytes each: a reference that takes both from the stack
    // needs 8. The container's size isn't known until the scope is, so it is checked separately
    // below.
    int32_t needed = (takesIndex ? 4 : 0) + (ref.scopeInWord ? 0 : 4);
    if (!VM_HasItems(frame, sp, needed)) {
        VM_StackUnderflow(frame, "DoPush");
        return sp;
    }
    int32_t index = NO_INDEX;
    int32_t access = NO_INDEX;
    if (takesIndex) {
        index = VM_Load<int32_t>(sp);
        // Two forms are kept: `access` is the converted index used for reading, `index` the one
        // the script gave, used in messages.
        access = Array_ElementIndex(index);
        sp += 4;
    }
    int32_t scope;
    if (ref.scopeInWord) {
        scope = vm::Low16Of(word);
    } else {
        scope = VM_Load<int32_t>(sp);
        sp += 4;
    }
    if (ref.plus) scope += vm::FIRST_INSTANCE_ID;

    RValue container, key;
    RValue_InitUndefined(&container);
    RValue_InitUndefined(&key);
    // Without a container the result goes just below the operands taken off. If sp was 1000 and
    // index and scope were popped, sp is 1008 and the 16-byte result starts at 992.
    uint8_t* resultAt = sp - sizeof(RValue);
    if (scope == vm::SCOPE_STACKTOP || scope == vm::SCOPE_MEMBER) {
        int32_t bytes = scope == vm::SCOPE_STACKTOP ? 16 : 32;
        // A scope computed at run time may happen to equal a container scope; refusing it keeps
        // the bytes that follow from being read as a container and key that were never pushed.
        if (!ref.scopeInWord && VM_ScopeComputed(frame)) {
            VM_Error(frame, "DoPush :: Execution Error - a computed scope (%d) cannot name a container", scope);
            return sp;
        }
        if (!VM_HasItems(frame, sp, bytes)) {
            VM_StackUnderflow(frame, "DoPush");
            return sp;
        }
        // The bytes are moved out of the stack, so these locals take over whatever the items own
        // and must be freed once, after the read.
        std::memcpy(&container, sp, sizeof container);
        if (scope == vm::SCOPE_MEMBER) std::memcpy(&key, sp + 16, sizeof key);
        // The result takes the place of the deepest operand: at sp for a lone container of 16
        // bytes, at sp + 16 for container and key together.
        resultAt = sp + bytes - sizeof(RValue);
    }
    RValue result;
    // Starting as unset lets a read that writes nothing be told from one that produced undefined.
    // The index flag is cleared too, so an earlier error isn't blamed on this read.
    RValue_InitUnset(&result);
    ArrayIndexError.set = false;
    Read outcome = ReadVariable(frame, scope, ref, access, &result, &container, &key);
    if (takesIndex) ArrayIndexError_NameGiven(index);
    // Freed only now because the read works through pointers held in the container and key.
    RValue_Free(&container);
    RValue_Free(&key);
    if (outcome == Read::Failed || (outcome == Read::Done && RValue_IsUnset(&result))) {
        ReportFailedRead(frame, scope, ref.id, index, &result);
    }
    // A result is stored even after a failed read, so the stack has the same shape on both paths.
    // The bytes move to the stack with their ownership, which is why `result` is not freed.
    std::memcpy(resultAt, &result, sizeof result);
    return resultAt;
}

} // namespace

// Returns the conversion's code, 0 for success; on any other code `out` is left untouched and must
// not be read. Longer text is cut to size - 1 characters plus the terminator, so a 1024-byte
// buffer keeps 1023.
int VM_KeyText(const RValue* key, char* out, unsigned size) {
    RValue text;
    RValue_InitUndefined(&text);
    int code = JS_ToString(&text, key);
    if (code == 0) std::snprintf(out, size, "%s", SharedString_Text(text.str));
    RValue_Free(&text);
    return code;
}

// The number is wrapped as a real because the lookup takes an RValue; self and other are passed so
// it can resolve ids relative to the running code.
ZZObjectBase* VM_InstanceById(VMExecFrame* frame, int32_t id) {
    RValue target;
    RValue_InitReal(&target, id);
    return JS_GetInstanceById(frame->self, frame->other, &target);
}

// Maps a variable id to an argument number. If g_BuiltinInstanceVariableCount were 100, ids up to
// 100 give -2 (not an argument), 101 takes its number from arrayIndex and sets the flag, 102 is
// argument 0 and 103 argument 1. The caller must still check the number against argCount.
int32_t VM_ArgumentNumber(int32_t id, int32_t arrayIndex, bool* wholeArgument) {
    int32_t first = g_BuiltinInstanceVariableCount;
    *wholeArgument = false;
    if (id <= first) return -2;
    if (id == first + 1) {
        *wholeArgument = true;
        return arrayIndex;
    }
    return id - first - 2;
}

ZZObjectBase* VM_RunningStatics(VMExecFrame* frame) { return Code_StaticsOf(frame->code); }

// Follows the `prev` link once per depth, then two more hops: the object in slot 0, and the object
// in slot 1 of that one. Id 0x0203 thus goes back twice, makes both hops and returns slot 3. A
// missing link or a slot that holds no object gives null.
RValue* VM_CapturedSlot(VMExecFrame* frame, int32_t id) {
    int32_t slot = id & 0xFF;
    int32_t depth = (id >> 8) & 0xFF;
    ZZObjectBase* object = frame->locals;
    for (int32_t i = 0; i < depth && object != nullptr; ++i) object = object->prev;
    for (int32_t member = 0; member < 2 && object != nullptr; ++member) {
        RValue* held = object->FindOrAddOwnSlot(member);
        object = held != nullptr && RValue_IsObject(held) ? held->obj : nullptr;
    }
    return object != nullptr ? object->FindOrAddOwnSlot(slot) : nullptr;
}

// Literals are pushed as bare 8- or 4-byte items without a kind tag, so the instruction that takes
// them off must know their type. A type that needs an extra operand but has none falls out of the
// switch to the error at the end, with the stack unchanged.
uint8_t* DoPush(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    uint32_t type = vm::Type1Of(word);
    bool hasExtra = (word & vm::WORD_EXTRA_FLAG) != 0;
    switch (type) {
    case vm::TYPE_DOUBLE:
    case vm::TYPE_INT64:
        if (!hasExtra) break;
        std::memcpy(sp - 8, extra, 8);
        return sp - 8;
    case vm::TYPE_FLOAT:
    case vm::TYPE_INT32:
    case vm::TYPE_BOOL:
        if (!hasExtra) break;
        std::memcpy(sp - 4, extra, 4);
        return sp - 4;
    // The value sits in the instruction word itself but is widened, so it occupies 4 bytes like an
    // int32 item.
    case vm::TYPE_INT16: VM_Store<int32_t>(sp - 4, vm::Low16Of(word)); return sp - 4;
    case vm::TYPE_STRING: {
        if (!hasExtra) break;
        SharedString* record = VM_ConstantStringRecord(extra[0]);
        if (record == nullptr) {
            VM_Error(frame, "Push :: Execution Error - string %u does not exist", extra[0]);
            return sp;
        }
        VM_Store<SharedString*>(sp - 8, record);
        return sp - 8;
    }
    case vm::TYPE_DEBUGSTRING: {
        // Only code compiled by a debugger names its strings, from the
        // table the debugger set for its run; any other entry is empty.
        // The item owns a reference, as a string constant's does.
        SharedString* record = hasExtra ? VMDebug_DebuggerString(extra[0]) : nullptr;
        if (record != nullptr) SharedString_AddRef(record);
        // The item is pushed even when the record is null, so the stack depth doesn't depend on
        // whether the string was found.
        VM_Store<SharedString*>(sp - 8, record);
        return sp - 8;
    }
    case vm::TYPE_VARIABLE: {
        if (!hasExtra) break;
        // The root stays in scope until PushVariable has returned, covering the whole read.
        GCTempRoot root(nullptr);
        return PushVariable(op, sp, frame);
    }
    case vm::TYPE_DELETE:
    // These types occupy no stack space, so there is nothing to write.
    case vm::TYPE_UNSET: return sp;
    default: break;
    }
    VM_Error(frame, "Push :: Execution Error - type %u cannot be pushed", type);
    return sp;
}

// Looks the local up in the locals object and refills the instruction's cache. With `create` false
// a missing local adds no slot. Only a found cell is cached, together with the activation's serial
// and the id, so that an entry can be matched to the activation it came from; a miss is searched
// for again next time.
RValue* VM_LocalCellSlow(VMExecFrame* frame, int32_t id, bool create, VMInstructionCache* cache) {
    ZZObjectBase* locals = frame->locals;
    if (locals == nullptr) return nullptr;
    RValue* cell = create ? locals->FindOrAddOwnSlot(id) : ZZObjectBase::FindOwnSlot(locals, id);
    if (cell != nullptr) *cache = VMInstructionCache{frame->localsSerial, cell, id};
    return cell;
}

namespace {

// Kept out of line so that the short path in DoPushLocal stays small. Handles cache misses, unset
// locals and values whose copy takes more than moving bytes.
[[gnu::noinline]] uint8_t* PushLocalGeneral(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    if ((word & vm::WORD_EXTRA_FLAG) == 0) return DoPush(op, sp, frame);
    int32_t id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    RValue* member = VM_LocalCell(frame, id, false);
    uint8_t* top = sp - sizeof(RValue);
    if (member == nullptr || RValue_IsUnset(member)) {
        RValue unset;
        RValue_InitUnset(&unset);
        // An unset value is pushed before the error is raised, so the returned top always has a
        // full item beneath it.
        VM_StoreValue(top, unset);
        VM_Error(frame, "local variable %s(%d) not set before reading it.", Variable_GetName(vm::SCOPE_LOCAL, id), id);
        return top;
    }
    // Kinds that need work on copying must go through RValue_CopyIntoUnheld, since a bare byte
    // copy would leave two holders of one value; the rest are plain data.
    if (RValue_KindNeedsWork(member->kind)) {
        RValue copy;
        RValue_CopyIntoUnheld(&copy, member);
        VM_StoreValue(top, copy);
    } else {
        std::memcpy(top, member, sizeof(RValue));
    }
    return top;
}

} // namespace

// The common read, a local of this activation that the instruction's cache
// holds and that the read copies as its bytes, calls nothing.
uint8_t* DoPushLocal(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    if (__builtin_expect((word & vm::WORD_EXTRA_FLAG) != 0, 1)) {
        const RValue* member = VM_CachedLocalCell(op, frame, static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK));
        // Both tests must pass: without a cached cell there is no address to read, and a value
        // that isn't copied as bytes needs the general path.
        if (member != nullptr && VM_CopiesAsBytes(member)) {
            uint8_t* top = sp - sizeof(RValue);
            std::memcpy(top, member, sizeof(RValue));
            return top;
        }
    }
    return PushLocalGeneral(op, sp, frame);
}

// Searches the global object on each run, without a cache and without adding a slot. A missing
// global object, a missing variable and an unset one are handled alike: an unset value is pushed
// and the error raised.
uint8_t* DoPushGlobal(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    if ((word & vm::WORD_EXTRA_FLAG) == 0) return DoPush(op, sp, frame);
    int32_t id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    RValue* member = GlobalObject != nullptr ? ZZObjectBase::FindOwnSlot(GlobalObject, id) : nullptr;
    uint8_t* top = sp - sizeof(RValue);
    if (member == nullptr || RValue_IsUnset(member)) {
        RValue unset;
        RValue_InitUnset(&unset);
        VM_StoreValue(top, unset);
        VM_Error(frame, "global variable name '%s' index (%d) not set before reading it.",
                 Variable_GetName(vm::SCOPE_GLOBAL, id), id);
        return top;
    }
    RValue copy;
    RValue_CopyIntoUnheld(&copy, member);
    VM_StoreValue(top, copy);
    return top;
}

// Calls the table's getter with no instance and no index, so it suits only built-ins that need
// neither.
uint8_t* DoPushBuiltin(VMOp* op, uint8_t* sp, VMExecFrame* frame) {
    uint32_t word = op->word;
    const uint32_t* extra = op->extra;
    if ((word & vm::WORD_EXTRA_FLAG) == 0) return DoPush(op, sp, frame);
    int32_t id = static_cast<int32_t>(extra[0] & vm::VARREF_ID_MASK);
    uint8_t* top = sp - sizeof(RValue);
    RValue value;
    // Zero is the value pushed when the id is out of range, and the one that remains if the getter
    // writes nothing.
    RValue_InitReal(&value, 0.0);
    // The count itself is already out of range: with 200 entries, 199 is the last id accepted.
    if (id >= g_BuiltinVariableCount) {
        VM_StoreValue(top, value);
        VM_Error(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", id, g_BuiltinVariableCount);
        return top;
    }
    g_BuiltinVariables[id].getter(nullptr, NO_INDEX, &value);
    VM_StoreValue(top, value);
    return top;
}

// Does the work of DoPush's int16 case without the type switch: the number in the word becomes a
// 4-byte item. It cannot fail and needs no frame.
uint8_t* DoPushImmediate(VMOp* op, uint8_t* sp, VMExecFrame*) {
    uint32_t word = op->word;
    VM_Store<int32_t>(sp - 4, vm::Low16Of(word));
    return sp - 4;
}
