// The runner's process set-up for the particle tests (built-ins report
// through the runtime).
#include "tests/support/RunnerTestEnv.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment();

}  // namespace
