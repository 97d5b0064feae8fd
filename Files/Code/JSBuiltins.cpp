// Internal built-ins of the object model and their registration.
#include "Files/Code/JSBuiltins.h"

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSError.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Script/Script_Main.h"

namespace {

bool IsObjectValue(const RValue* v) { return RValue_IsObject(v); }
bool IsUnset(const RValue* v) { return RValue_IsUnset(v); }

// Releases what the result held before overwriting it. The object may be null: the result is then
// of object kind with a null pointer.
void SetObject(RValue& result, ZZObjectBase* object) {
    RValue_Free(&result);
    result.obj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void F_NewQXNArray(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    RValue_NewArray(&result);
    // The slots are written with the current owner set to 0, and the caller's owner is put back
    // afterwards; leaving early without restoring it would change the owner for later array
    // writes.
    int64_t savedOwner = CurrentArrayOwner;
    CurrentArrayOwner = 0;
    GCTempRoot root(ObjectOf(self));
    // Goes from the last element down, so the first write already reaches the final length: three
    // arguments write slots 2, 1, 0.
    for (int i = argc - 1; i >= 0; --i) Array_WriteSlot(&result, &args[i], self, i);
    CurrentArrayOwner = savedOwner;
}

void F_This(RValue& result, CInstance* self, CInstance*, int, RValue*) { SetObject(result, ObjectOf(self)); }
void F_Other(RValue& result, CInstance*, CInstance* other, int, RValue*) { SetObject(result, ObjectOf(other)); }
void F_Global(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObject(result, GlobalObject); }
void F_Null(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_Free(&result);
    RValue_InitNull(&result);
}
// An object-kind value with a null pointer, unlike F_Null, whose result is of the null kind.
void F_NullObject(RValue& result, CInstance*, CInstance*, int, RValue*) { SetObject(result, nullptr); }

void F_GetInstance(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    SetObject(result, JS_GetInstanceById(self, other, Arg_Optional(argc, args, 0)));
}

void F_Print(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands.
    g_RunnerConsole->Output("%s", Arg_GetString(args, 0));
}

void F_Fail(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    RuntimeError_ReportText(Arg_GetString(args, 0));
}

void F_TypeOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_AssignString(&result, JS_TypeOf(Arg_Optional(argc, args, 0)));
}

void F_Delete(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Releases the value in the argument cell itself; the result is left freed as well, with
    // nothing assigned to it.
    if (argc > 0) RValue_Free(&args[0]);
    RValue_Free(&result);
}

// The operands arrive in reverse: args[0] is the function on the right of instanceof, args[1] the
// value on the left. A missing or unset operand throws a reference error before the result is
// touched.
void F_InstanceOf(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2 || IsUnset(&args[1])) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (IsUnset(&args[0])) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    RValue_Free(&result);
    // Set before the remaining checks, so each later exit that reports an error, or finds a null
    // function, leaves the answer false.
    RValue_InitBool(&result, false);
    if (!IsObjectValue(&args[0])) {
        RuntimeError_Report("Trying to look for instances of something which isn't an object");
        return;
    }
    ZZObjectBase* function = args[0].obj;
    if (!function) return;
    if (!IsMethodObject(function)) {
        RuntimeError_Report("Trying to find instances of something which isn't a function (2)");
        return;
    }
    HasInstanceRoutine test = AsMethod(function)->hasInstance;
    if (!test) {
        RuntimeError_Report("Trying to find instances of something which isn't a function (1)");
        return;
    }
    // The routine answers with a number: 1 is true, 2 means the left-hand value is no object and
    // is reported as an error, and other answers count as false.
    int answer = test(function, &args[1]);
    if (answer == 2) {
        RuntimeError_Report("Left-hand side of instanceof is not an object");
        return;
    }
    result.real = answer == 1 ? 1.0 : 0.0;
}

int32_t MemberSlotId(RValue* args, int i) {
    // A string value that has its shared string is looked up by that directly; other values go
    // through their text.
    if (RValue_Kind(&args[i]) == KIND_STRING && args[i].str != nullptr) return Variable_FindOrAddSlotIdOf(args[i].str);
    return Variable_FindOrAddSlotId(Arg_GetString(args, i));
}

