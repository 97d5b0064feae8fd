#include "Files/Code/JSStructToJson.h"

#include <json-c/json.h>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {

bool Skipped(int32_t id, const RValue* value) {
    if (id == vm::STATIC_INIT_SLOT || RValue_IsUnset(value)) return true;
    return RValue_IsObject(value) && IsMethodObject(value->obj);
}

void AddMembers(json_object* out, ZZObjectBase* holder, ZZObjectBase* object) {
    ObjectMemberMap* map = holder->members;
    if (map == nullptr) return;
    for (uint32_t i = 0; i < map->Capacity(); ++i) {
        const ObjectMemberMap::Entry& entry = map->EntryAt(i);
        if (entry.hash == 0 || Skipped(entry.key, entry.value)) continue;
        const char* name = Variable_GetName(-1, entry.key);
        if (name == nullptr || json_object_object_get_ex(out, name, nullptr)) continue;
        // A "Property" member is read through its getter, on the object asked for.
        RValue whole;
        RValue_InitUndefined(&whole);
        RValue_ReadOrGetProperty(&whole, entry.value, AsInstance(object), NO_INDEX);
        json_object_object_add(out, name, JSON_FromRValue(name, &whole));
        RValue_Free(&whole);
    }
}
}  // namespace

json_object* Struct_ToJson(ZZObjectBase* object) {
    json_object* out = json_object_new_object();
    for (ZZObjectBase* holder = object; holder != nullptr; holder = holder->prototype) AddMembers(out, holder, object);
    return out;
}
