/*
 * Accepts a value as callable when it is a method object, or when it is number-like or a script
 * reference and converts to the id of a registered built-in.
 */
#include "Files/Code/CallPending.h"

#include "Files/Code/Builtin.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/ZZObjectBase.h"

bool RValue_IsCallable(const RValue* value) {
    if (value->kind == KIND_OBJECT) return value->obj && value->obj->objectKind == OBJKIND_METHOD;
    switch (value->kind & KIND_MASK) {
    case KIND_REF:
        if (RValue_RefKindOf(value) != REFKIND_SCRIPT) return false;
        [[fallthrough]];
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL: {
        ErrorProbe probe;
        int32_t id = RValue_ToInt32(value);
        // With 10 built-ins, id 9 passes and 10 fails.
        return id >= 0 && id < Builtin_Count();
    }
    default: return false;
    }
}