// The arguments are pairs of name and value. Five arguments make two pairs: the object is created
// for 5 / 2 = 2 members, and the loop stops before args[4], which has no value to go with it.
void F_NewObject(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    if (argc >= 2) JS_NewObjectForMembers(&result, static_cast<uint32_t>(argc / 2));
    else JS_NewObject(&result);
    ZZObjectBase* object = result.obj;
    // Adding members and copying values can allocate, so the object is held as a root until the
    // loop ends.
    GCTempRoot root(object);
    for (int i = 0; i + 1 < argc; i += 2) {
        // The cell an earlier pair of the same name made, else a new one.
        RValue* cell = object->FindOrAddOwnSlot(MemberSlotId(args, i));
        if (!cell) continue;
        RValue copy;
        const RValue* value = &args[i + 1];
        // Kinds that own or refer to something are copied through RValue_CopyInto; plain ones can
        // be assigned bit for bit. The copy is complete before the cell's old value is released.
        if (RValue_KindNeedsWork(value->kind)) RValue_CopyInto(&copy, value);
        else copy = *value;
        RValue_Free(cell);
        *cell = copy;
        // The assignment above also brought the value's flags along, so the member's own are set
        // last.
        cell->flags = RVFLAG_MEMBER_DEFAULT;
    }
}

// Builds a two-slot accessor object from up to two function objects. The order is swapped: args[1]
// goes to slot 0 and args[0] to slot 1. The result takes the object first, and the slots are
// filled afterwards.
void F_NewProperty(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    ZZObjectBase* accessor = ZZObjectBase::Alloc(2, KIND_UNSET, OBJKIND_ACCESSOR, false);
    SetObject(result, accessor);
    auto store = [&](int32_t member, int argument) {
        // An argument that is missing, not an object or null leaves its slot as it was allocated,
        // of the unset kind.
        if (argument >= argc || !IsObjectValue(&args[argument]) || !args[argument].obj) return;
        RValue* cell = accessor->FindOrAddOwnSlot(member);
        if (!cell) return;
        cell->obj = args[argument].obj;
        cell->flags = 0;
        cell->kind = KIND_ACCESSOR;
        // The cell was written directly, so the collector is told here of the new reference from
        // the accessor.
        GC_WriteBarrier(accessor, args[argument].obj);
    };
    store(0, 1);
    store(1, 0);
}

// args[0] is the function to construct with, and the rest are the constructor's own arguments:
// with argc 3 the constructor gets 2, starting at args[1]. The function itself is passed as self.
void F_New(RValue& result, CInstance*, CInstance* other, int argc, RValue* args) {
    if (argc > 0 && IsObjectValue(&args[0]) && args[0].obj) {
        ZZObjectBase* function = args[0].obj;
        if (!IsMethodObject(function)) {
            RuntimeError_Report("Trying to construct something that isn't a function");
            return;
        }
        BuiltinRoutine construct = AsMethod(function)->construct;
        if (!construct) {
            RuntimeError_Report("Trying to construct something that does not have a constructor");
            return;
        }
        // Keeps the function reachable while its constructor runs script or allocates.
        GCTempRoot root(function);
        construct(result, AsInstance(function), other, argc - 1, args + 1);
        return;
    }
    // From here on there is no usable object, and the checks only choose the error: a missing or
    // unset value throws a reference error, while the other cases report a runtime error.
    if (argc < 1 || IsUnset(&args[0])) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    }
    // Reached only by an object value whose pointer is null, since other objects were dealt with
    // above.
    if (IsObjectValue(&args[0])) {
        RuntimeError_Report("Trying to construct something that isn't a function");
        return;
    }
    RuntimeError_Report("Trying to construct something which isn't an object");
}
}  // namespace

// Gives code outside this unit access to the routine, which has internal linkage.
BuiltinRoutine JS_NewObjectRoutine() { return F_NewObject; }

