#include "Files/Support/Support_DSNative.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSStore.h"
#include "Files/Support/Support_DSTables.h"

namespace {

BuiltinByName g_MapAdd("ds_map_add");
BuiltinByName g_ListCreate("ds_list_create");
BuiltinByName g_MapAddList("ds_map_add_list");
BuiltinByName g_ListMarkAsMap("ds_list_mark_as_map");
BuiltinByName g_MapClear("ds_map_clear");
BuiltinByName g_ListClear("ds_list_clear");

// Calls the built-in with the arguments and gives back its result.
RValue CallBuiltin(BuiltinByName& builtin, std::initializer_list<RValue> args) {
    RValue result;
    RValue_InitUndefined(&result);
    if (BuiltinFunctionEntry* entry = builtin.Entry())
        Builtin_Call(entry, result, nullptr, nullptr, static_cast<int>(args.size()), const_cast<RValue*>(args.begin()));
    return result;
}

void Run(BuiltinByName& builtin, std::initializer_list<RValue> args) {
    RValue result = CallBuiltin(builtin, args);
    RValue_Free(&result);
}

RValue Number(double value) {
    RValue v;
    RValue_InitReal(&v, value);
    return v;
}

// Adds under the ds lock to a map the index names; false when it names none
// or the key was already there.
template <typename Fill>
bool AddToMap(int32_t index, const char* key, Fill fill) {
    DsLockScope lock;
    CDS_Map* map = DS_GetMap(index);
    if (map == nullptr || key == nullptr) return false;
    RValue k;
    RValue v;
    DS_InitString(&k, key);
    fill(&v);
    const bool added = map->Add(&k, &v);
    RValue_Free(&k);
    RValue_Free(&v);
    return added;
}

}  // namespace

bool DS_MapAddReal(int32_t map, const char* key, double value) {
    return AddToMap(map, key, [value](RValue* v) { RValue_InitReal(v, value); });
}

bool DS_MapAddString(int32_t map, const char* key, const char* value) {
    return AddToMap(map, key, [value](RValue* v) { DS_InitString(v, value != nullptr ? value : ""); });
}

bool DS_MapAddInt64(int32_t map, const char* key, int64_t value) {
    return AddToMap(map, key, [value](RValue* v) { RValue_InitInt64(v, value); });
}

void DS_MapAddRValue(int32_t map, const char* key, const RValue* value) {
    RValue k;
    DS_InitString(&k, key != nullptr ? key : "");
    Run(g_MapAdd, {Number(map), k, *value});
    RValue_Free(&k);
}

int32_t DS_ListCreateIndex() {
    RValue handle = CallBuiltin(g_ListCreate, {});
    const int32_t index = RValue_Kind(&handle) == KIND_REF ? RValue_RefIndexOf(&handle) : -1;
    RValue_Free(&handle);
    return index;
}

void DS_MapAddListByIndex(int32_t map, const char* key, int32_t list) {
    RValue k;
    DS_InitString(&k, key != nullptr ? key : "");
    Run(g_MapAddList, {Number(map), k, Number(list)});
    RValue_Free(&k);
}

void DS_ListAddMapByIndex(int32_t list, int32_t map) {
    DsLockScope lock;
    CDS_List* container = DS_GetList(list);
    if (container == nullptr) return;
    RValue entry = Number(map);
    container->Add(&entry);
    Run(g_ListMarkAsMap, {Number(list), Number(container->Size() - 1)});
}

void DS_MapClearByIndex(int32_t map) { Run(g_MapClear, {Number(map)}); }

void DS_ListClearByIndex(int32_t list) { Run(g_ListClear, {Number(list)}); }

void DS_ListAddInt64(int32_t list, int64_t value) {
    CDS_List* container = DS_GetList(list);
    if (container == nullptr) return;
    RValue entry;
    RValue_InitInt64(&entry, value);
    container->Add(&entry);
}
