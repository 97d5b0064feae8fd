// The camera tests also need the camera and view built-ins registered.
#include "tests/support/RunnerTestEnv.h"

namespace {

const auto* const g_environment = AddRunnerTestEnvironment({.cameraBuiltins = true});

}  // namespace
