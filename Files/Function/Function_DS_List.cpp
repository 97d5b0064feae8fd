// The list built-ins. Only create and clear take the ds lock (clearing may
// destroy nested containers through their tables); list destroy accepts an
// already emptied slot below the table's count and does nothing.
#include "Files/Base/Console.h"
#include "Files/Function/Function_DS.h"

namespace {
// Each operation resolves the handle in its first argument to a CDS_List and forwards the work to
// that object; creation instead claims a slot in g_DsLists and fills it. A handle that doesn't
// resolve turns the operation into a no-op, and where there is a result it is usually left as it
// was on entry. Positions are converted here but mostly handed on as they are, so range handling
// belongs to CDS_List. The table near the end binds script names to these functions, and the
// registration function passes it on.
void F_ListCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    DsLockScope lock;
    const int32_t index = DS_ListAllocIndex();
    // A negative index means no slot was obtained. Returning before the allocation leaves no list
    // without an owner, and the result stays unwritten.
    if (index < 0) return;
    g_DsLists.items[index] = new CDS_List();
    DS_ReturnHandle(result, REFKIND_DS_LIST, index);
}

// Resolves to a slot index bounded by g_DsLists.count rather than to a list pointer, and leaves
// the slot's contents to DS_DestroyListAt.
void F_ListDestroy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = Arg_GetRefBounded(args, 0, REFKIND_DS_LIST, g_DsLists.count, nullptr, false, false);
    DS_DestroyListAt(index);
}

void F_ListClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    DsLockScope lock;
    if (CDS_List* list = DS_ListArg(args)) list->Clear();
}

// Both handles are resolved before either is tested, and the destination is touched only when both
// lists exist.
void F_ListCopy(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* destination = DS_ListArg(args);
    CDS_List* source = DS_ListArg(args, 1);
    if (destination && source) destination->CopyFrom(source);
}

void F_ListSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_List* list = DS_ListArg(args)) RValue_InitReal(&result, list->Size());
}

// The answer is a real, 1.0 or 0.0, whereas the mark queries below return a bool.
void F_ListEmpty(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_List* list = DS_ListArg(args)) RValue_InitReal(&result, list->Empty() ? 1.0 : 0.0);
}

void F_ListWrite(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_List* list = DS_ListArg(args)) DS_ReturnText(result, list->WriteToString());
}

// The text and the optional flag are converted before the list is tested, so their conversion runs
// even when the handle fails to resolve.
void F_ListRead(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const char* text = Arg_GetString(args, 1);
    const bool legacy = DS_ReadFlag(argc, args);
    if (list) list->ReadFromString(text, legacy);
}

// Takes a variable number of values. With argc 4 it appends args[1], args[2] and args[3] in that
// order; with argc 1 it appends nothing. The list test sits in the loop condition, so an
// unresolved handle ends the loop before its first pass.
void F_ListAdd(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    CDS_List* list = DS_ListArg(Arg_Optional(argc, args, 0));
    for (int i = 1; list && i < argc; ++i) list->Add(&args[i]);
}

void F_ListInsert(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    if (list) list->Insert(pos, &args[2]);
}

void F_ListReplace(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    if (list) list->Replace(pos, &args[2]);
}

void F_ListDelete(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    if (list) list->Delete(pos);
}

void F_ListFindIndex(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_List* list = DS_ListArg(args)) RValue_InitReal(&result, list->FindIndex(&args[1]));
}

void F_ListFindValue(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    // A null list and a position without an entry end the same way: the result is not written.
    if (RValue* entry = list ? list->GetItem(pos) : nullptr) DS_ReturnCopy(result, entry);
}

// Tests one mark bit in the stored entry's kind word. The mark is a template argument, so one body
// serves both ds_list_is_map and ds_list_is_list.
template <uint32_t Mark>
void F_ListIsMarked(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    if (RValue* entry = list ? list->GetItem(pos) : nullptr) RValue_InitBool(&result, (entry->kind & Mark) != 0);
}

