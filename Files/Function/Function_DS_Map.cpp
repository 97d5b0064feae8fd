// The map built-ins. Every one runs under the ds lock, taken before the
// handle is resolved: native code and async results fill maps from other
// threads.
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_DS.h"

namespace {
// Each operation resolves its map handle, calls one or two CDS_Map methods and writes the outcome
// to the result while the lock scope is still open. A handle that doesn't resolve, or a key that
// isn't found by a lookup, leaves the result as it was. Lists and maps stored as nested values
// pass through Marked, which tags the kind word so that the entry can later be recognised as a
// container. Iteration keeps no cursor: the caller passes the current key back to get its
// neighbour. The table near the end also lists the secure functions, which are defined in
// Function_DS_MapSecure.cpp.
void F_MapCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    DsLockScope lock;
    // The bucket count is optional and defaults to 256 when the call has no arguments.
    const int32_t buckets = argc >= 1 ? Arg_GetInt32(args, 0) : 256;
    const int32_t index = DS_MapAllocIndex();
    // Leaves before constructing anything, so a failed slot allocation costs no memory and yields
    // no handle.
    if (index < 0) return;
    g_DsMaps.items[index] = new CDS_Map(buckets);
    DS_ReturnHandle(result, REFKIND_DS_MAP, index);
}

// Works on a slot index bounded by g_DsMaps.count, not on a map pointer; deletion is left to
// DS_DestroyMapAt, which runs inside this lock scope.
void F_MapDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    DS_DestroyMapAt(Arg_GetRefBounded(args, 0, REFKIND_DS_MAP, g_DsMaps.count, nullptr, false, false));
}

void F_MapClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) map->Clear();
}

// One lock scope covers both lookups and the copy, so no other thread that takes the lock can
// destroy either map in between.
void F_MapCopy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    CDS_Map* destination = DS_MapArg(args);
    CDS_Map* source = DS_MapArg(args, 1);
    if (destination && source) destination->CopyFrom(source);
}

void F_MapSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) RValue_InitReal(&result, map->Size());
}

void F_MapEmpty(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) RValue_InitReal(&result, map->Empty() ? 1.0 : 0.0);
}

void F_MapWrite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) DS_ReturnText(result, map->WriteToString());
}

// The flag is converted (so a wrong type is reported) but maps have no
// alternative encoding to select.
void F_MapRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(args);
    const char* text = Arg_GetString(args, 1);
    DS_ReadFlag(argc, args);
    if (map) map->ReadFromString(text);
}

// The result tells the script whether Add accepted the pair, 1.0 or 0.0. F_MapSet below gives no
// such answer.
void F_MapAdd(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) RValue_InitReal(&result, map->Add(&args[1], &args[2]) ? 1.0 : 0.0);
}

void F_MapSet(RValue&, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) map->Set(&args[1], &args[2], nullptr);
}

// Returns a copy of the new value. It comes straight from the argument, so Set is given no place
// to hand anything back.
void F_MapSetPre(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(args);
    if (!map) return;
    map->Set(&args[1], &args[2], nullptr);
    DS_ReturnCopy(result, &args[2]);
}

// Returns what Set hands back through its third argument rather than the new value.
void F_MapSetPost(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(args);
    if (!map) return;
    map->Set(&args[1], &args[2], &result);
    // Keeps only the bits under KIND_MASK, so that flag bits stored in a map entry's kind word
    // don't travel out with the returned value.
    result.kind &= KIND_MASK;
}

// The nested value: the argument's kind word with bits 28 to 31 cleared and
// the mark set.
RValue Marked(const RValue* argument, uint32_t mark) {
    RValue marked = *argument;
    // Clearing before the OR makes the new mark replace whatever the top four bits held instead of
    // mixing with it. A kind word of 0x4000000F, for example, is reduced to 0x0000000F before the
    // mark goes in.
    marked.kind = (marked.kind & 0x0FFFFFFFu) | mark;
    return marked;
}

// The mark decides both which table args[2] is checked against and which tag the stored value
// gets. If the nested handle doesn't resolve, nothing is added and the result stays unwritten,
// which differs from the 0.0 given when Add refuses the pair.
template <uint32_t Mark>
void F_MapAddNested(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(args);
    if (!map) return;
    const bool valid = Mark == DS_MARK_LIST ? DS_ListArg(args, 2) != nullptr : DS_MapArg(args, 2) != nullptr;
    if (!valid) return;
    const RValue marked = Marked(&args[2], Mark);
    RValue_InitReal(&result, map->Add(&args[1], &marked) ? 1.0 : 0.0);
}

void F_MapReplace(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) RValue_InitReal(&result, map->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

// The value must name an existing list. Otherwise an error is reported, the map keeps its old
// entry and no result is written.
void F_MapReplaceList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(args);
    const int32_t list = Arg_GetInt32(args, 2);
    if (!map) return;
    if (!g_DsLists.Get(list)) {
        RuntimeError_Report("Invalid list index for value");
        return;
    }
    const RValue marked = Marked(&args[2], DS_MARK_LIST);
    RValue_InitReal(&result, map->Replace(&args[1], &marked) ? 1.0 : 0.0);
}

// Besides requiring an existing map as the value, this refuses to store a map in itself. The slot
// index that DS_MapArg puts in self is compared with the converted value, so replacing an entry of
// map 4 with map 4 is reported as an error.
void F_MapReplaceMap(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    int32_t self;
    CDS_Map* map = DS_MapArg(args, 0, &self);
    const int32_t nested = Arg_GetInt32(args, 2);
    // This test has to precede the comparison, since self is meaningful only when the handle
    // resolved.
    if (!map) return;
    if (nested == self) {
        RuntimeError_Report("Unable to use same map for replace");
        return;
    }
    if (!g_DsMaps.Get(nested)) {
        RuntimeError_Report("Invalid map index for value");
        return;
    }
    const RValue marked = Marked(&args[2], DS_MARK_MAP);
    RValue_InitReal(&result, map->Replace(&args[1], &marked) ? 1.0 : 0.0);
}

