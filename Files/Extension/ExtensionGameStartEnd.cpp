// Each extension file's initialisation function at game start and its
// finalisation function at game end: a script of that name when the game
// has one, else the package's native function of that name. Each runs as a
// fresh instance of the internal object that stands in no list.
#include <cstring>

#include "Files/Code/GCCollector.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/ExtensionPackages.h"
#include "Files/Extension/NativeFunctions.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Script/Script_Main.h"

namespace {

const CExtensionFunction* FindInPackage(const CExtensionPackage& package, const char* name) {
    for (const CExtensionFile* file : package.files)
        for (const CExtensionFunction* function : file->functions)
            if (function->name != nullptr && std::strcmp(function->name, name) == 0) return function;
    return nullptr;
}

// Runs one named function as a hidden instance; false when there is none.
bool RunNamed(const CExtensionPackage& package, const char* name) {
    CInstance* instance = Instance_Create(0, Object_Count(), false, 0, 0);
    if (instance != nullptr) GCRootContainer_Add(instance);
    RValue result;
    RValue_InitUndefined(&result);
    bool found = true;
    const int32_t script = Script_FindIdByName(name);
    if (script >= 0) {
        Script_Run(script, instance, instance, 0, &result, nullptr);
    } else if (const CExtensionFunction* function = FindInPackage(package, name)) {
        // Called only when it is a library function taking no arguments.
        const int32_t index = Extension_NativeIndexOfId(function->id);
        if (index >= 0) Extension_CallDLLFunction(instance, instance, index, 0, nullptr, &result);
    } else {
        found = false;
    }
    RValue_Free(&result);
    if (instance != nullptr) {
        GCRootContainer_Remove(instance);
        if (!GC_IsEnabled()) delete instance;
    }
    return found;
}

bool RunAll(bool initialisation) {
    for (int32_t p = 0; p < ExtensionPackages_Count(); ++p) {
        const CExtensionPackage* package = ExtensionPackages_Get(p);
        if (package == nullptr) continue;
        for (const CExtensionFile* file : package->files) {
            const char* name = initialisation ? file->initFunction : file->finalFunction;
            if (name == nullptr || *name == '\0' || RunNamed(*package, name)) continue;
            if (initialisation) RuntimeError_Report("Could not locate initialization function %s", name);
            else RuntimeError_Report("Could not locate finalization function %s", name);
            return false;
        }
    }
    return true;
}

}  // namespace

bool Extension_CallInitFunctions() { return RunAll(true); }

bool Extension_CallFinalFunctions() { return RunAll(false); }
