// The runner's globals for the tests of the audio layer's script side: the
// main-thread mark, the collector's tables and the built-in variables.
#include "tests/support/RunnerTestEnv.h"

namespace audio_runner_environment {
const auto* const g_environment = AddRunnerTestEnvironment();
}  // namespace audio_runner_environment
