// The process set-up of the sequence tests.
#include "tests/support/RunnerTestEnv.h"

namespace {
const auto* const g_environment = AddRunnerTestEnvironment();
}  // namespace
