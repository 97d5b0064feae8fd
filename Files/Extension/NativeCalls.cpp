// Loading the game's native libraries into the per-id tables, and calling
// native functions: script values become doubles and texts for a plain
// function's shape, or travel unchanged to a function of the built-in
// signature.
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/ExtensionPackages.h"
#include "Files/Extension/NativeFunctions.h"
#include "Files/Extension/RunnerInterface.h"
#include "Files/Option/Options.h"

namespace {

// The mangled name of ZZExtensionInitialise(const ZZRunnerInterface*, unsigned long).
constexpr const char* INITIALISE_SYMBOL = "_Z21ZZExtensionInitialisePK17ZZRunnerInterfacem";
constexpr const char* SCRIPT_FILE_EXTENSION = "qxn";
// Ids the editor hands out are dense from 0; one beyond this cannot come
// from a sound file and would only make the per-id tables enormous.
constexpr int32_t MAX_EXTENSION_ID = 1 << 20;

using BuiltinShapedEntry = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);
using InitialiseEntry = void (*)(const ZZRunnerInterface*, unsigned long);

std::vector<int32_t> s_nativeIndexById;
std::vector<int32_t> s_callKindById;
// The entry of each native index above, so that a script's call reaches its
// function without a second lookup (entries never move or go away).
std::vector<const DLL_RFunction*> s_functionById;

const ZZRunnerInterface* s_installedInterface = nullptr;
ZZRunnerInterface s_handedInterface;

bool IsScriptFile(const char* fileName) {
    const char* dot = fileName != nullptr ? std::strrchr(fileName, '.') : nullptr;
    return dot == nullptr || std::strncmp(dot + 1, SCRIPT_FILE_EXTENSION, 3) == 0;
}

bool IdInTables(int32_t id) { return id >= 0 && static_cast<size_t>(id) < s_nativeIndexById.size(); }

int32_t HighestId() {
    int32_t highest = 0;
    for (int32_t p = 0; p < ExtensionPackages_Count(); ++p) {
        const CExtensionPackage* package = ExtensionPackages_Get(p);
        if (package == nullptr || package->IsEngineOwn()) continue;
        for (const CExtensionFile* file : package->files)
            for (const CExtensionFunction* function : file->functions)
                if (function->id > highest && function->id <= MAX_EXTENSION_ID) highest = function->id;
    }
    return highest;
}

void LoadFile(CExtensionPackage* package, CExtensionFile* file) {
    if (file->fileName == nullptr || IsScriptFile(file->fileName)) return;
    char mapped[NATIVE_PATH_SIZE];
    void* handle = Extension_LoadLibrary(file->fileName, mapped, sizeof mapped);
    for (CExtensionFunction* function : file->functions) {
        function->package = package;
        int32_t flags[NATIVE_TYPE_FLAGS];
        for (int32_t i = 0; i < NATIVE_TYPE_FLAGS; ++i) flags[i] = function->ArgType(i) == EXTENSION_TYPE_STRING ? 1 : 0;
        const int32_t kind = function->callingKind == EXTENSION_CALLING_KIND_ZERO ? 0 : 1;
        int32_t index = -1;
        if (function->externalName != nullptr)
            index = Extension_RegisterDLLFunction(handle, mapped, function->externalName, kind, function->argCount,
                                                  flags, function->returnType == EXTENSION_TYPE_STRING);
        // A negative id or one past the limit names no slot of the tables.
        if (IdInTables(function->id)) {
            s_nativeIndexById[function->id] = index;
            s_callKindById[function->id] = 0;
            s_functionById[function->id] = Extension_GetDLLFunction(index);
        }
    }
    const int32_t initialise = Extension_RegisterDLLFunction(handle, mapped, INITIALISE_SYMBOL, 0, 0, nullptr, false);
    if (DLL_RFunction* entry = Extension_GetDLLFunction(initialise))
        reinterpret_cast<InitialiseEntry>(entry->entry)(Extension_PrepareRunnerInterface(), sizeof(ZZRunnerInterface));
}

}  // namespace

int32_t g_ExtensionSpareWord = 0;

void Extension_InstallRunnerInterface(const ZZRunnerInterface* table) { s_installedInterface = table; }

ZZRunnerInterface* Extension_PrepareRunnerInterface() {
    if (s_installedInterface != nullptr) s_handedInterface = *s_installedInterface;
    else s_handedInterface = ZZRunnerInterface{};
    return &s_handedInterface;
}

void Extension_LoadNativeLibraries() {
    const int32_t highest = HighestId();
    s_nativeIndexById.assign(static_cast<size_t>(highest) + 1, -1);
    s_callKindById.assign(static_cast<size_t>(highest) + 1, -1);
    s_functionById.assign(static_cast<size_t>(highest) + 1, nullptr);
    for (int32_t p = 0; p < ExtensionPackages_Count(); ++p) {
        CExtensionPackage* package = ExtensionPackages_Get(p);
        if (package == nullptr || package->IsEngineOwn()) continue;
        for (CExtensionFile* file : package->files) LoadFile(package, file);
    }
}

bool Extension_IdIsNative(int32_t id) { return IdInTables(id) && s_callKindById[id] == 0; }

int32_t Extension_NativeIndexOfId(int32_t id) { return Extension_IdIsNative(id) ? s_nativeIndexById[id] : -1; }

void Extension_ForgetGameTables() {
    ExtensionPackages_Reset(0);
    s_nativeIndexById.clear();
    s_callKindById.clear();
    s_functionById.clear();
}

void Extension_ResetNativeTables() {
    Extension_ForgetGameTables();
    Extension_ForgetDLLFunctions();
}

namespace {

// The call itself, once the function is known (null: nothing to call).
[[gnu::always_inline]] inline void CallEntry(const DLL_RFunction* function, CInstance* self, CInstance* other,
                                             int32_t argc, RValue* args, RValue* result) {
    RValue_Free(result);
    RValue_InitReal(result, 0.0);
    if (function == nullptr || function->handle == nullptr) return;
    if (function->callKind == NATIVE_KIND_BUILTIN) {
        reinterpret_cast<BuiltinShapedEntry>(function->entry)(*result, self, other, argc, args);
        return;
    }
    if (argc != function->argCount || function->caller == nullptr || g_ExtensionCallsDisabled) return;
    function->caller(function->entry, args, result);
}

}  // namespace

bool Extension_CallFunction(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args, RValue* result) {
    if (!Extension_IdIsNative(id)) return false;
    CallEntry(s_functionById[id], self, other, argc, args, result);
    return true;
}

void Extension_CallDLLFunction(CInstance* self, CInstance* other, int32_t index, int32_t argc, RValue* args,
                               RValue* result) {
    CallEntry(Extension_GetDLLFunction(index), self, other, argc, args, result);
}
