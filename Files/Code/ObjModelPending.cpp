// No shared method prototype and no scripts exist yet.
#include "Files/Code/ObjModelPending.h"

ZZObjectBase* Method_GetPrototype() { return nullptr; }

#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"

// Built-ins get a method object running their routine; no scripts exist yet.
bool Method_FromFunctionId(RValue* out, int32_t id) {
    BuiltinFunctionEntry* entry = Builtin_Entry(id);
    if (!entry) return false;
    RValue_NewMethodObject(out);
    out->flags = 0;
    AsMethod(out->obj)->routine = entry->routine;
    return true;
}

bool Script_Exists(int32_t) { return false; }
const char* Script_NameOf(int32_t) { return nullptr; }
void Code_LinkStatics(int32_t) {}
const char* CScript_GetName(CScript*) { return nullptr; }
