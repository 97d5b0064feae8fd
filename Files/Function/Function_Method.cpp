#include "Files/Function/Function_Method.h"

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/RValueConvert.h"

void F_Method(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 2) return;
    const RValue* target = &args[0];
    const RValue* function = &args[1];
    CScriptRef* source = nullptr;
    if (RValue_IsObject(function) && IsMethodObject(function->obj)) {
        source = AsMethod(function->obj);
    } else {
        int32_t id = RValue_ToInt32(function);
        if (Method_IsValidFunctionId(id)) source = Method_ForFunctionId(id);
    }
    if (source == nullptr) return;
    RValue_Free(&result);
    if (!RValue_IsObject(target) || target->obj == nullptr) {
        result.obj = source;
        result.flags = 0;
        result.kind = KIND_OBJECT;
        return;
    }
    RValue_NewMethodObject(&result);
    result.flags = 0;
    CScriptRef* method = AsMethod(result.obj);
    if (source->script != nullptr) Method_BindScript(method, source->script);
    method->routine = source->routine;
    method->pointerRoutine = source->pointerRoutine;
    method->boundSelf.obj = target->obj;
    method->boundSelf.flags = 0;
    method->boundSelf.kind = KIND_OBJECT;
}
