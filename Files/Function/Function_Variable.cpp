// Variables by name or by hash: the global variables, the variables of
// instances and the members of structs. A missing target is never an error:
// get gives undefined, exists false, the count -1, names an empty array, and
// set and remove do nothing.
#include "Files/Function/Function_Variable.h"

#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/MiscRegistration.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/RValueCell.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// Flags of an instance that takes part in no query.
constexpr uint32_t INSTANCE_INACTIVE_FLAGS = 0x100003u;

// Decides the route of the callers: an instance is asked by reading the variable, while other
// objects have their slots and member maps searched.
bool IsInstanceKind(const ZZObjectBase* object) { return object->objectKind == OBJKIND_INSTANCE; }

// The built-in variable's index when there is one, else the slot id (made
// when `create` and new); -1 when the name resolves to nothing.
int32_t ResolveName(const char* name, bool create) {
    // Built-in names win. For such a name the slot table is not consulted, so no slot id is made
    // for it even when `create` is set.
    int32_t index = Variable_BuiltIn_Find(name);
    if (index >= 0) return index;
    return create ? Variable_FindOrAddSlotId(name) : Variable_FindSlotId(name);
}

// The ids of built-ins lie in two bands that meet without a gap, instance ones first. If the
// counts were 10 and 15, id 9 would be an instance built-in, 10 and 14 global ones, and 15 an
// ordinary slot id. The -1 of a failed lookup is in neither band.
bool IsInstanceBuiltinId(int32_t id) { return id >= 0 && id < g_BuiltinInstanceVariableCount; }
bool IsGlobalBuiltinId(int32_t id) { return id >= g_BuiltinInstanceVariableCount && id < g_BuiltinVariableCount; }

// The whole value of a variable; unset when the read fails.
void ReadWhole(ZZObjectBase* object, int32_t id, RValue* out) {
    // `out` is overwritten without being freed first, so the caller must not pass a value that
    // still owns something.
    RValue_InitUnset(out);
    if (!Variable_Read(object, id, NO_INDEX, out, false, false)) {
        // A failed read may have left something behind. It is released and the value reset,
        // because callers take unset as the sign that nothing was read.
        RValue_Free(out);
        RValue_InitUnset(out);
    }
}

void UnsetToUndefined(RValue& result) {
    // Unset is the internal mark for "nothing read" and is turned into undefined here before a
    // script sees it. Other values pass unchanged.
    if (RValue_IsUnset(&result)) RValue_InitUndefined(&result);
}

// Members of a non-instance object and its prototypes; a fixed slot array
// holds every id.
bool ObjectHasId(ZZObjectBase* object, int32_t id) {
    // The hop limit ends the walk on a prototype chain that loops back on itself and so never
    // reaches null. The answer is then false.
    for (int hops = 0; object != nullptr && hops < 100000; object = object->prototype, ++hops) {
        if (object->slots != nullptr) return true;
        if (object->members != nullptr && object->members->Find(id) != nullptr) return true;
    }
    return false;
}

bool ExistsOn(ZZObjectBase* object, int32_t id) {
    if (!IsInstanceKind(object)) return ObjectHasId(object, id);
    RValue value;
    // For an instance the read itself is the test, so a variable holding undefined still exists
    // and one that cannot be read does not.
    ReadWhole(object, id, &value);
    bool exists = !RValue_IsUnset(&value);
    RValue_Free(&value);
    return exists;
}

// An object value is tested directly; a target read as an id tries every
// live, active instance it names.
bool ExistsById(const RValue* target, int32_t id, CInstance* self, CInstance* other) {
    // Stops the -1 of an unresolved name as well as a negative hash given by a script.
    if (id < 0) return false;
    // An instance passed as an object value does not go through the activity test below, so it is
    // examined whatever its flags say.
    if (RValue_IsObject(target)) return target->obj != nullptr && ExistsOn(target->obj, id);
    CInstanceIterator it;
    it.Init(Arg_GetInt32(const_cast<RValue*>(target), 0), ObjectOf(self), ObjectOf(other), false);
    while (ZZObjectBase* object = it.Current()) {
        // The iterator moves on before the tests, so the `continue` below cannot meet the same
        // object again.
        it.Next();
        // One set bit of the mask is enough to skip an instance. Objects of other kinds have no
        // such flags and are not tested for them.
        if (IsInstanceKind(object) && (AsInstance(object)->m_Instflags & INSTANCE_INACTIVE_FLAGS) != 0) continue;
        // The first hit settles it: for a target of -3, true means that at least one instance has
        // the variable, not that all do.
        if (ExistsOn(object, id)) return true;
    }
    return false;
}

