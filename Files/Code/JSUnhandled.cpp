// The unhandled-exception path: the game's handler set by
// exception_unhandled_handler, the report with its stack trace, and the exit
// code; and the exception struct of runtime errors raised while scripts run.
#include <cstdlib>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSConvert.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Script/Script_Main.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"

namespace {
// Undefined means that no handler is set. While the value holds an object, that object is also
// registered in the root container, since the collector has to be told about a reference kept in a
// native global; whoever changes this value must keep both in step.
RValue g_handler = {{0}, 0, KIND_UNDEFINED};

// Kinds whose value is read as a function id. Bool and ref count too, so true is looked up as id
// 1.
bool IsNumberLike(uint32_t kind) {
    return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_BOOL || kind == KIND_REF;
}

// Ids run in two ranges: 0 up to Builtin_Count() - 1 for built-ins, and FUNCTION_ID_SCRIPT_BASE
// upward for scripts, which must exist as well. An id in the gap between them, or -1, is refused.
bool ValidFunctionId(int32_t id) {
    if (id < 0) return false;
    if (id < Builtin_Count()) return true;
    return id >= FUNCTION_ID_SCRIPT_BASE && Script_Exists(id);
}

// The handler to store for an argument (a method value for a function id).
void HandlerFor(const RValue* argument, RValue* out) {
    // The copy comes first, so out holds a proper value on every return, including those after a
    // report. Undefined passes as it is and clears the handler.
    RValue_CopyInto(out, argument);
    uint32_t kind = RValue_Kind(argument);
    if (kind == KIND_UNDEFINED) return;
    if (kind == KIND_OBJECT && IsMethodObject(argument->obj)) return;
    if (IsNumberLike(kind)) {
        int32_t id = RValue_ToInt32(argument);
        if (!ValidFunctionId(id)) {
            RuntimeError_Report("attempting to call invalid function with script index %d", id);
            return;
        }
        // On success the method value takes the place of the copied number; its content moves into
        // out, so method itself is not freed. If no method can be made, out keeps the number.
        RValue method;
        if (Method_FromFunctionId(&method, id)) {
            RValue_Free(out);
            *out = method;
        }
        return;
    }
    // Strings, null, non-method objects and unset values get only the second report. Other kinds
    // that reach this point, such as an array, first get the one naming their kind.
    bool plainReject = kind == KIND_STRING || kind == KIND_NULL || kind == KIND_OBJECT;
    if (!plainReject && kind != KIND_UNSET) RuntimeError_Report("unhandled type for JS_IsCallable %d", static_cast<int>(kind));
    RuntimeError_Report("argument needs to be callable");
}

// Any value can be thrown. One that is not an exception struct is printed as its string
// conversion, and adds nothing to the text when that conversion fails.
void AppendException(TErrStreamConsole& text, const RValue* value) {
    if (!JS_IsExceptionStruct(value)) {
        RValue s;
        if (JS_ToString(&s, value) == JS_OK && RValue_IsString(&s))
            text.Output("%s\n", SharedString_Text(s.str));
        RValue_Free(&s);
        return;
    }
    static const char rule[] = "############################################################################################";
    // JS_GetProperty hands out a plain copy without a reference of its own, so member is
    // overwritten by the second read and never freed here. The strings and the array stay owned by
    // the exception.
    RValue member;
    text.Output("%s\n", rule);
    JS_GetProperty(value->obj, &member, "longMessage");
    text.Output("%s", RValue_IsString(&member) ? SharedString_Text(member.str) : "");
    text.Output("%s\n", rule);
    JS_GetProperty(value->obj, &member, "stacktrace");
    if (!RValue_IsArray(&member) || !member.arr) return;
    for (int32_t i = 0; i < member.arr->length; ++i) {
        const RValue* line = &member.arr->items[i];
        if (RValue_IsString(line)) text.Output("%s\n", SharedString_Text(line->str));
    }
}

// Builds a new prototype on each call. The temporary root protects it only while toString is
// created and added, so the caller must link it to a rooted object before allocating again.
ZZObjectBase* ExceptionPrototype() {
    ZZObjectBase* prototype = ZZObjectBase::Alloc(Variable_InstanceSlotCount(), KIND_UNSET, OBJKIND_PROTOTYPE, false);
    prototype->className = "[[ZZQXNException]]";
    prototype->flags |= OBJFLAG_EXTENSIBLE;
    prototype->getOwnProperty = JS_Object_GetOwnProperty;
    GCTempRoot root(prototype);
    prototype->AddObject("toString", JS_CreateNativeFunction(JS_Object_ToString, 0, false),
                         RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
    return prototype;
}
}  // namespace

// Points at the live handler, not at a snapshot: a later change shows through the same pointer,
// and the caller must not free it.
const RValue* JS_UnhandledHandler() { return &g_handler; }

void F_ExceptionUnhandledHandler(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    const RValue* argument = Arg_Optional(argc, args, 0);
    RValue handler;
    // The argument is converted before g_handler is touched, so a report that leaves by an
    // exception keeps the previous handler in place and rooted.
    HandlerFor(argument, &handler);
    // Removing the old root before adding the new one matters when the same method is set again:
    // the last step is then the add, and the method ends up rooted.
    if (RValue_IsObject(&g_handler) && g_handler.obj) GCRootContainer_Remove(g_handler.obj);
    if (RValue_IsObject(&handler) && handler.obj) GCRootContainer_Add(handler.obj);
    RValue_Free(&result);
    // The old handler moves into result with its reference, without a copy or a release. Setting f
    // and then g returns undefined first and f second.
    result = g_handler;
    g_handler = handler;
}

// The root is dropped while g_handler still names the object; after the free the pointer could no
// longer be relied on for it.
void JS_ResetUnhandledHandler() {
    if (RValue_IsObject(&g_handler) && g_handler.obj) GCRootContainer_Remove(g_handler.obj);
    RValue_Free(&g_handler);
}

// Does not return once a handler has run or the text was shown, as both ways end in std::exit.
// That call does not unwind this stack, so the locals here are not destroyed.
void VM_ReportUnhandledException(const RValue* value) {
    if (RValue_IsObject(&g_handler) && IsMethodObject(g_handler.obj)) {
        RValue result;
        // The exit code starts as 1, which remains the result if the handler leaves it unwritten.
        RValue_InitReal(&result, 1.0);
        RValue argument;
        RValue_CopyInto(&argument, value);
        CInstance* global = AsInstance(GlobalObject);
        try {
            Method_Invoke(global, global, &result, g_handler.obj, 1, &argument);
        } catch (const ZZQXNException&) {
            // The handler threw in turn: the game ends as without a handler.
            RValue_Free(&result);
            RValue_InitReal(&result, 1.0);
        }
        SuppressErrors = true;
        int32_t code = RValue_ToInt32(&result);
        std::exit(code);
    }
    TErrStreamConsole text;
    AppendException(text, value);
    Error_Show(text.GetText(), true);
    std::exit(1);
}

void ZZQXNException_ToStruct(RValue* out, const char* message, const char* longMessage, const char* scriptName,
                             int32_t line, const char* const* stackLines, int32_t lineCount) {
    RValue value;
    RValue_NewStruct(&value);
    // RValue_NewStruct sets only the kind and the object, so the flags are filled in here.
    value.flags = 0;
    ZZObjectBase* exception = value.obj;
    // Everything below allocates, and until the caller stores the struct nothing else is known to
    // hold it. Prototype, strings and stack are reached through this one root.
    GCTempRoot root(exception);
    exception->className = "ZZQXNException";
    ZZObjectBase* prototype = ExceptionPrototype();
    exception->prototype = prototype;
    GC_WriteBarrier(exception, prototype);
    exception->AddString("message", message ? message : "");
    exception->AddString("longMessage", longMessage ? longMessage : "");
    exception->AddString("script", scriptName ? scriptName : "");
    exception->AddInt("line", line);
    RValue stack;
    RValue_NewArray(&stack);
    // Filled from the end, so that the first write reaches the highest index: three lines are
    // written to 2, 1 and 0, in the same order as in stackLines. With a count of 0 the array stays
    // empty and is still stored.
    for (int32_t i = lineCount - 1; i >= 0; --i) {
        RValue text;
        RValue_InitString(&text, stackLines[i] ? stackLines[i] : "");
        text.flags = 0;
        Array_WriteSlot(&stack, &text, nullptr, i);
        RValue_Free(&text);
    }
    exception->AddValue("stacktrace", &stack);
    RValue_Free(&stack);
    *out = value;
}

bool Error_RaiseScriptException(const char* message, const char* longMessage, const char* scriptName, int line,
                                const char* const* stackLines, int stackCount) {
    // Asked before the throw moves the running frames on to the try block.
    const bool stopsBody = Builtin_RaiseStopsBody();
    RValue exception;
    ZZQXNException_ToStruct(&exception, message, longMessage, scriptName, line, stackLines, stackCount);
    // Keeps the new struct alive while it is handed over as the thrown value, which has to be set
    // before JS_Throw runs.
    GCTempRoot root(exception.obj);
    JS_SetThrownValue(&exception);
    JS_Throw();
    // Leaves the built-in's native frames by a C++ exception, which also runs the destructor of
    // the root above. It needs both the answer taken at the start and a throw that is still
    // pending; otherwise the caller gets true and goes on.
    if (stopsBody && JS_ThrowPending()) throw BuiltinStopped{};
    return true;
}
