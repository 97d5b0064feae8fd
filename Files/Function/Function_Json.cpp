// The JSON built-ins: any script value to JSON text and back, and ds maps
// to JSON text and back.
#include "Files/Function/CoreLibrary.h"

#include <json-c/json.h>

#include <memory>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_String.h"
#include "Files/Function/JSON_DSMap.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Function/JSON_Settings.h"
#include "Files/Function/JSON_ToRValue.h"
#include "Files/Support/Support_DSTables.h"

namespace {

struct TreeRelease {
    void operator()(json_object* tree) const { json_object_put(tree); }
};

// The text of a tree: no whitespace at all, or one member per line indented
// by two spaces per level. JSON null for no tree. A text longer than a
// string can hold is reported and the result left as it was.
void SetTreeText(RValue& result, json_object* tree, bool pretty) {
    size_t length = 0;
    const char* text =
        json_object_to_json_string_length(tree, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN, &length);
    // The writer gives no text at all when its buffer cannot grow that far.
    if (text == nullptr) {
        RuntimeError_Report("%s :: the result would be more than a string can hold", Builtin_GetName(CurrentBuiltin));
        return;
    }
    if (String_FitsOrReport(length)) RValue_AssignString(&result, text);
}

void F_JsonStringify(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Report("json_stringify expects a parameter");
        return;
    }
    bool pretty = argc > 1 && Arg_GetBool(args, 1);
    JsonSettingsScope settings;
    g_JsonSettings.replacer = argc > 2 ? &args[2] : nullptr;
    json_object* tree = JSON_FromRValue(nullptr, &args[0]);
    if (!JS_ThrowPending()) SetTreeText(result, tree, pretty);
    json_object_put(tree);
}

// Parses and converts under the caller's reviver and flag; the error code
// of a text that does not parse.
int ParseWithSettings(RValue& result, int argc, RValue* args) {
    JsonSettingsScope settings;
    g_JsonSettings.reviver = argc > 1 && !RValue_IsUndefined(&args[1]) ? &args[1] : nullptr;
    g_JsonSettings.keepAtStrings = argc > 2 && Arg_GetBool(args, 2);
    if (args[0].str == nullptr) return json_tokener_success;
    int error = 0;
    // Released also when a reviver throws through the conversion.
    std::unique_ptr<json_object, TreeRelease> tree(JSON_ParseText(SharedString_Text(args[0].str), &error));
    if (error != json_tokener_success) return error;
    JSON_ToRValue(&result, "", tree.get());
    return json_tokener_success;
}

void F_JsonParse(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1 || args[0].kind != KIND_STRING) {
        RuntimeError_Report("json_parse : expects a string argument");
        return;
    }
    int error = ParseWithSettings(result, argc, args);
    // Raised only once the caller's settings are back in place.
    if (error != json_tokener_success) {
        RuntimeError_Report("JSON parse error : %s", json_tokener_error_desc(static_cast<json_tokener_error>(error)));
    }
}

// An empty string unless the argument names a live map.
void F_JsonEncode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_AssignString(&result, "");
    const int32_t index = Arg_GetInt32(Arg_Optional(argc, args, 0), 0);
    const bool pretty = argc > 1 && Arg_GetBool(args, 1);
    DsLockScope lock;
    const CDS_Map* map = g_DsMaps.Get(index);
    if (map == nullptr) return;
    std::unique_ptr<json_object, TreeRelease> tree(JSON_FromDSMap(map));
    if (!JS_ThrowPending()) SetTreeText(result, tree.get(), pretty);
}

// The tree json_decode makes a map of: a parsed object as it is; any other
// parsed value, the text itself when it does not parse (or is the literal
// null), or a number under the single member "default". Null when the
// wrapper could not be built.
json_object* DecodedTree(RValue* argument) {
    json_object* wrapped = nullptr;
    const char* text = RValue_IsString(argument) ? SharedString_Text(argument->str) : nullptr;
    if (text != nullptr) {
        int error = 0;
        json_object* tree = JSON_ParseText(text, &error);
        if (error == json_tokener_success && json_object_get_type(tree) == json_type_object) return tree;
        wrapped = error == json_tokener_success && tree != nullptr ? tree : json_object_new_string(text);
    } else {
        wrapped = json_object_new_double(Arg_GetReal(argument, 0));
    }
    json_object* wrapper = json_object_new_object();
    if (wrapper == nullptr || json_object_object_add(wrapper, "default", wrapped) != 0) {
        json_object_put(wrapped);
        json_object_put(wrapper);
        return nullptr;
    }
    return wrapper;
}

void F_JsonDecode(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    std::unique_ptr<json_object, TreeRelease> tree(DecodedTree(&args[0]));
    RValue_InitRef(&result, REFKIND_DS_MAP, tree ? DS_MapFromJSON(tree.get()) : -1);
}

constexpr BuiltinTableEntry JSON_BUILTINS[] = {
    {"json_stringify", F_JsonStringify, -1},
    {"json_parse", F_JsonParse, 1},
    {"json_encode", F_JsonEncode, -1},
    {"json_decode", F_JsonDecode, 1},
};

} // namespace

void Json_RegisterBuiltins() { Builtin_RegisterTable(JSON_BUILTINS); }
