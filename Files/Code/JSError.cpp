/*
 * Builds script error objects and raises script-level errors, either by throwing such an object or
 * by a plain runtime error report. A throw first wraps the native message in a value, builds the
 * error from it, records that as the thrown value and only then throws. New errors stay under
 * temporary roots while later steps run.
 */
#include "Files/Code/JSError.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Code_CallStack.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Platform/MemoryManager.h"

ZZObjectBase* g_JSRangeErrorPrototype = nullptr;
ZZObjectBase* g_JSReferenceErrorPrototype = nullptr;
ZZObjectBase* g_JSSyntaxErrorPrototype = nullptr;
ZZObjectBase* g_JSTypeErrorPrototype = nullptr;
ZZObjectBase* g_JSURIErrorPrototype = nullptr;

void JS_Error_Create(const char* typeName, ZZObjectBase* typePrototype, RValue* out, int argc, RValue* args) {
    const char* message = argc >= 1 ? Arg_GetString(args, 0) : "";
    JS_NewObject(out);
    ZZObjectBase* error = out->obj;
    GCTempRoot root(error);
    error->prototype = typePrototype;
    if (typePrototype) GC_WriteBarrier(error, typePrototype);
    error->className = "Error";
    error->flags |= OBJFLAG_EXTENSIBLE;
    error->AddString("message", message ? message : "", 0);
    error->AddString("name", typeName, 0);
    // The text belongs to this function and may be null; it is freed once the member has been
    // added.
    char* callstack = VM_GetCallstackText();
    error->AddString("callstack", callstack ? callstack : "", 0);
    MemoryManager::Free(callstack);

    ZZObjectBase* holder = ZZObjectBase::Alloc(Variable_InstanceSlotCount(), KIND_UNSET, OBJKIND_STRUCT, false);
    holder->AddObject("constructor", error, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
    holder->prototype = JS_GetObjectPrototype();
    GC_WriteBarrier(holder, holder->prototype);
    // The holder's "constructor" leads back to the error, so the two objects refer to each other.
    error->AddObjectAt(0, holder, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
}

void JS_ThrowReferenceError(const char* message) {
    RValue text;
    RValue_InitString(&text, message ? message : "");
    text.flags = 0;
    RValue error;
    JS_Error_Create("ReferenceError", g_JSReferenceErrorPrototype, &error, 1, &text);
    RValue_Free(&text);
    // The root inside JS_Error_Create ended with that call, so the error needs another one here.
    GCTempRoot root(error.obj);
    JS_SetThrownValue(&error);
    JS_Throw();
}

// The text is not used as a format, so a "%d" in it stays as written.
void JS_ReportError(const char* message) { RuntimeError_ReportText(message ? message : ""); }
