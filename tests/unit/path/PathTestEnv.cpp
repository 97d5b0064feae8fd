// The runner's process set-up for the path tests (instances need the
// built-in variables; built-ins report through the runtime).
#include "tests/support/RunnerTestEnv.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

}  // namespace
