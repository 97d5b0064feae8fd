// Running the script values that native code keeps: a method, or a script
// named by index or function id.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RefKind.h"
#include "Files/Script/Script_Main.h"

bool Script_ValueFunctionId(const RValue& value, int32_t* id) {
    int32_t n = -1;
    switch (value.kind & KIND_MASK) {
    case KIND_NUMBER:
    case KIND_BOOL:
    case KIND_INT32:
    case KIND_INT64: {
        RValue copy = value;
        n = Arg_GetInt32(&copy, 0);
        break;
    }
    case KIND_REF:
        if (RValue_RefKindOf(&value) != REFKIND_SCRIPT) return false;
        n = RValue_RefIndexOf(&value);
        break;
    default: return false;
    }
    if (n == -1) return false;
    // A script index below the base, a function id from it.
    *id = n >= FUNCTION_ID_SCRIPT_BASE ? n : n + FUNCTION_ID_SCRIPT_BASE;
    return true;
}

bool Script_RunValue(const RValue& value, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                     RValue* result) {
    if (RValue_IsMethod(&value)) {
        Method_CallWithSelfOther(self, other, result, &value, argc, args);
        return true;
    }
    int32_t id = -1;
    if (!Script_ValueFunctionId(value, &id)) return false;
    if (self != nullptr) Script_Run(id, self, other, argc, result, args);
    return true;
}
