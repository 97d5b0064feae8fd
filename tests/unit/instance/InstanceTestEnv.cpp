/*
 * Gives event handlers a built-in that appends a line to a shared log, which each load empties
 * first so a test reads only its own game's lines.
 */
#include "InstanceTestEnv.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "tests/support/RunnerTestEnv.h"

std::vector<std::string> g_TestLog;

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

void F_TestLog(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    // Where self is not an instance the line says self=-1, since i_id is read only after the kind
    // check.
    std::string line = std::string(Object_GetName(Current_Event_Object)) + " " + std::to_string(Current_Event_Type) +
                       " " + std::to_string(Current_Event_Number) + " self=" +
                       std::to_string(IsInstanceObject(ObjectOf(self)) ? self->i_id : -1);
    if (argc > 0) line += " " + std::string(Arg_GetString(args, 0));
    g_TestLog.push_back(line);
}

} // namespace

int32_t ObjectIndex(const char* name) { return Object_FindByName(name); }

InstanceTest::InstanceTest() : LoadedGameTest({.objects = true, .showErrors = true}) {
    builtins.emplace_back("test_log", F_TestLog);
}

bool InstanceTest::Load(const std::vector<uint8_t>& file) {
    // Cleared ahead of the base load, so lines logged during loading would be kept.
    g_TestLog.clear();
    return LoadedGameTest::Load(file);
}