const char* JS_TypeOf(const RValue* value) {
    switch (RValue_Kind(value)) {
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_REF: return "number";
    case KIND_STRING: return "string";
    case KIND_UNDEFINED:
    case KIND_UNSET: return "undefined";
    // Functions are objects too, so the object itself decides between the two names; the null kind
    // below also answers "object".
    case KIND_OBJECT: return IsMethodObject(value->obj) ? "function" : "object";
    case KIND_NULL: return "object";
    case KIND_BOOL: return "boolean";
    default: return "[[unknown]]";
    }
}

// An object value is returned as it is, even when its pointer is null. Other values are converted
// to a number, which is either a scope id or something the instance iterator can resolve.
ZZObjectBase* JS_GetInstanceById(CInstance* self, CInstance* other, const RValue* target) {
    if (IsObjectValue(target)) return target->obj;
    // Must exist before the conversion, so that an error raised by it is noticed and answered with
    // null instead of using the id.
    ErrorProbe probe;
    int32_t id = RValue_ToInt32(target);
    if (probe.Raised()) return nullptr;
    switch (id) {
    case vm::SCOPE_SELF: return ObjectOf(self);
    case vm::SCOPE_OTHER: return ObjectOf(other);
    case vm::SCOPE_GLOBAL: return GlobalObject;
    default: break;
    }
    // Of the negative ids left after the switch, only the one for all instances goes on to the
    // iterator.
    if (id < 0 && id != vm::SCOPE_ALL) return nullptr;
    // The first active instance the target names.
    CInstanceIterator it;
    it.Init(id, ObjectOf(self), ObjectOf(other), false);
    while (ZZObjectBase* object = it.Current()) {
        // Advances before the test, which is fine for the object already fetched; inactive
        // instances are passed over, and null is returned when none is active.
        it.Next();
        if (Instance_FlagsActive(AsCInstance(object)->m_Instflags)) return object;
    }
    return nullptr;
}

// Declared outside the unnamed namespace so that they have external linkage; the table below takes
// their addresses.
void F_NewQXNObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_CopyStatic(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

namespace {
// In the order compiled code expects: the ids follow the rows.
constexpr BuiltinTableEntry JS_RUNTIME_BUILTINS[] = {
    {"@@NewQXNObject@@", F_NewQXNObject, 0},
    {"@@NewQXNArray@@", F_NewQXNArray, 0},
    {"@@This@@", F_This, 0},
    {"@@Global@@", F_Global, 0},
    {"@@try_hook@@", F_TryHook, 2},
    {"@@try_unhook@@", F_TryUnhook, 0},
    {"@@throw@@", F_Throw, 1},
    {"@@finish_catch@@", F_FinishCatch, 0},
    {"@@finish_finally@@", F_FinishFinally, 0},
    {"$PRINT", F_Print, 1},
    {"$FAIL", F_Fail, 1},
    {"$ERROR", F_Fail, 1},
    {"ERROR", F_Fail, 1},
    {"testFailed", F_Fail, 1},
    {"@@typeof@@", F_TypeOf, 1},
    {"@@new@@", F_New, 1},
    {"@@delete@@", F_Delete, 1},
    {"exception_unhandled_handler", F_ExceptionUnhandledHandler, 1},
    {"@@instanceof@@", F_InstanceOf, 2},
    {"@@Null@@", F_Null, 0},
    {"@@NullObject@@", F_NullObject, 0},
    {"@@Other@@", F_Other, 0},
    {"@@GetInstance@@", F_GetInstance, 1},
    {"@@GlobalScope@@", F_Global, 0},
    {"@@NewObject@@", F_NewObject, 0},
    {"@@NewProperty@@", F_NewProperty, 0},
    {"@@CopyStatic@@", F_CopyStatic, 1},
};
}  // namespace

// Since ids follow the rows, inserting or removing a row shifts the id of each row after it. Names
// that share a routine, such as $FAIL, $ERROR and testFailed, still need a row each.
void JSRuntime_RegisterBuiltins() { Builtin_RegisterTable(JS_RUNTIME_BUILTINS); }
