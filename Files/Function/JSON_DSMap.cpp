#include "Files/Function/JSON_DSMap.h"

#include <json-c/json.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code_Method.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/OwnedValue.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Function/JSON_Settings.h"
#include "Files/Function/JSON_ToRValue.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"

namespace {

struct TreeRelease {
    void operator()(json_object* tree) const { json_object_put(tree); }
};
using TreeHolder = std::unique_ptr<json_object, TreeRelease>;

// The member name a key is written under: a string's own text, else the
// key's text form (whole numbers without decimals).
std::string KeyText(const RValue* key) {
    if (RValue_IsString(key) && key->str) return SharedString_Text(key->str);
    RValue plain = *key;
    plain.kind &= KIND_MASK;
    char* text = RValue_ToText(&plain);
    std::string name = text ? text : "";
    MemoryManager::Free(text);
    return name;
}

bool ReplacerActive() { return g_JsonSettings.replacer != nullptr && RValue_IsCallable(g_JsonSettings.replacer); }

// Adds one converted value; false when a script exception is on its way.
bool AddMember(json_object* out, const std::string& name, const RValue* value) {
    json_object* member = JSON_FromRValue(name.c_str(), value);
    if (JS_ThrowPending()) {
        json_object_put(member);
        return false;
    }
    json_object_object_add(out, name.c_str(), member);
    return true;
}

// A value as a ds map or list holds it: null as undefined, objects and
// arrays as marked nested containers, scalars by JSON_ToDSValue.
void ToStored(RValue* out, json_object* tree);

// JSON scalars as ds values: booleans and numbers as reals (integers read
// through the library's 32-bit reading, which clamps), strings through the
// special forms whatever the keep-'@' setting says.
void ToDSValue(RValue* out, json_object* tree) {
    switch (json_object_get_type(tree)) {
    case json_type_boolean: RValue_InitReal(out, json_object_get_boolean(tree) ? 1.0 : 0.0); break;
    case json_type_double: RValue_InitReal(out, json_object_get_double(tree)); break;
    case json_type_int: RValue_InitReal(out, static_cast<double>(json_object_get_int(tree))); break;
    case json_type_string: JSON_DecodeString(out, json_object_get_string(tree)); break;
    default: RValue_InitUndefined(out); break;
    }
}

// A new list in the list table, filled from the array tree. Stored in its
// slot before it is filled, so that the lists nested in it take later slots.
int32_t ListFromJSON(json_object* tree) {
    DsLockScope lock;
    const int32_t index = DS_ListAllocIndex();
    if (index < 0) return -1;
    auto* list = new CDS_List();
    g_DsLists.items[index] = list;
    JSON_FillDSList(tree, list);
    return index;
}

void ToStored(RValue* out, json_object* tree) {
    switch (json_object_get_type(tree)) {
    case json_type_null: RValue_InitUndefined(out); break;
    case json_type_object:
        RValue_InitReal(out, DS_MapFromJSON(tree));
        out->kind |= DS_MARK_MAP;
        break;
    case json_type_array:
        RValue_InitReal(out, ListFromJSON(tree));
        out->kind |= DS_MARK_LIST;
        break;
    default: ToDSValue(out, tree); break;
    }
}

}  // namespace

json_object* JSON_FromDSMap(const CDS_Map* map) {
    TreeHolder out(json_object_new_object());
    if (!ReplacerActive()) {
        for (const DsMapNode* n = map->FindFirst(); n; n = map->Next(n))
            if (!AddMember(out.get(), KeyText(&n->key), &n->value)) return nullptr;
        return out.release();
    }
    // A replacer runs script code, which may change the map under the walk:
    // the entries are copied out first.
    std::vector<std::pair<std::string, std::unique_ptr<OwnedValue>>> entries;
    for (const DsMapNode* n = map->FindFirst(); n; n = map->Next(n)) {
        auto value = std::make_unique<OwnedValue>();
        RValue_CopyInto(&value->v, &n->value);
        value->v.kind = n->value.kind;  // the marks travel with the copy
        entries.emplace_back(KeyText(&n->key), std::move(value));
    }
    for (const auto& [name, value] : entries)
        if (!AddMember(out.get(), name, &value->v)) return nullptr;
    return out.release();
}

json_object* JSON_FromDSList(const CDS_List* list) {
    TreeHolder out(json_object_new_array());
    const bool replacer = ReplacerActive();
    // Each item is copied out before it is converted, and the length read
    // again: a replacer may change the list while it runs.
    for (int32_t i = 0; i < list->count; ++i) {
        OwnedValue item;
        RValue_CopyInto(&item.v, &list->items[i]);
        item.v.kind = list->items[i].kind;
        std::string key = replacer ? std::to_string(i) : std::string();
        json_object* element = JSON_FromRValue(key.c_str(), &item.v);
        if (JS_ThrowPending()) {
            json_object_put(element);
            return nullptr;
        }
        json_object_array_add(out.get(), element);
    }
    return out.release();
}

void JSON_FillDSMap(json_object* tree, CDS_Map* map) {
    json_object_object_foreach(tree, name, member) {
        RValue key;
        DS_InitString(&key, name);
        OwnedValue value;
        ToStored(&value.v, member);
        map->Add(&key, &value.v);
        RValue_Free(&key);
    }
}

void JSON_FillDSList(json_object* tree, CDS_List* list) {
    const size_t count = json_object_array_length(tree);
    for (size_t i = 0; i < count; ++i) {
        OwnedValue value;
        ToStored(&value.v, json_object_array_get_idx(tree, i));
        list->Add(&value.v);
    }
}

int32_t DS_MapFromJSON(json_object* tree) {
    DsLockScope lock;
    auto* map = new CDS_Map();
    JSON_FillDSMap(tree, map);
    const int32_t index = DS_MapAllocIndex();
    if (index < 0) {
        delete map;
        return -1;
    }
    g_DsMaps.items[index] = map;
    return index;
}

void DS_MapToJSONText(int32_t index, char** slot) {
    DsLockScope lock;
    const CDS_Map* map = g_DsMaps.Get(index);
    if (!map || !slot) return;
    TreeHolder tree(JSON_FromDSMap(map));
    if (JS_ThrowPending()) return;
    const char* text = json_object_to_json_string_ext(tree.get(), JSON_C_TO_STRING_SPACED);
    MemoryManager::Free(*slot);
    *slot = MemoryManager_StrDup(text);
}

int32_t DS_MapFromJSONText(const char* text) {
    if (!text) return -1;
    int error = 0;
    TreeHolder tree(JSON_ParseText(text, &error));
    if (error != json_tokener_success || json_object_get_type(tree.get()) != json_type_object) return -1;
    return DS_MapFromJSON(tree.get());
}
