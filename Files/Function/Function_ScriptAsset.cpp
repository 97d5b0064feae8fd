// The script built-ins: whether a script exists, a function's name, and
// calling a function chosen at run time with its arguments written out or
// taken from an array.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_Method.h"
#include "Files/Function/Function_ResourceAssets.h"
#include "Files/Script/Script_Main.h"

namespace {

constexpr const char* kScriptPrefix = "qxn_Script_";
constexpr const char* kNoScript = "Trying to execute non-existing script.";

int32_t ScriptArg(RValue* args, int index, bool quiet) {
    return Arg_GetRefBounded(args, index, REFKIND_SCRIPT, Script_Count(), nullptr, true, quiet);
}

// The function id a call names: a method's own, else the argument read as an id.
int32_t FunctionIdArg(RValue* args, int index) {
    if (RValue_IsMethod(&args[index])) return Method_GetIndex(AsMethod(args[index].obj));
    return ScriptArg(args, index, false);
}

// The built-in an id names (ids up to 99999 below the table's count).
BuiltinFunctionEntry* BuiltinOf(int32_t id) {
    if (static_cast<uint32_t>(id) >= FUNCTION_ID_SCRIPT_BASE) return nullptr;
    return Builtin_Entry(id);
}

bool IsScriptId(int32_t id) { return id >= FUNCTION_ID_SCRIPT_BASE && Script_IsValid(id); }

// Runs a script with `argument_count` reading argc, which Script_Run sets
// and restores around the call; the script's result becomes the result.
void RunScript(RValue& result, int32_t id, CInstance* self, CInstance* other, int argc, RValue* args,
               RValue* scriptResult) {
    Script_Run(id, self, other, argc, scriptResult, args);
    RValue_Assign(&result, scriptResult);
    RValue_Free(scriptResult);
}

void F_ScriptExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, Script_IsValid(ScriptArg(args, 0, true)) ? 1 : 0);
}

// The name a method was made for: its script's, without the compiler's
// prefix, or the built-in's it wraps.
const char* MethodName(CScriptRef* method) {
    if (method->script != nullptr && method->script->name != nullptr) {
        const char* name = method->script->name;
        return std::strncmp(name, kScriptPrefix, std::strlen(kScriptPrefix)) == 0 ? name + std::strlen(kScriptPrefix)
                                                                                 : name;
    }
    BuiltinFunctionEntry* entry = BuiltinOf(Method_GetIndex(method));
    return entry != nullptr ? entry->name : nullptr;
}

void F_ScriptGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (RValue_IsMethod(&args[0])) {
        if (const char* name = MethodName(AsMethod(args[0].obj))) RValue_InitString(&result, name);
        return;
    }
    const int32_t id = ScriptArg(args, 0, false);
    const char* name = "<undefined>";
    if (id >= FUNCTION_ID_SCRIPT_BASE) name = Script_GetDisplayName(id);
    else if (id >= 0) name = id < Builtin_Count() ? Builtin_Entry(id)->name : "<unknown>";
    RValue_InitString(&result, name);
}

void F_ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Report(kNoScript);
        return;
    }
    const int32_t id = FunctionIdArg(args, 0);
    const int passed = argc - 1;
    if (BuiltinFunctionEntry* entry = BuiltinOf(id)) {
        Builtin_Call(entry, result, self, other, passed, args + 1);
        return;
    }
    if (!IsScriptId(id)) {
        RuntimeError_Report(kNoScript);
        return;
    }
    RValue scriptResult;
    RValue_InitUndefined(&scriptResult);
    RunScript(result, id, self, other, passed, args + 1, &scriptResult);
}

void F_ScriptExecuteExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Report(kNoScript);
        return;
    }
    RValue* items = nullptr;
    int32_t length = 0;
    bool isArray = false;
    if (argc >= 2) {
        isArray = RValue_IsArray(&args[1]);
        if (isArray && args[1].arr != nullptr) {
            length = args[1].arr->Length();
            items = args[1].arr->items;
        }
    }
    int32_t offset = 0;
    int32_t count = length;
    if (argc >= 3) {
        offset = Arg_GetInt32(args, 2);
        if (offset < 0 || offset > length) {
            RuntimeError_Report("array base offset %d is out of range 0..%d", offset, length);
            return;
        }
        count = length - offset;
    }
    // A negative count passes no argument at all.
    if (argc >= 4) count = std::max(0, std::min(Arg_GetInt32(args, 3), count));
    if (argc >= 2 && !isArray) {
        RuntimeError_Report("script_execute_ext : argument 2 is not an array");
        return;
    }
    const int32_t id = FunctionIdArg(args, 0);
    BuiltinFunctionEntry* entry = BuiltinOf(id);
    if (entry == nullptr && !IsScriptId(id)) {
        RuntimeError_Report(kNoScript);
        return;
    }
    std::vector<RValue> copies(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) RValue_CopyIntoUnheld(&copies[i], &items[offset + i]);
    if (entry != nullptr) {
        // The called routine's messages keep this built-in's name.
        Builtin_CallRoutine(entry->routine, entry->argCount, result, self, other, count, copies.data());
        for (RValue& copy : copies) RValue_Free(&copy);
        return;
    }
    RValue scriptResult;
    RValue_InitReal(&scriptResult, 0);
    RunScript(result, id, self, other, count, copies.data(), &scriptResult);
    for (RValue& copy : copies) RValue_Free(&copy);
}

constexpr BuiltinTableEntry SCRIPT_BUILTINS[] = {
    {"script_exists", F_ScriptExists, 1},
    {"script_get_name", F_ScriptGetName, 1},
    {"script_execute", F_ScriptExecute, -1},
    {"script_execute_ext", F_ScriptExecuteExt, -1},
};

}  // namespace

void ScriptAsset_RegisterBuiltins() { Builtin_RegisterTable(SCRIPT_BUILTINS); }
