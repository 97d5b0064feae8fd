// The default text form of a struct: "{ name : value, ... }" over its own
// members, then the "Property" members of its prototypes.
#include <cstring>

#include "Files/Code/JSObject.h"
#include "Files/Code/PropertyObject.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/RValueRecursionGuard.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Platform/MemoryManager.h"

namespace {

// Turns a struct into text in one growing buffer. JS_Object_ToString opens the brace, sends each
// visible own member through Entry, then the property members of each prototype, and closes the
// brace. Entry writes the separator, the name and the value, and Append keeps the buffer
// terminated after every piece. The recursion guard is shared with nested conversions, so a struct
// that contains itself ends in a warning text instead of endless recursion.
struct Text {
    char* start;
    char* cursor;
    size_t capacity;
    bool first = true;

    void Append(const char* s) {
        size_t length = static_cast<size_t>(cursor - start);
        size_t n = std::strlen(s);
        // The 1 is for the terminator. With capacity 64 and 60 characters written, a piece of 10
        // needs 71 and the buffer doubles to 128; a piece of 100 needs 161, more than double, and
        // gets exactly that.
        if (length + n + 1 > capacity) {
            size_t grown = capacity * 2 > length + n + 1 ? capacity * 2 : length + n + 1;
            char* block = static_cast<char*>(MemoryManager::ReAlloc(start, grown, __FILE__, __LINE__));
            if (!block) return;
            start = block;
            // The block may have moved, so the cursor is rebuilt from the saved length.
            cursor = block + length;
            capacity = grown;
        }
        std::memcpy(cursor, s, n + 1);
        cursor += n;
    }
    void Entry(const char* name, const RValue* value, ZZObjectBase* self) {
        Append(first ? "" : ", ");
        first = false;
        Append(name);
        Append(" : ");
        if (RValue_IsUndefined(value)) {
            Append("undefined");
            return;
        }
        if (RValue_IsObject(value) && value->obj && RecursionGuard_Contains(value->obj)) {
            Append("\"Warning: recursive struct found\"");
            return;
        }
        RValue whole;
        RValue_InitUndefined(&whole);
        RValue_ReadOrGetProperty(&whole, value, AsInstance(self), NO_INDEX);
        if (RValue_IsString(&whole)) {
            // Strings inside a struct's text are quoted, like inside any container.
            Append("\"");
            Append(SharedString_Text(whole.str));
            Append("\"");
        } else {
            // Gets the addresses of all three fields because it may have to grow and move the
            // buffer too.
            RValue_AppendText(&cursor, &start, &capacity, &whole);
        }
        RValue_Free(&whole);
    }
};

// Leaves out the static-initialisation marker, ids without a name and names that start with "@@".
bool Hidden(int32_t id, const char* name) {
    return id == vm::STATIC_INIT_SLOT || !name || std::strncmp(name, "@@", 2) == 0;
}
}  // namespace

void JS_Object_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    ZZObjectBase* object = ObjectOf(self);
    Text text{static_cast<char*>(MemoryManager::Alloc(64, __FILE__, __LINE__, true)), nullptr, 64};
    if (!text.start || !object) {
        MemoryManager::Free(text.start);
        // The same text that a struct with no visible members gives: "{ " followed by " }".
        RValue_AssignString(&result, "{  }");
        return;
    }
    text.cursor = text.start;
    // Only the call that pushed the object pops it; a nested call for the same object must leave
    // the outer entry in place.
    bool guarded = !RecursionGuard_Contains(object);
    if (guarded) RecursionGuard_Push(object);
    text.Append("{ ");
    if (ObjectMemberMap* map = object->members) {
        for (uint32_t i = 0; i < map->Capacity(); ++i) {
            const ObjectMemberMap::Entry& e = map->EntryAt(i);
            if (e.hash == 0 || !JS_IsSet(e.value)) continue;
            const char* name = Variable_GetName(-1, e.key);
            if (Hidden(e.key, name)) continue;
            text.Entry(name, e.value, object);
        }
    }
    for (ZZObjectBase* p = object->prototype; p; p = p->prototype) {
        if (!p->members) continue;
        for (uint32_t i = 0; i < p->members->Capacity(); ++i) {
            const ObjectMemberMap::Entry& e = p->members->EntryAt(i);
            if (e.hash == 0 || !RValue_HoldsProperty(e.value)) continue;
            const char* name = Variable_GetName(-1, e.key);
            if (Hidden(e.key, name)) continue;
            // The getter runs on the object being printed, not on the prototype that holds the
            // property.
            text.Entry(name, e.value, object);
        }
    }
    text.Append(" }");
    if (guarded) RecursionGuard_Pop(object);
    RValue_AssignString(&result, text.start);
    MemoryManager::Free(text.start);
}
