#include "Files/Function/JSON_ToRValue.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/OwnedValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Function/AssetLookup.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/JSON_MemberIds.h"
#include "Files/Function/JSON_Settings.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {

constexpr int JSON_NESTING_LIMIT = 128;
constexpr size_t I64_PREFIX_LENGTH = 5;   // "@i64@"
constexpr size_t I64_SUFFIX_LENGTH = 5;   // "$i64$"
constexpr size_t I64_MIN_LENGTH = 11;

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// "@ref KIND(ARGUMENT)": an asset by name for asset kinds, an index for
// the handle kinds; undefined unless the handle names something that exists.
void DecodeRef(RValue* result, const char* text) {
    const char* name = text + std::strlen("@ref ");
    const char* open = std::strchr(name, '(');
    if (open == nullptr) return;
    std::string kindName(name, static_cast<size_t>(open - name));
    int64_t kind = RefKind_FromName(kindName.c_str());
    if (kind < 0) return;
    const char* close = std::strchr(open + 1, ')');
    std::string argument = close != nullptr ? std::string(open + 1, static_cast<size_t>(close - open - 1))
                                            : std::string(open + 1);
    auto code = static_cast<uint32_t>(kind);
    int32_t index = 0;
    switch (code >> 24) {
    case 0x01: {
        int assetKind = -1;
        index = Asset_GetIndex(argument.c_str(), &assetKind);
        if (index < 0 || static_cast<uint32_t>(assetKind) != (code & 0xFFFFFFu)) return;
        break;
    }
    case 0x02:
    case 0x04:
    case 0x08: index = static_cast<int32_t>(std::strtol(argument.c_str(), nullptr, 10)); break;
    default: return;
    }
    if (Ref_IsValid(code, index)) RValue_InitRef(result, code, index);
}

// "@i64@" hexadecimal digits "$i64$"; no digits read give 0.
bool DecodeInt64(RValue* result, const char* text) {
    size_t length = std::strlen(text);
    if (length < I64_MIN_LENGTH || std::strcmp(text + length - I64_SUFFIX_LENGTH, "$i64$") != 0) return false;
    unsigned long long bits = 0;
    if (std::sscanf(text + I64_PREFIX_LENGTH, "%llx", &bits) != 1) bits = 0;
    RValue_InitInt64(result, static_cast<int64_t>(bits));
    return true;
}

// Objects being converted, the outermost at 0: where a key stands.
uint32_t s_objectDepth = 0;

class ObjectDepthScope {
public:
    ObjectDepthScope() { ++s_objectDepth; }
    ~ObjectDepthScope() { --s_objectDepth; }
    ObjectDepthScope(const ObjectDepthScope&) = delete;
    ObjectDepthScope& operator=(const ObjectDepthScope&) = delete;
};

void ToStruct(RValue* result, json_object* tree) {
    ZZObjectBase* object = Struct_NewPlain(result);
    object->className = "___struct___";
    GCTempRoot root(object);
    const uint32_t depth = s_objectDepth;
    ObjectDepthScope inner;
    uint32_t position = 0;
    json_object_object_foreach(tree, name, member) {
        OwnedValue value;
        JSON_ToRValue(&value.v, name, member);
        if (JS_ThrowPending()) return;
        if (object->IsExtensible()) object->AddValueAt(JSON_MemberId(name, depth, position++), &value.v);
    }
}

// Whether a value's reference can simply move into a new array element:
// copying it there and releasing the original would change nothing else. A
// struct or array goes through the element store, which tells the collector
// about the new reference (and a released array takes an owner).
bool MovesIntoElement(const RValue* value) {
    return !RValue_NeedsRelease(value) || RValue_Kind(value) == KIND_STRING;
}

