// Throwing script values: the throw state, the throw built-ins and the path
// of a value that no try block takes.
#include "Files/Code/JSThrow.h"

#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/JSConvert.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/OwnedValue.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VMTry.h"
#include "Files/Code/ZZQXNException.h"
#include "Platform/MemoryManager.h"

JSThrowState g_JSThrow = {{{0}, 0, KIND_UNDEFINED}, false, false};

namespace {
// The text of the thrown value for the report; a value whose conversion
// fails still gets the runtime's own text form, so that no throw vanishes
// without a word. False when a conversion threw (that exception goes on).
bool ReportText(const RValue* value, OwnedValue& text) {
    int code = JS_ToString(&text.v, value);
    if (code == JS_EXCEPTION) return false;
    if (code == JS_OK && RValue_IsString(&text.v)) return true;
    RValue_Free(&text.v);
    char* plain = RValue_ToText(value);
    RValue_AssignString(&text.v, plain ? plain : "");
    MemoryManager::Free(plain);
    return true;
}

const char* CallstackMember(const RValue* value) {
    if (!RValue_IsObject(value) || !value->obj) return nullptr;
    RValue member;
    JS_GetProperty(value->obj, &member, "callstack");
    if (!RValue_IsString(&member)) return nullptr;
    return SharedString_Text(member.str);
}
}  // namespace

bool JS_IsExceptionStruct(const RValue* value) {
    return RValue_IsObject(value) && value->obj && value->obj->className &&
           std::strcmp(value->obj->className, "ZZQXNException") == 0;
}

namespace {
// The thrown value is reachable from the throw state alone while it travels
// between frames: it is a root of every collection.
void ThrowStateRoots(void*) { GC_AddRootValue(&g_JSThrow.thrown); }
}  // namespace

void JS_SetThrownValue(const RValue* value) {
    static bool rootRegistered = false;
    if (!rootRegistered) {
        GC_RegisterRootEnumerator(ThrowStateRoots, nullptr);
        rootRegistered = true;
    }
    RValue copy;
    RValue_CopyInto(&copy, value);
    RValue_Free(&g_JSThrow.thrown);
    g_JSThrow.thrown = copy;
    g_JSThrow.inFlight = true;
}

void JS_Throw() {
    if (VMTry_ArmNearestHandler()) return;
    g_JSThrow.resume = false;
    if (JS_IsExceptionStruct(&g_JSThrow.thrown)) throw ZZQXNException(&g_JSThrow.thrown);
    OwnedValue thrown;
    RValue_CopyInto(&thrown.v, &g_JSThrow.thrown);
    OwnedValue text;
    if (!ReportText(&thrown.v, text)) return;
    if (const char* callstack = CallstackMember(&thrown.v))
        RuntimeError_Report("Unable to find a handler for exception %s\n%s\n", SharedString_Text(text.v.str), callstack);
    else
        RuntimeError_Report("Unable to find a handler for exception %s\n", SharedString_Text(text.v.str));
}

void JS_RethrowValue(const ZZQXNException& exception) {
    JS_SetThrownValue(&exception.value);
    JS_Throw();
}

void JS_ThrowValue(const RValue* value) {
    JS_SetThrownValue(value);
    JS_Throw();
}

void F_Throw(RValue&, CInstance*, CInstance*, int argc, RValue* args) { JS_ThrowValue(Arg_Optional(argc, args, 0)); }

void F_FinishCatch(RValue&, CInstance*, CInstance*, int, RValue*) {
    g_JSThrow.inFlight = false;
    VMTry_ClearTarget();
}

void F_FinishFinally(RValue& result, CInstance*, CInstance*, int, RValue*) {
    if (!g_JSThrow.inFlight) return;
    JS_Throw();
    RValue_Assign(&result, &g_JSThrow.thrown);
}

void JS_ResetThrowState() {
    RValue_Free(&g_JSThrow.thrown);
    g_JSThrow.inFlight = false;
    g_JSThrow.resume = false;
    VMTry_ClearTarget();
}
