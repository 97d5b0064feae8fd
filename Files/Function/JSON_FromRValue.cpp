#include "Files/Function/JSON_FromRValue.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/JSStructToJson.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/OwnedValue.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RValueRecursionGuard.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/JSON_DSMap.h"
#include "Files/Function/JSON_Number.h"
#include "Files/Function/JSON_Settings.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// Containers nested deeper than this are written as null, as a cycle is:
// the reader takes no more than 128 levels anyway, and the walk must not run
// out of stack on a value a script nested a million levels deep.
constexpr int JSON_WRITE_DEPTH_LIMIT = 1024;
int s_writeDepth = 0;

// Counts one level of containers while it is converted.
class DepthScope {
public:
    DepthScope() { ++s_writeDepth; }
    ~DepthScope() { --s_writeDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    static bool TooDeep() { return s_writeDepth >= JSON_WRITE_DEPTH_LIMIT; }
};

struct TreeRelease {
    void operator()(json_object* tree) const { json_object_put(tree); }
};
// A tree under construction: released when a script exception unwinds
// through the conversion.
using TreeHolder = std::unique_ptr<json_object, TreeRelease>;

// A container sits in the recursion guard while it is converted, and leaves
// it on every way out. One that is there already (it contains itself) is
// not entered again.
class GuardScope {
public:
    explicit GuardScope(const void* container)
        : m_container(container), m_entered(RecursionGuard_Enter(container)) {}
    ~GuardScope() {
        if (m_entered) RecursionGuard_Pop(m_container);
    }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;
    bool Recurs() const { return !m_entered; }

private:
    const void* m_container;
    bool m_entered;
};

json_object* FromReal(double value) {
    if (std::isnan(value)) return json_object_new_string("@@nan$$");
    if (std::isinf(value)) return json_object_new_string(value > 0 ? "@@infinity$$" : "@@-infinity$$");
    return JSON_NewDouble(value);
}

// The two ends of the 32-bit range are not written as integers.
json_object* FromInt64(int64_t value) {
    if (value >= -2147483647 && value <= 2147483646) return json_object_new_int(static_cast<int32_t>(value));
    double asDouble = static_cast<double>(value);
    if (asDouble >= -9223372036854775808.0 && asDouble < 9223372036854775808.0 &&
        static_cast<int64_t>(asDouble) == value) {
        return JSON_NewDouble(asDouble);
    }
    char text[48];
    std::snprintf(text, sizeof text, "@i64@%" PRIx64 "$i64$", static_cast<uint64_t>(value));
    return json_object_new_string(text);
}

// "@ref KIND(...)": the asset's name for asset kinds, the index for handles.
json_object* FromRef(const RValue* value) {
    uint32_t code = RValue_RefKindOf(value);
    int32_t index = RValue_RefIndexOf(value);
    std::string text = std::string("@ref ") + RefKind_GetName(code);
    switch (code >> 24) {
    case 0x01: {
        const char* name = Asset_GetName(index, code & 0xFFFFFFu);
        text += "(";
        text += name != nullptr ? name : "";
        text += ")";
        break;
    }
    case 0x02:
    case 0x04:
    case 0x08: text += "(" + std::to_string(index) + ")"; break;
    default: break;
    }
    return json_object_new_string(text.c_str());
}

// Each element is copied out before it is converted: a replacer may change
// the array while it runs. The JSON array is made with room for the items
// there are (the library's default is 32 slots, most of them never used by
// the small arrays of a large document); it still grows if a replacer adds.
json_object* FromArray(RValueArray* array) {
    if (array == nullptr || DepthScope::TooDeep()) return nullptr;
    GuardScope guard(array);
    if (guard.Recurs()) return nullptr;
    DepthScope depth;
    TreeHolder out(json_object_new_array_ext(array->Length() > 0 ? array->Length() : 1));
    for (int32_t i = 0; i < array->Length(); ++i) {
        OwnedValue item;
        RValue_CopyInto(&item.v, array->ElementAt(i));
        // Only a replacer is told the key.
        std::string key = g_JsonSettings.replacer != nullptr ? std::to_string(i) : std::string();
        json_object* element = JSON_FromRValue(key.c_str(), &item.v);
        if (JS_ThrowPending()) {
            json_object_put(element);
            return nullptr;
        }
        json_object_array_add(out.get(), element);
    }
    return out.release();
}

json_object* FromObject(ZZObjectBase* object) {
    if (object == nullptr || DepthScope::TooDeep()) return nullptr;
    GuardScope guard(object);
    if (guard.Recurs()) return nullptr;
    DepthScope depth;
    return Struct_ToJson(object);
}

// The table index a value marked as a nested container holds: a number,
// or a handle of the table's kind; -1 for anything else.
int32_t MarkedIndex(const RValue* value, uint32_t refKind) {
    RValue plain = *value;
    plain.kind &= KIND_MASK;
    switch (plain.kind) {
    case KIND_REF: return RValue_RefKindOf(&plain) == refKind ? RValue_RefIndexOf(&plain) : -1;
    case KIND_NUMBER:
    case KIND_INT32:
    case KIND_INT64:
    case KIND_BOOL: return RValue_ToInt32(&plain);
    default: return -1;
    }
}

// A nested map or list named by a mark; null when it names no live
// container or one already being written further up.
// Only marked values reach ds containers: the ds mutex is taken for them
// alone, which keeps the lock out of the conversion of everything else.
template <typename T, typename Convert>
json_object* FromMarked(const DsTable<T>& table, const RValue* value, uint32_t refKind, Convert convert) {
    DsLockScope lock;
    const T* container = table.Get(MarkedIndex(value, refKind));
    if (container == nullptr || DepthScope::TooDeep()) return nullptr;
    GuardScope guard(container);
    if (guard.Recurs()) return nullptr;
    DepthScope depth;
    return convert(container);
}

json_object* FromValue(const RValue* value) {
    if (value->kind & DS_MARK_MAP) return FromMarked(g_DsMaps, value, REFKIND_DS_MAP, JSON_FromDSMap);
    if (value->kind & DS_MARK_LIST) return FromMarked(g_DsLists, value, REFKIND_DS_LIST, JSON_FromDSList);
    switch (value->kind) {
    case KIND_NUMBER: return FromReal(value->real);
    case KIND_STRING: return json_object_new_string(value->str ? SharedString_Text(value->str) : "");
    case KIND_ARRAY: return FromArray(value->arr);
    case KIND_PTR: {
        if (value->ptr == nullptr) return nullptr;
        char text[24];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case KIND_OBJECT: return FromObject(value->obj);
    case KIND_INT32: return json_object_new_int(value->v32);
    case KIND_INT64: return FromInt64(value->v64);
    case KIND_BOOL: return json_object_new_boolean(value->real != 0.0);
    case KIND_REF: return FromRef(value);
    default: return nullptr;
    }
}

}  // namespace

// With a replacer set, it sees every value before its children (the root
// with the empty key) and what it returns is converted in its place.
json_object* JSON_FromRValue(const char* key, const RValue* value) {
    const RValue* replacer = g_JsonSettings.replacer;
    if (replacer != nullptr && RValue_IsCallable(replacer)) {
        OwnedValue replaced;
        JSON_CallConverter(replacer, key, value, &replaced.v);
        if (JS_ThrowPending()) return nullptr;
        return FromValue(&replaced.v);
    }
    return FromValue(value);
}
