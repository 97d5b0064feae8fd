/*
 * Turns a target number into the instances it stands for, and reads, writes or names a variable's
 * owner through them. Variable_ForEachTarget does the walking and hands eligible instances to a
 * visitor, which ends the walk by returning false. Reads and name lookups stop at the first
 * instance, while writes carry on through the whole set. Callers pass their state to the visitor
 * as a local variable behind the context pointer.
 */
#include "Files/Variable/Variable_Target.h"

#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Object/Object_Class.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

// Lets a caller tell a read that found no instance from one that failed on an instance, as both
// return false. Variable_GetValue clears it at the start, so it must be looked at before the next
// read; Variable_GetTargetName sets it but never clears it.
bool g_VariableNoInstance = false;

namespace {

// These bits rule an instance out however it is addressed. Deactivation is left out because it
// matters only when instances are reached as a group.
constexpr uint32_t kNotAccessible = INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING;

// Eligible through all instances or an object: not marked, deactivated or destroy pending.
bool EligibleInGroup(const CInstance* instance) {
    return (instance->m_Instflags & (kNotAccessible | INSTFLAG_DEACTIVATED)) == 0;
}

// Eligible by id: deactivated instances can be addressed.
bool EligibleById(const CInstance* instance) { return (instance->m_Instflags & kNotAccessible) == 0; }

// Visits the pending instances whose object is the target or descends from it.
template <class Visit>
bool VisitPending(const PendingInstanceArray& list, const CObject* target, Visit visit, bool* found) {
    for (int32_t i = 0; i < list.count; ++i) {
        CInstance* instance = list.items[i];
        // Empty slots and instances without an object are passed over; the next test needs
        // i_object.
        if (instance == nullptr || instance->i_object == nullptr) continue;
        if (instance->i_object != target && !instance->i_object->IsDescendantOf(target->m_Index)) continue;
        *found = true;
        // found is set before this test, so an instance that matches but may not be visited still
        // counts as existing. Only a visitor that asks to stop makes the result false.
        if (EligibleInGroup(instance) && !visit(instance)) return false;
    }
    return true;
}

} // namespace

// The result says whether the target exists, not whether anything was visited. For an object or an
// instance id, a match that is waiting to be destroyed gives true without a visit; for all
// instances only eligible ones count.
bool Variable_ForEachTarget(int32_t target, bool includePending, InstanceVisitor visit, void* context) {
    bool found = false;
    bool visited = false;
    auto call = [&](CInstance* instance) {
        visited = true;
        return visit(instance, context);
    };
    if (target == vm::SCOPE_ALL) {
        CInstance* first = Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr;
        // The link to the next instance is read after the visit, so a visitor must leave the
        // current instance in the list.
        for (CInstance* instance = first; instance != nullptr; instance = instance->i_next) {
            if (!EligibleInGroup(instance)) continue;
            found = true;
            if (!call(instance)) return true;
        }
        return found;
    }
    if (target >= vm::FIRST_INSTANCE_ID) {
        CInstance* instance = InstanceIdMap_Find(target);
        if (instance == nullptr) return false;
        // The visitor's answer is not needed, as one id names at most one instance.
        if (EligibleById(instance)) call(instance);
        return true;
    }
    // The other negative scopes, such as self and global, are not sets of instances and find
    // nothing here.
    if (target < 0) return false;
    CObject* object = ObjectMap_Find(target);
    if (object == nullptr) return false;
    for (CObjectInstanceNode* node = object->m_InstancesRecursive.first; node != nullptr; node = node->next) {
        found = true;
        if (EligibleInGroup(node->instance) && !call(node->instance)) return true;
    }
    // Reads look at the frame's pending instances only when the object's own
    // list had none to offer; writes reach them all.
    if (includePending || !visited) {
        // A visitor that stops in the first list must not be called again for the second, hence
        // the early return.
        if (!VisitPending(Run_PendingObjectChangeList(), object, call, &found)) return true;
        VisitPending(Run_PendingActivationList(), object, call, &found);
    }
    return found;
}

const char* Variable_ObjectName(int32_t objectIndex) {
    // Only numbers from 0 up to the first instance id can be object indices, so others are not
    // looked up. Null means no such object or no name.
    CObject* object = objectIndex >= 0 && objectIndex < vm::FIRST_INSTANCE_ID ? ObjectMap_Find(objectIndex) : nullptr;
    return object != nullptr ? object->m_pName : nullptr;
}