// The name checks of the set built-ins; false after reporting.
bool NameAllowed(const char* name, const char* emptyMessage) {
    if (name[0] == '\0') {
        // The message goes through "%s" so that a percent sign in it would be printed as it
        // stands.
        RuntimeError_Report("%s", emptyMessage);
        return false;
    }
    // Two characters are compared, so "@@x" is refused while "@x" and a lone "@" pass.
    if (std::strncmp(name, "@@", 2) == 0) {
        RuntimeError_Report("illegal to use internal names (names that start with @@)");
        return false;
    }
    return true;
}

// ---- Globals ----

void F_VariableGlobalExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // On a wrong argument count the routine ends without touching its result. The other routines
    // of this file do the same.
    if (!Arg_CheckCount(argc, 1)) return;
    // Asking must not add a slot id, hence the false. An unknown name gives -1 and the answer
    // stays false.
    int32_t id = ResolveName(Arg_GetString(args, 0), false);
    bool exists = false;
    if (id >= 0) {
        RValue value;
        if (IsGlobalBuiltinId(id)) Variable_BuiltIn_Get(nullptr, id, NO_INDEX, &value);
        else ReadWhole(GlobalObject, id, &value);
        exists = !RValue_IsUnset(&value);
        RValue_Free(&value);
    }
    RValue_InitBool(&result, exists);
}

void F_VariableGlobalGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int32_t id = ResolveName(Arg_GetString(args, 0), false);
    // Set first because the read may be skipped: a name that resolves to nothing, or to an
    // instance built-in, leaves the value unset, and it ends as undefined.
    RValue_InitUnset(&result);
    if (id >= 0 && !IsInstanceBuiltinId(id)) {
        if (IsGlobalBuiltinId(id)) Variable_BuiltIn_Get(nullptr, id, NO_INDEX, &result);
        else ReadWhole(GlobalObject, id, &result);
    }
    UnsetToUndefined(result);
}

void F_VariableGlobalSet(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    const char* name = Arg_GetString(args, 0);
    // The built-in lookup is made apart from the slot lookup because the two kinds of variable are
    // written through different routines.
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin < 0) {
        Variable_Global_Set(Variable_FindOrAddSlotId(name), NO_INDEX, &args[1]);
        return;
    }
    // The name of an instance built-in falls through here without a write, as there is no instance
    // to write it to.
    if (IsGlobalBuiltinId(builtin)) Variable_BuiltIn_Set(nullptr, builtin, NO_INDEX, &args[1]);
}

// ---- Instances and structs ----

void F_VariableExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t id = ResolveName(Arg_GetString(args, 1), false);
    RValue_InitBool(&result, ExistsById(&args[0], id, self, other));
}

// Takes the id as F_VariableGetHash gave it, so no name is looked up. The -1 that routine can
// return is turned away by ExistsById.
void F_StructExistsFromHash(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    RValue_InitBool(&result, ExistsById(&args[0], Arg_GetInt32(args, 1), self, other));
}

void F_VariableGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    const char* name = Arg_GetString(args, 1);
    RValue_InitUnset(&result);
    // When the target names several instances the first one alone is read, whereas
    // F_VariableExists goes through them until one has the variable.
    if (ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other)) {
        int32_t id = ResolveName(name, false);
        if (id >= 0) ReadWhole(target, id, &result);
    }
    UnsetToUndefined(result);
}

void F_StructGetFromHash(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t id = Arg_GetInt32(args, 1);
    ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other);
    if (target == nullptr || id < 0) return;
    ReadWhole(target, id, &result);
    UnsetToUndefined(result);
}

void F_VariableSet(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    const char* name = Arg_GetString(args, 1);
    // The name is checked before the target is resolved, so a bad name is reported even when there
    // is nothing to write to.
    if (!NameAllowed(name, "variable_struct_set: illegal to use empty names")) return;
    if (ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other)) {
        // A new name gets its slot id here, after a target was found. A call without a target
        // therefore adds no id.
        Variable_Write(target, ResolveName(name, true), NO_INDEX, &args[2]);
    }
}

