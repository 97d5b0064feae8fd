/*
 * Adds the runner's test environment during static initialization, then runs scripts by name for
 * the tests.
 */
#include "VMTestEnv.h"

#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/support/RunnerTestEnv.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

} // namespace

RValue VMTest::Run(const char* script) {
    RValue result;
    // EXPECT_TRUE doesn't stop a failed run from returning, so the result starts as undefined.
    RValue_InitUndefined(&result);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    EXPECT_TRUE(Script_Run(Script_FindIdByName(script), global, global, 0, &result, nullptr)) << script;
    return result;
}
