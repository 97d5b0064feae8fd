// The object built-ins: whether an object exists, its name, sprite, mask,
// flags, parent and physics flag, ancestry, and changes to its sprite, mask
// and flags. They change the definition only.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_ResourceAssets.h"
#include "Files/Object/Object_Class.h"

namespace {

// The object argument; `quiet` keeps the values that name no object silent,
// `skipRange` leaves an index outside the table unreported.
int32_t ObjectIndexArg(RValue* args, int index, bool skipRange, bool quiet) {
    // Every object handle in these built-ins is converted here, so the kind and the table bound
    // are chosen in one place. The two flags are passed straight through and decide only what gets
    // reported.
    return Arg_GetRefBounded(args, index, REFKIND_OBJECT, Object_Count(), nullptr, skipRange, quiet);
}

// Reports both a wrong kind of value and an index outside the table, since both flags are false.
// The pointer can still be null, so each caller tests it before use.
CObject* ObjectArg(RValue* args, int index) { return ObjectMap_Find(ObjectIndexArg(args, index, false, false)); }

void F_ObjectExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Both flags are true because asking about an object that is not there is an ordinary
    // question: the script gets false and no report.
    RValue_InitBool(&result, Object_Exists(ObjectIndexArg(args, 0, true, true)));
}

void F_ObjectGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitString(&result, Object_GetName(ObjectIndexArg(args, 0, true, false)));
}

// The member pointer is a template argument, so one body serves both the sprite and the mask
// getter. An object that is not found reads as -1.
template <int32_t CObject::*Field>
void F_ObjectGetIndex(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CObject* object = ObjectArg(args, 0);
    RValue_InitReal(&result, object != nullptr ? object->*Field : -1);
}

template <uint32_t Flag>
void F_ObjectGetFlag(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CObject* object = ObjectArg(args, 0);
    // The null test comes first and guards the flag read. The answer is the real 1 or 0, not a
    // bool value, and a missing object reads as 0.
    RValue_InitReal(&result, object != nullptr && (object->m_Flags & Flag) != 0 ? 1 : 0);
}

void F_ObjectGetPhysics(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CObject* object = ObjectArg(args, 0);
    RValue_InitReal(&result, object != nullptr && object->m_UsesPhysics ? 1 : 0);
}

void F_ObjectGetParent(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CObject* object = ObjectArg(args, 0);
    RValue_InitRef(&result, REFKIND_OBJECT, object != nullptr ? object->m_ParentIndex : -1);
}

void F_ObjectIsAncestor(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Set first so that each early return below leaves a valid 0 behind.
    RValue_InitReal(&result, 0);
    const CObject* object = ObjectArg(args, 0);
    if (object == nullptr) return;
    const int32_t ancestor = ObjectIndexArg(args, 1, false, false);
    // A chain longer than the table has looped back on itself: it names no
    // further ancestor.
    int32_t index = object->m_ParentIndex;
    // The walk starts at the parent, so an object does not count as its own ancestor. With A under
    // B and B under C, asking whether C is an ancestor of A compares B, then C, and answers 1 on
    // the second step. A chain that ends first stops at the null lookup and keeps 0.
    for (int32_t steps = 0; steps <= Object_Count(); ++steps) {
        if (index == ancestor) {
            RValue_InitReal(&result, 1);
            return;
        }
        const CObject* parent = ObjectMap_Find(index);
        if (parent == nullptr) return;
        index = parent->m_ParentIndex;
    }
}

template <int32_t CObject::*Field>
void F_ObjectSetIndex(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CObject* object = ObjectArg(args, 0)) object->*Field = Arg_GetInt32(args, 1);
}

template <uint32_t Flag>
void F_ObjectSetFlag(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CObject* object = ObjectArg(args, 0);
    if (object == nullptr) return;
    // Only the bits of Flag change; the object's other flags share the same word and must be kept.
    if (Arg_GetBool(args, 1)) object->m_Flags |= Flag;
    else object->m_Flags &= ~Flag;
}

// The handlers index `args` without looking at the argument count, so the third column has to
// cover the highest index each one reads: a handler that reads args[1] needs 2.
constexpr BuiltinTableEntry OBJECT_BUILTINS[] = {
    {"object_exists", F_ObjectExists, 1},
    {"object_get_name", F_ObjectGetName, 1},
    {"object_get_sprite", F_ObjectGetIndex<&CObject::m_SpriteIndex>, 1},
    {"object_get_solid", F_ObjectGetFlag<OBJFLAG_SOLID>, 1},
    {"object_get_visible", F_ObjectGetFlag<OBJFLAG_VISIBLE>, 1},
    {"object_get_persistent", F_ObjectGetFlag<OBJFLAG_PERSISTENT>, 1},
    {"object_get_mask", F_ObjectGetIndex<&CObject::m_MaskIndex>, 1},
    {"object_get_parent", F_ObjectGetParent, 1},
    {"object_get_physics", F_ObjectGetPhysics, 1},
    {"object_is_ancestor", F_ObjectIsAncestor, 2},
    {"object_set_sprite", F_ObjectSetIndex<&CObject::m_SpriteIndex>, 2},
    {"object_set_solid", F_ObjectSetFlag<OBJFLAG_SOLID>, 2},
    {"object_set_visible", F_ObjectSetFlag<OBJFLAG_VISIBLE>, 2},
    {"object_set_persistent", F_ObjectSetFlag<OBJFLAG_PERSISTENT>, 2},
    {"object_set_mask", F_ObjectSetIndex<&CObject::m_MaskIndex>, 2},
};

}  // namespace

void ObjectAsset_RegisterBuiltins() { Builtin_RegisterTable(OBJECT_BUILTINS); }