int32_t Variable_InstanceId(CInstance* instance) {
    ZZObjectBase* object = ObjectOf(instance);
    return IsInstanceObject(object) ? AsCInstance(object)->i_id : -1;
}

bool Variable_GetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow) {
    g_VariableNoInstance = false;
    struct Read {
        int32_t id, arrayIndex;
        RValue* out;
        bool forWrite, grow, visited, result;
    } read{id, arrayIndex, out, forWrite, grow, false, false};
    if (target == vm::SCOPE_ALL || target >= 0) {
        Variable_ForEachTarget(
            target, false,
            [](CInstance* instance, void* context) {
                auto* r = static_cast<Read*>(context);
                r->visited = true;
                r->result = Variable_Read(ObjectOf(instance), r->id, r->arrayIndex, r->out, r->forWrite, r->grow);
                // Stops after the first instance, even if its read failed; no second instance is
                // tried.
                return false;
            },
            &read);
    }
    // Also reached for scopes that are neither all nor a plain number, since the walk is then
    // skipped.
    if (!read.visited) {
        g_VariableNoInstance = true;
        return false;
    }
    return read.result;
}

bool Variable_SetValue(int32_t target, int32_t id, int32_t arrayIndex, RValue* value) {
    if (target < 0 && target != vm::SCOPE_ALL) return false;
    struct Write {
        int32_t id, arrayIndex;
        RValue* value;
        bool written, result;
    } write{id, arrayIndex, value, false, false};
    bool found = Variable_ForEachTarget(
        target, true,
        [](CInstance* instance, void* context) {
            auto* w = static_cast<Write*>(context);
            w->written = true;
            // Each write replaces the result, so with several instances the outcome reported is
            // that of the last one.
            w->result = Variable_Write(ObjectOf(instance), w->id, w->arrayIndex, w->value);
            return true;
        },
        &write);
    if (target == vm::SCOPE_ALL) {
        if (!write.written) RuntimeError_Report("Unable to find any instance for object index '%d'", target);
        return write.written && write.result;
    }
    if (target >= vm::FIRST_INSTANCE_ID) {
        // An id that exists but is waiting to be destroyed gives false without a message, because
        // found is true and nothing was written.
        if (!found) RuntimeError_Report("Unable to find any instance for object index '%d'", target);
        return write.written && write.result;
    }
    // Here the message adds the object's name, with a substitute text when there is none, since a
    // null pointer must not be formatted as a string.
    if (!found) {
        const char* name = Variable_ObjectName(target);
        RuntimeError_Report("Unable to find any instance for object index '%d' name '%s'", target,
                            name != nullptr ? name : "(null)");
    }
    return write.written && write.result;
}

const char* Variable_GetTargetName(CInstance* self, CInstance* other, int32_t target) {
    ZZObjectBase* object = nullptr;
    switch (target) {
    case vm::SCOPE_SELF: object = ObjectOf(self); break;
    case vm::SCOPE_OTHER: object = ObjectOf(other); break;
    case vm::SCOPE_GLOBAL: object = GlobalObject; break;
    default: {
        // Stays null if the target has no eligible instance.
        CInstance* first = nullptr;
        Variable_ForEachTarget(
            target, false,
            [](CInstance* instance, void* context) {
                *static_cast<CInstance**>(context) = instance;
                return false;
            },
            &first);
        object = ObjectOf(first);
        break;
    }
    }
    if (object != nullptr) {
        switch (object->objectKind) {
        case OBJKIND_METHOD: return "function";
        case OBJKIND_ACCESSOR: return "accessor";
        case OBJKIND_INSTANCE: {
            CObject* definition = AsCInstance(object)->i_object;
            if (definition != nullptr && definition->m_pName != nullptr) return definition->m_pName;
            break;
        }
        default: {
            const char* name = object->className;
            if (name == nullptr) break;
            // The count is the length of the prefix, so whatever follows it is ignored and every
            // such class name reads as "struct".
            if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
            // Skips the 11 characters of the prefix: "qxn_Script_Foo" gives "Foo". The result
            // points into the class name and lives no longer than it.
            if (std::strncmp(name, "qxn_Script_", 11) == 0) return name + 11;
            return name;
        }
        }
    }
    // Reached without an object and also for an object that has no name to give; both set the
    // flag.
    g_VariableNoInstance = true;
    return "<unknown_object>";
}
