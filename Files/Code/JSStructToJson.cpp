#include "Files/Code/JSStructToJson.h"

#include <json-c/json.h>

#include <climits>
#include <memory>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/OwnedValue.h"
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

struct TreeRelease {
    void operator()(json_object* tree) const { json_object_put(tree); }
};

// Two ids of the name table never share a name, except that every id the
// table does not know reads as one of two placeholders.
bool IsPlaceholderName(const char* name) {
    static const char* const unknownBuiltIn = Variable_GetName(-1, -1);
    static const char* const unknownSlot = Variable_GetName(-1, INT32_MAX);
    return name == unknownBuiltIn || name == unknownSlot;
}

// False when a replacer threw: the conversion stops.
bool AddMembers(json_object* out, ZZObjectBase* holder, ZZObjectBase* object) {
    ObjectMemberMap* map = holder->members;
    if (map == nullptr) return true;
    // The names of the object's own members are distinct: only an inherited
    // member (or a placeholder name) can be hidden by one already written.
    const bool inherited = holder != object;
    // The places after the last member are empty: the walk stops once it has
    // met as many members as the map holds.
    const uint32_t count = map->Count();
    uint32_t met = 0;
    for (uint32_t i = 0; i < map->Capacity() && met < count; ++i) {
        const ObjectMemberMap::Entry& entry = map->EntryAt(i);
        if (entry.hash == 0) continue;
        ++met;
        if (Skipped(entry.key, entry.value)) continue;
        const char* name = Variable_GetName(-1, entry.key);
        if (name == nullptr) continue;
        if ((inherited || IsPlaceholderName(name)) && json_object_object_get_ex(out, name, nullptr)) continue;
        // A "Property" member is read through its getter, on the object asked for.
        OwnedValue whole;
        RValue_ReadOrGetProperty(&whole.v, entry.value, AsInstance(object), NO_INDEX);
        json_object* member = JSON_FromRValue(name, &whole.v);
        if (JS_ThrowPending()) {
            json_object_put(member);
            return false;
        }
        // The name was not in the object, and it stays in the name table for
        // longer than the tree lives: the library neither searches nor copies it.
        json_object_object_add_ex(out, name, member, JSON_C_OBJECT_ADD_KEY_IS_NEW | JSON_C_OBJECT_ADD_CONSTANT_KEY);
    }
    return true;
}
}  // namespace

json_object* Struct_ToJson(ZZObjectBase* object) {
    std::unique_ptr<json_object, TreeRelease> out(json_object_new_object());
    for (ZZObjectBase* holder = object; holder != nullptr; holder = holder->prototype) {
        if (!AddMembers(out.get(), holder, object)) return nullptr;
    }
    return out.release();
}