void F_MapDelete(RValue&, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) map->Delete(&args[1]);
}

void F_MapExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) RValue_InitReal(&result, map->Exists(&args[1]) ? 1.0 : 0.0);
}

// A missing key writes nothing to the result. ds_map_exists is the call that gives an explicit
// answer about presence.
void F_MapFindValue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(args);
    // The node belongs to the map, so the value is copied out while the lock is still held.
    if (DsMapNode* node = map ? map->Find(&args[1]) : nullptr) DS_ReturnCopy(result, &node->value);
}

// The map counterpart of the list query: finds the entry by key and tests one mark bit in its
// value's kind word. A missing key leaves the result unwritten instead of returning false.
template <uint32_t Mark>
void F_MapIsMarked(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(args);
    if (DsMapNode* node = map ? map->Find(&args[1]) : nullptr) RValue_InitBool(&result, (node->value.kind & Mark) != 0);
}

// Shared ending of the four key lookups below. A null node, as when the walk runs past either end,
// leaves the result alone. Callers must still hold the lock, because the key is copied out of a
// node the map owns.
void ReturnKey(RValue& result, const DsMapNode* node) {
    if (node) DS_ReturnCopy(result, &node->key);
}

void F_MapFindFirst(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) ReturnKey(result, map->FindFirst());
}

void F_MapFindLast(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) ReturnKey(result, map->FindLast());
}

// Finds the neighbour from a key, not from a saved position. If the map's order is a, b, c,
// passing a returns b, and passing c writes no result.
void F_MapFindNext(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) ReturnKey(result, map->FindNext(&args[1]));
}

void F_MapFindPrevious(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_Map* map = DS_MapArg(args)) ReturnKey(result, map->FindPrevious(&args[1]));
}

// Writes either all keys or all values into an array, in the order of the map's own walk. With a
// second argument the entries go after that array's existing elements; without one a new array is
// filled from position 0.
template <bool Keys>
void F_MapToArray(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    DsLockScope lock;
    CDS_Map* map = DS_MapArg(Arg_Optional(argc, args, 0));
    if (!map) return;
    int32_t start = 0;
    if (argc >= 2) {
        // The type is checked before the arr member is read below, since that member is meaningful
        // only for an array.
        if (RValue_Kind(&args[1]) != KIND_ARRAY) {
            RuntimeError_Report("expected array got %s\n", RValue_KindName(&args[1]));
            return;
        }
        RValue_CopyInto(&result, &args[1]);
        // A null array pointer counts as length 0. With an array of three elements and a map of
        // two entries, the writes go to positions 3 and 4.
        start = args[1].arr ? args[1].arr->length : 0;
    } else {
        RValue_NewArray(&result);
    }
    int32_t position = start;
    // Steps from node to node instead of searching by key. The lock taken at the top is held for
    // the whole walk, which keeps other lock-taking threads from changing the map under it.
    for (DsMapNode* n = map->FindFirst(); n; n = map->Next(n))
        Array_SetElement(&result, Keys ? &n->key : &n->value, self, position++);
}

// The -1 entries, ds_map_create and the two array conversions, check argc themselves because they
// have optional arguments.
constexpr BuiltinTableEntry kMapBuiltins[] = {
    {"ds_map_create", F_MapCreate, -1},
    {"ds_map_destroy", F_MapDestroy, 1},
    {"ds_map_clear", F_MapClear, 1},
    {"ds_map_copy", F_MapCopy, 2},
    {"ds_map_size", F_MapSize, 1},
    {"ds_map_empty", F_MapEmpty, 1},
    {"ds_map_add", F_MapAdd, 3},
    {"ds_map_set", F_MapSet, 3},
    {"ds_map_set_pre", F_MapSetPre, 3},
    {"ds_map_set_post", F_MapSetPost, 3},
    {"ds_map_add_list", F_MapAddNested<DS_MARK_LIST>, 3},
    {"ds_map_add_map", F_MapAddNested<DS_MARK_MAP>, 3},
    {"ds_map_replace", F_MapReplace, 3},
    {"ds_map_replace_list", F_MapReplaceList, 3},
    {"ds_map_replace_map", F_MapReplaceMap, 3},
    {"ds_map_delete", F_MapDelete, 2},
    {"ds_map_exists", F_MapExists, 2},
    {"ds_map_find_value", F_MapFindValue, 2},
    {"ds_map_is_map", F_MapIsMarked<DS_MARK_MAP>, 2},
    {"ds_map_is_list", F_MapIsMarked<DS_MARK_LIST>, 2},
    {"ds_map_find_first", F_MapFindFirst, 1},
    {"ds_map_find_last", F_MapFindLast, 1},
    {"ds_map_find_next", F_MapFindNext, 2},
    {"ds_map_find_previous", F_MapFindPrevious, 2},
    {"ds_map_keys_to_array", F_MapToArray<true>, -1},
    {"ds_map_values_to_array", F_MapToArray<false>, -1},
    {"ds_map_write", F_MapWrite, 1},
    {"ds_map_read", F_MapRead, 2},
    {"ds_map_secure_save", F_MapSecureSave, 2},
    {"ds_map_secure_save_buffer", F_MapSecureSaveBuffer, 2},
    {"ds_map_secure_load", F_MapSecureLoad, 1},
    {"ds_map_secure_load_buffer", F_MapSecureLoadBuffer, 1},
};
}  // namespace

void DS_RegisterMapBuiltins() { Builtin_RegisterTable(kMapBuiltins); }