// Elements from the last to the first, into an array sized for all of them
// (when it cannot be, the first store sizes it or fails as any store does).
void ToArray(RValue* result, json_object* tree) {
    RValue_NewArray(result);
    auto count = static_cast<int32_t>(json_object_array_length(tree));
    const bool sized = count > 0 && result->arr != nullptr && Array_GrowTo(result->arr, count);
    for (int32_t i = count - 1; i >= 0; --i) {
        OwnedValue element;
        // Only a reviver is told the key.
        std::string key = g_JsonSettings.reviver != nullptr ? std::to_string(i) : std::string();
        JSON_ToRValue(&element.v, key.c_str(), json_object_array_get_idx(tree, static_cast<size_t>(i)));
        if (JS_ThrowPending()) return;
        if (sized && MovesIntoElement(&element.v)) {
            result->arr->items[i] = element.v;  // over the number 0 the array was sized with
            RValue_InitUndefined(&element.v);
        } else {
            Array_WriteSlot(result, &element.v, nullptr, i);
        }
    }
}

void ToValue(RValue* result, json_object* tree) {
    switch (json_object_get_type(tree)) {
    case json_type_null: RValue_InitUndefined(result); break;
    case json_type_boolean: RValue_InitBool(result, json_object_get_boolean(tree) != 0); break;
    case json_type_double: RValue_InitReal(result, json_object_get_double(tree)); break;
    case json_type_int: RValue_InitReal(result, static_cast<double>(json_object_get_int64(tree))); break;
    case json_type_object: ToStruct(result, tree); break;
    case json_type_array: ToArray(result, tree); break;
    case json_type_string:
        if (g_JsonSettings.keepAtStrings) RValue_InitString(result, json_object_get_string(tree));
        else JSON_DecodeString(result, json_object_get_string(tree));
        break;
    }
}

// One tokener per thread, made on first use and reset after each text:
// making one sets up its whole nesting stack, which costs more than parsing
// a short text does.
json_tokener* ThreadTokener() {
    struct Owned {
        json_tokener* tokener = nullptr;
        ~Owned() {
            if (tokener != nullptr) json_tokener_free(tokener);
        }
    };
    thread_local Owned owned;
    if (owned.tokener == nullptr) owned.tokener = json_tokener_new_ex(JSON_NESTING_LIMIT);
    return owned.tokener;
}

} // namespace

void JSON_DecodeString(RValue* result, const char* text) {
    RValue_InitUndefined(result);
    if (text[0] == '@') {
        if (StartsWith(text, "@ref ")) {
            DecodeRef(result, text);
            return;
        }
        if (StartsWith(text, "@i64@")) {
            if (DecodeInt64(result, text)) return;
        } else if (std::strcmp(text, "@@nan$$") == 0) {
            RValue_InitReal(result, std::numeric_limits<double>::quiet_NaN());
            return;
        } else if (std::strcmp(text, "@@infinity$$") == 0) {
            RValue_InitReal(result, std::numeric_limits<double>::infinity());
            return;
        } else if (std::strcmp(text, "@@-infinity$$") == 0) {
            RValue_InitReal(result, -std::numeric_limits<double>::infinity());
            return;
        }
    }
    result->flags = 0;
    RValue_InitString(result, text);
}

void JSON_ToRValue(RValue* result, const char* key, json_object* tree) {
    RValue_InitUndefined(result);
    if (tree != nullptr) ToValue(result, tree);
    if (JS_ThrowPending()) return;
    const RValue* reviver = g_JsonSettings.reviver;
    if (reviver == nullptr || !RValue_IsCallable(reviver)) return;
    OwnedValue converted;
    converted.v = *result;  // the reviver's result replaces it
    RValue_InitUndefined(result);
    JSON_CallConverter(reviver, key, &converted.v, result);
}

json_object* JSON_ParseText(const char* text, int* error) {
    json_tokener* tokener = ThreadTokener();
    if (tokener == nullptr) {
        *error = json_tokener_error_size;
        return nullptr;
    }
    json_object* tree = json_tokener_parse_ex(tokener, text, -1);
    *error = json_tokener_get_error(tokener);
    if (*error != json_tokener_success) {
        json_object_put(tree);
        tree = nullptr;
    }
    // Drops what the tokener still holds of this text, so that it is ready
    // for the next one and keeps no part of the tree alive.
    json_tokener_reset(tokener);
    return tree;
}

bool JSON_Parse(RValue* result, const char* text) {
    RValue_InitUndefined(result);
    int error = 0;
    json_object* tree = JSON_ParseText(text, &error);
    if (error != json_tokener_success) return false;
    JSON_ToRValue(result, "", tree);
    json_object_put(tree);
    return true;
}