void F_StructSetFromHash(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    int32_t id = Arg_GetInt32(args, 1);
    ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other);
    if (target != nullptr && id >= 0) Variable_Write(target, id, NO_INDEX, &args[2]);
}

// The pre form gives the value written, the post form the value before
// (unset for a member that was new).
template <bool Post>
void F_VariableSetPrePost(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    const char* name = Arg_GetString(args, 1);
    if (!NameAllowed(name, Post ? "variable_struct_set: illegal to use empty names" : "illegal to use empty names")) {
        return;
    }
    ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other);
    if (target == nullptr) return;
    int32_t id = ResolveName(name, true);
    if (target != GlobalObject && id > g_BuiltinInstanceVariableCount) {
        // The cell fetched next belongs to the target, so the target is kept alive until the old
        // value is copied and the new one stored.
        GCTempRoot root(target);
        RValue* cell = target->FindOrAddOwnSlot(id);
        if (cell == nullptr) return;
        // Must come before the write, or the post form would give back the new value. For a member
        // holding 5 that is set to 6, post gives 5 and pre gives 6.
        if (Post) RValue_CopyInto(&result, cell);
        Array_SetElement(cell, &args[2], self, NO_INDEX);
    } else {
        // The same order on the general route: read the old value, then write.
        if (Post) ReadWhole(target, id, &result);
        Variable_Write(target, id, NO_INDEX, &args[2]);
    }
    // The argument itself is returned, not a fresh read of the variable.
    if (!Post) RValue_CopyInto(&result, &args[2]);
}

// The member's cell goes back to the free cells and its entry leaves the map.
void RemoveMember(ZZObjectBase* target, int32_t id) {
    // Takes unchecked lookup results: a null target, an object without a member map and the -1 of
    // an unknown name all end here quietly.
    if (target == nullptr || target->members == nullptr || id < 0) return;
    // The entry leaves the map before the cell is released, so the map does not point at a cell
    // that has gone back for reuse.
    RValue* cell = target->members->Remove(id);
    if (cell == nullptr) return;
    // First what the value holds is released, then the cell itself. In the other order the value
    // would be touched after its cell was given up.
    RValue_Free(cell);
    RValueCell_Free(cell, nullptr);
}

void F_VariableRemove(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    const char* name = Arg_GetString(args, 1);
    ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other);
    if (target == nullptr || target->members == nullptr) return;
    // ResolveName gives a built-in's index for its name, so a struct member of that name can be
    // stored under the index. That key is tried first, and the slot id after it when the map has
    // no such entry.
    int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0 && target->members->Find(builtin) != nullptr) {
        RemoveMember(target, builtin);
        return;
    }
    // The lookup adds no id, and an unknown name ends in RemoveMember as -1.
    RemoveMember(target, Variable_FindSlotId(name));
}

void F_StructRemoveFromHash(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t id = Arg_GetInt32(args, 1);
    RemoveMember(Variable_ResolveTarget(&args[0], self, other), id);
}

void F_VariableNamesCount(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other);
    // Three outcomes: -1 without a target, 0 for an object that has no member map, else the map's
    // own count. Names are not looked at, so ids that F_VariableGetNames leaves out are not
    // filtered from this number.
    double count = target == nullptr ? -1.0 : target->members == nullptr ? 0.0 : double(target->members->Count());
    RValue_InitReal(&result, count);
}

// Own members only, in the member map's order; ids without a name (such as
// a static struct's hidden marker) are left out.
void F_VariableGetNames(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    // Made before the target is resolved, so that the early return below already leaves an empty
    // array as the result.
    RValue_NewArray(&result);
    ZZObjectBase* target = Variable_ResolveTarget(&args[0], self, other);
    if (target == nullptr || target->members == nullptr) return;
    ObjectMemberMap* map = target->members;
    // Counts apart from the map position so that the array has no holes: names found at positions
    // 2 and 7 land at 0 and 1.
    int32_t stored = 0;
    for (uint32_t i = 0; i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry& entry = map->EntryAt(i);
        // The walk covers the whole capacity, and a hash of 0 marks a place without an entry.
        if (entry.hash == 0) continue;
        const char* name = Variable_GetName(-1, entry.key);
        if (name == nullptr || std::strncmp(name, "<u", 2) == 0) continue;
        RValue text;
        text.flags = 0;
        RValue_InitString(&text, name);
        Array_WriteSlot(&result, &text, self, stored++);
        RValue_Free(&text);
    }
}

