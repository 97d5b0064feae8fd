// The runner's globals for loaded-game tests, and no sound system whatever
// the machine has: the PulseAudio client is pointed at a socket that does
// not exist and the system OpenAL library at a configuration that opens
// nothing, so the engine always ends on its silent device.
#include <cstdlib>

#include "tests/support/RunnerTestEnv.h"

namespace {

const bool kNoSoundSystem = [] {
    setenv("PULSE_SERVER", "unix:/nonexistent/quoxel-test-no-server", 1);
    setenv("ALSOFT_CONF", QX_SOURCE_DIR "/tests/unit/audio/alsoft-no-device.conf", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    return true;
}();

::testing::Environment* const kEnvironment = AddRunnerTestEnvironment();

}  // namespace
