// `new` of a constructor function, and the linking of static variables.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSError.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/GCWriteBarrier.h"

namespace {
// Characters of the prefix that script names carry before the function's name.
constexpr size_t SCRIPT_NAME_PREFIX = 11;

// The global object's member named `name` (the function name of `script`),
// as FindMember finds it. Every `new` of a function asks: the script keeps
// the slot id of the name while no name has been added since.
RValue* GlobalMemberOf(CScript* script, const char* name) {
    uint64_t version = Variable_SlotNamesVersion();
    if (script->globalNameVersion != version) {
        script->globalNameId = Variable_FindSlotId(name);
        script->globalNameVersion = version;
    }
    return script->globalNameId < 0 ? nullptr : GlobalObject->FindMemberById(script->globalNameId);
}

// The constructor value for a function id: a script's function as the global
// variable of its name (made and stored on first use), else the argument.
void ConstructorForId(const RValue* argument, RValue* out) {
    *out = *argument;
    int32_t id = Arg_GetInt32(const_cast<RValue*>(argument), 0);
    if (id < FUNCTION_ID_SCRIPT_BASE) return;
    CScript* script = Script_Get(id - FUNCTION_ID_SCRIPT_BASE);
    const char* scriptName = script != nullptr ? script->name : nullptr;
    if (!scriptName || !GlobalObject) return;
    const char* name = std::strlen(scriptName) > SCRIPT_NAME_PREFIX ? scriptName + SCRIPT_NAME_PREFIX : "";
    if (RValue* member = GlobalMemberOf(script, name); member && JS_IsSet(member)) {
        *out = *member;
        return;
    }
    RValue method;
    if (!Method_FromFunctionId(&method, id)) return;
    GlobalObject->AddValue(name, &method, 0);
    *out = method;
}
// Binds a method to an object and puts the earlier binding back on the way
// out, also when a script exception leaves as a native exception. The
// object is a temporary root for the whole binding, and collections run
// only between script executions, so the binding passes no write barrier:
// it would remember every constructed object in the young generation's set.
class BoundSelfScope {
public:
    BoundSelfScope(CScriptRef* method, ZZObjectBase* object) : m_method(method), m_saved(method->boundSelf) {
        RValue bound;
        bound.obj = object;
        bound.flags = 0;
        bound.kind = KIND_OBJECT;
        Set(bound);
    }
    ~BoundSelfScope() { Set(m_saved); }
    BoundSelfScope(const BoundSelfScope&) = delete;
    BoundSelfScope& operator=(const BoundSelfScope&) = delete;

private:
    void Set(const RValue& value) { m_method->boundSelf = value; }
    CScriptRef* m_method;
    RValue m_saved;
};
}  // namespace

void F_NewQXNObject(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_Free(&result);
    // A constructor stores members into the new object straight away.
    JS_NewObjectForMembers(&result, 0);
    ZZObjectBase* object = result.obj;
    RValue constructor;
    if (argc > 0 && RValue_IsObject(&args[0])) {
        constructor = args[0];
    } else if (argc < 1 || RValue_IsUnset(&args[0])) {
        JS_ThrowReferenceError("Trying to find a constructor which does not exist");
        return;
    } else {
        ConstructorForId(&args[0], &constructor);
    }
    if (!RValue_IsObject(&constructor) || !IsMethodObject(constructor.obj)) {
        RuntimeError_Report("Trying to construct something that isn't a function");
        return;
    }
    CScriptRef* method = AsMethod(constructor.obj);
    if (!(method->flags & OBJFLAG_CONSTRUCTIBLE)) RuntimeError_Report("target function for 'new' must be a constructor");
    object->prototype = method->constructPrototype;
    if (object->prototype) GC_WriteBarrier(object, object->prototype);
    GCTempRoot root(object);
    // The method is bound to the new object only for the constructor's run:
    // the method object is shared (the same one for every `new` of a
    // function), so a binding left behind would keep the last object alive
    // and become the self of later plain calls of the function.
    BoundSelfScope binding(method, object);
    if (const char* name = method->script ? CScript_GetName(method->script) : nullptr) {
        object->className = name;
        if (object->prototype) object->prototype->className = name;
    }
    RValue scratch;
    RValue_InitUndefined(&scratch);
    Method_Invoke(AsInstance(object), self, &scratch, method, argc - 1, args + 1);
    RValue_Free(&scratch);
}

void F_CopyStatic(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) return;
    int32_t id = Arg_GetInt32(args, 0);
    Code_LinkStatics(id >= FUNCTION_ID_SCRIPT_BASE ? id - FUNCTION_ID_SCRIPT_BASE : id);
}
