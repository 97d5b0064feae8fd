#include "Files/Function/JSON_FromRValue.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/JSStructToJson.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RecursionGuard.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"

namespace {

// Kind-word bits with which ds containers mark a nested map or list.
constexpr uint32_t KIND_MARKED_MAP = 0x80000000u;
constexpr uint32_t KIND_MARKED_LIST = 0x40000000u;

json_object* FromReal(double value) {
    if (std::isnan(value)) return json_object_new_string("@@nan$$");
    if (std::isinf(value)) return json_object_new_string(value > 0 ? "@@infinity$$" : "@@-infinity$$");
    return json_object_new_double(value);
}

json_object* FromInt64(int64_t value) {
    if (value >= -2147483647 && value <= 2147483646) return json_object_new_int(static_cast<int32_t>(value));
    double asDouble = static_cast<double>(value);
    if (asDouble >= -9223372036854775808.0 && asDouble < 9223372036854775808.0 &&
        static_cast<int64_t>(asDouble) == value) {
        return json_object_new_double(asDouble);
    }
    char text[48];
    std::snprintf(text, sizeof text, "@i64@%" PRIx64 "$i64$", static_cast<uint64_t>(value));
    return json_object_new_string(text);
}

// "@ref KIND(...)": the asset's name for asset kinds, the index for handles.
json_object* FromRef(const RValue* value) {
    auto code = static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32);
    auto index = static_cast<int32_t>(static_cast<uint64_t>(value->v64) & 0xFFFFFFFFu);
    std::string text = std::string("@ref ") + RefKind_GetName(code);
    switch (code >> 24) {
    case 0x01: {
        const char* name = code == REFKIND_SCRIPT ? Script_NameOf(index + FUNCTION_ID_SCRIPT_BASE) : nullptr;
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

json_object* FromArray(RValueArray* array) {
    if (array == nullptr || RecursionGuard_Contains(array)) return nullptr;
    RecursionGuard_Push(array);
    json_object* out = json_object_new_array();
    for (int32_t i = 0; i < array->Length(); ++i) {
        std::string key = std::to_string(i);
        json_object_array_add(out, JSON_FromRValue(key.c_str(), array->ElementAt(i)));
    }
    RecursionGuard_Pop(array);
    return out;
}

json_object* FromObject(ZZObjectBase* object) {
    if (object == nullptr || RecursionGuard_Contains(object)) return nullptr;
    RecursionGuard_Push(object);
    json_object* out = Struct_ToJson(object);
    RecursionGuard_Pop(object);
    return out;
}

}  // namespace

// The key is what a replacer would be told; values are converted the same
// whatever their key.
json_object* JSON_FromRValue(const char*, const RValue* value) {
    // ds containers marked as nested maps or lists have no tables to be read
    // from here; like any other unknown kind word they become null.
    if ((value->kind & (KIND_MARKED_MAP | KIND_MARKED_LIST)) != 0) return nullptr;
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
