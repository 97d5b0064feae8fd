// ref_create: debug references to a variable of an instance or struct, or
// navigated from another reference to an element or member.
#include "Files/Function/Function_DebugOverlay.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Debug/DbgRef.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"

namespace {

bool IsDbgRefValue(const RValue* value) {
    return RValue_IsRef(value) && RValue_RefKindOf(value) == REFKIND_DBGREF;
}

// A reference navigated from the parent reference in args[0].
int32_t RefCreateFromParent(int32_t parent, int argc, RValue* args) {
    if (argc < 2) return DbgRef_CreateIndexed(parent, NO_INDEX);
    if (RValue_IsString(&args[1])) {
        const int32_t slot = Variable_FindOrAddSlotId(SharedString_Text(args[1].str));
        return DbgRef_CreateMember(parent, slot, argc >= 3 ? Arg_GetInt32(args, 2) : NO_INDEX);
    }
    if (RValue_IsRef(&args[1])) {
        if (!IsDbgRefValue(&args[1])) {
            RuntimeError_Report("argument 1 invalid handle, expecting dbgref got %s",
                                RefKind_GetName(RValue_RefKindOf(&args[1])));
            return -1;
        }
        return DbgRef_CreateIndexedByRef(parent, RValue_RefIndexOf(&args[1]));
    }
    if (argc >= 3) {
        const int32_t index = Arg_GetInt32(args, 2);
        return DbgRef_CreateIndexed(parent, index < 0 ? NO_INDEX : index);
    }
    return DbgRef_CreateIndexed(parent, Arg_GetInt32(args, 1));
}

// The object a root reference's variable belongs to: a struct itself, else
// the first instance the target names.
ZZObjectBase* RefCreateTarget(RValue* target, CInstance* self, CInstance* other) {
    if (RValue_IsObject(target)) return target->obj;
    int32_t id = 0;
    if (RValue_IsRef(target)) {
        const uint32_t kind = RValue_RefKindOf(target);
        if (kind != REFKIND_OBJECT && kind != REFKIND_INSTANCE)
            RuntimeError_Report("argument 0 invalid handle, expecting dbgref got %s", RefKind_GetName(kind));
        id = RValue_RefIndexOf(target);
    } else {
        id = Arg_GetInt32(target, 0);
    }
    CInstanceIterator it;
    it.Init(id, ObjectOf(self), ObjectOf(other), false);
    return it.Current();
}

// A destroyed instance stays in memory until it is collected; its
// references fail from its destruction on.
bool RefCreateTargetDestroyed(ZZObjectBase* object) {
    return object->objectKind == OBJKIND_INSTANCE &&
           (reinterpret_cast<CInstance*>(object)->m_Instflags & INSTFLAG_MARKED) != 0;
}

}  // namespace

void F_RefCreate(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 1) return;
    DbgRef_TargetDestroyed = RefCreateTargetDestroyed;
    int32_t slot = -1;
    if (IsDbgRefValue(&args[0])) {
        slot = RefCreateFromParent(RValue_RefIndexOf(&args[0]), argc, args);
    } else {
        ZZObjectBase* target = RefCreateTarget(&args[0], self, other);
        int32_t variable = -1;
        const char* name = "";
        if (argc >= 2 && RValue_IsString(&args[1])) {
            name = SharedString_Text(args[1].str);
            variable = Variable_FindOrAddSlotId(name);
        } else if (argc >= 2) {
            variable = Arg_GetInt32(args, 1);
            name = Variable_GetName(0, variable);
        }
        if (target == nullptr) {
            RuntimeError_Report("Unable to create a ref");
            return;
        }
        if (argc >= 3 && RValue_IsRef(&args[2])) {
            // Only a live reference of the table can give the index.
            if (!IsDbgRefValue(&args[2]) || DbgRef_Get(RValue_RefIndexOf(&args[2])) == nullptr) {
                RuntimeError_Report("argument 2 invalid handle, expecting dbgref got %s",
                                    RefKind_GetName(RValue_RefKindOf(&args[2])));
                return;
            }
            slot = DbgRef_CreateWithIndexRef(name, target, variable, RValue_RefIndexOf(&args[2]));
        } else {
            slot = DbgRef_Create(name, target, variable, argc >= 3 ? Arg_GetInt32(args, 2) : NO_INDEX);
        }
    }
    if (slot >= 0) RValue_InitRef(&result, REFKIND_DBGREF, slot);
}