void F_VariableGetHash(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    const char* name = Arg_GetString(args, 0);
    // A new name gets its id here, so a hash can be taken before any variable of that name exists.
    // The one name compared for is answered with -1 and adds no id.
    RValue_InitReal(&result, std::strcmp(name, "@@Dispose@@") == 0 ? -1 : Variable_FindOrAddSlotId(name));
}

// Each row gives the script name, the routine and its argument count. Instance and struct names
// share routines because Variable_ResolveTarget takes both kinds of target, so a change to
// F_VariableGet shows in variable_instance_get, variable_struct_get and struct_get alike. The -1
// stands for a varying count, which F_VariableClone checks itself.
constexpr BuiltinTableEntry VARIABLE_BUILTINS[] = {
    {"variable_global_exists", F_VariableGlobalExists, 1},
    {"variable_global_get", F_VariableGlobalGet, 1},
    {"variable_global_set", F_VariableGlobalSet, 2},
    {"variable_instance_exists", F_VariableExists, 2},
    {"variable_instance_get", F_VariableGet, 2},
    {"variable_instance_set", F_VariableSet, 3},
    {"variable_instance_get_names", F_VariableGetNames, 1},
    {"variable_instance_names_count", F_VariableNamesCount, 1},
    {"variable_struct_exists", F_VariableExists, 2},
    {"variable_struct_get", F_VariableGet, 2},
    {"variable_struct_set", F_VariableSet, 3},
    {"variable_struct_set_pre", F_VariableSetPrePost<false>, 3},
    {"variable_struct_set_post", F_VariableSetPrePost<true>, 3},
    {"variable_struct_get_names", F_VariableGetNames, 1},
    {"variable_struct_names_count", F_VariableNamesCount, 1},
    {"variable_struct_remove", F_VariableRemove, 2},
    {"variable_clone", F_VariableClone, -1},
    {"variable_get_hash", F_VariableGetHash, 1},
    {"struct_exists", F_VariableExists, 2},
    {"struct_exists_from_hash", F_StructExistsFromHash, 2},
    {"struct_get", F_VariableGet, 2},
    {"struct_get_from_hash", F_StructGetFromHash, 2},
    {"struct_set", F_VariableSet, 3},
    {"struct_set_from_hash", F_StructSetFromHash, 3},
    {"struct_get_names", F_VariableGetNames, 1},
    {"struct_names_count", F_VariableNamesCount, 1},
    {"struct_remove", F_VariableRemove, 2},
    {"struct_remove_from_hash", F_StructRemoveFromHash, 2},
    {"struct_foreach", F_StructForeach, 2},
    {"static_get", F_StaticGet, 1},
    {"static_set", F_StaticSet, 2},
    {"gc_collect", F_GcCollect, 0},
    {"gc_enable", F_GcEnable, 1},
    {"gc_is_enabled", F_GcIsEnabled, 0},
    {"gc_get_stats", F_GcGetStats, 0},
    {"gc_target_frame_time", F_GcTargetFrameTime, 1},
    {"gc_get_target_frame_time", F_GcGetTargetFrameTime, 1},
};

} // namespace

ZZObjectBase* Variable_ResolveTarget(const RValue* target, CInstance* self, CInstance* other) {
    // A null object value comes back as null, just like a target that names no instance, so
    // callers need a single null test.
    if (RValue_IsObject(target)) return target->obj;
    CInstanceIterator it;
    it.Init(Arg_GetInt32(const_cast<RValue*>(target), 0), ObjectOf(self), ObjectOf(other), false);
    // The iterator's first object is taken as it comes, without the activity test that ExistsById
    // makes.
    return it.Current();
}

// The routines of the unnamed namespace cannot be linked to from elsewhere; this table is how they
// are handed out.
void Variable_RegisterBuiltins() { Builtin_RegisterTable(VARIABLE_BUILTINS); }
