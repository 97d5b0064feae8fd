// The JSON built-ins: any script value to JSON text and back.
#include "Files/Function/CoreLibrary.h"

#include <json-c/json.h>

#include <memory>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/JSON_FromRValue.h"
#include "Files/Function/JSON_Settings.h"
#include "Files/Function/JSON_ToRValue.h"

namespace {

struct TreeRelease {
    void operator()(json_object* tree) const { json_object_put(tree); }
};

// The text of a tree: no whitespace at all, or one member per line indented
// by two spaces per level. JSON null for no tree.
void SetTreeText(RValue& result, json_object* tree, bool pretty) {
    const char* text = json_object_to_json_string_ext(tree, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN);
    RValue_AssignString(&result, text);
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

constexpr BuiltinTableEntry JSON_BUILTINS[] = {
    {"json_stringify", F_JsonStringify, -1},
    {"json_parse", F_JsonParse, 1},
};

} // namespace

void Json_RegisterBuiltins() { Builtin_RegisterTable(JSON_BUILTINS); }