// Sets the mark on the entry in place, where F_ListIsMarked will find it, and returns a copy of
// that entry. Unlike the lookups, it reports a missing list or entry explicitly, as -1.
template <uint32_t Mark>
void F_ListMarkAs(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    RValue* entry = list ? list->GetItem(pos) : nullptr;
    if (!entry) {
        RValue_InitReal(&result, -1.0);
        return;
    }
    // OR-ing adds the mark and keeps the rest of the kind word, so the entry's type and value are
    // unchanged.
    entry->kind |= Mark;
    DS_ReturnCopy(result, entry);
}

void F_ListSort(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const bool ascending = Arg_GetBool(args, 1);
    if (list) list->Sort(ascending);
}

void F_ListShuffle(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CDS_List* list = DS_ListArg(args)) list->Shuffle();
}

// A negative position is reported on the console and nothing is stored. For list 3 and position -1
// the message reads "LIST 3 index is negative (-1)". Large positions are passed on to Set.
void F_ListSet(RValue&, CInstance*, CInstance*, int, RValue* args) {
    int32_t index;
    CDS_List* list = DS_ListArg(args, 0, &index);
    const int32_t pos = Arg_GetInt32(args, 1);
    // Must come before the message below, because index is meaningful only once the handle has
    // resolved.
    if (!list) return;
    if (pos < 0) {
        g_RunnerConsole->Output("LIST %d index is negative (%d)\n", index, pos);
        return;
    }
    list->Set(pos, &args[2], nullptr);
}

// Returns the newly stored value: when Set succeeds, whatever it put in the result is replaced by
// a copy of args[2].
void F_ListSetPre(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    if (list && list->Set(pos, &args[2], &result)) DS_ReturnCopy(result, &args[2]);
}

// Returns what Set hands back through its third argument, not the new value.
void F_ListSetPost(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    CDS_List* list = DS_ListArg(args);
    const int32_t pos = Arg_GetInt32(args, 1);
    if (list) list->Set(pos, &args[2], &result);
}

// The last column is the argument count. It is -1 for ds_list_add, which loops over however many
// values it is given.
constexpr BuiltinTableEntry kListBuiltins[] = {
    {"ds_list_create", F_ListCreate, 0},
    {"ds_list_destroy", F_ListDestroy, 1},
    {"ds_list_clear", F_ListClear, 1},
    {"ds_list_copy", F_ListCopy, 2},
    {"ds_list_size", F_ListSize, 1},
    {"ds_list_empty", F_ListEmpty, 1},
    {"ds_list_add", F_ListAdd, -1},
    {"ds_list_insert", F_ListInsert, 3},
    {"ds_list_replace", F_ListReplace, 3},
    {"ds_list_delete", F_ListDelete, 2},
    {"ds_list_find_index", F_ListFindIndex, 2},
    {"ds_list_find_value", F_ListFindValue, 2},
    {"ds_list_is_map", F_ListIsMarked<DS_MARK_MAP>, 2},
    {"ds_list_is_list", F_ListIsMarked<DS_MARK_LIST>, 2},
    {"ds_list_mark_as_list", F_ListMarkAs<DS_MARK_LIST>, 2},
    {"ds_list_mark_as_map", F_ListMarkAs<DS_MARK_MAP>, 2},
    {"ds_list_sort", F_ListSort, 2},
    {"ds_list_shuffle", F_ListShuffle, 1},
    {"ds_list_set", F_ListSet, 3},
    {"ds_list_set_pre", F_ListSetPre, 3},
    {"ds_list_set_post", F_ListSetPost, 3},
    {"ds_list_write", F_ListWrite, 1},
    {"ds_list_read", F_ListRead, 2},
};
}  // namespace

void DS_RegisterListBuiltins() { Builtin_RegisterTable(kListBuiltins); }
