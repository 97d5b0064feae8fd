#include "tools/builtintable/Registration.h"

#include <algorithm>
#include <set>

#include "Files/Code/Builtin.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MainThread.h"
#include "Quoxel.h"

namespace builtintable {

Registration CollectRegistration() {
    MarkMainThread();
    // The runner's order: the built-in variables and the camera's functions
    // at early start-up, every other group when the game file's header is read.
    Variable_BuiltIn_Init();
    Camera_RegisterBuiltins();
    RegisterQXNBuiltins();

    Registration result;
    std::set<std::string> seen;
    for (int32_t id = 0; id < Builtin_Count(); ++id) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t count = 0;
        Builtin_GetEntry(id, &name, &routine, &count);
        if (name == nullptr || !seen.insert(name).second) continue;
        result.functions.push_back(Function{name, count});
    }
    for (int32_t index = 0; index < g_BuiltinVariableCount; ++index) {
        const BuiltinVariableEntry& entry = g_BuiltinVariables[index];
        result.variables.push_back(Variable{entry.name, index < g_BuiltinInstanceVariableCount, entry.canSet});
    }
    Builtin_FreeTable();
    Variable_BuiltIn_Free();

    std::sort(result.functions.begin(), result.functions.end(),
              [](const Function& a, const Function& b) { return a.name < b.name; });
    std::sort(result.variables.begin(), result.variables.end(),
              [](const Variable& a, const Variable& b) { return a.name < b.name; });
    return result;
}

} // namespace builtintable
