// Every test of this area runs as on a machine without a sound server and
// without a sound device, whatever the machine has: the PulseAudio client
// is pointed at a socket that does not exist and the system OpenAL library
// at a configuration that opens nothing. The engine then always ends on its
// silent device, which still keeps time.
#include <cstdlib>

namespace no_sound_system {

const bool kSet = [] {
    setenv("PULSE_SERVER", "unix:/nonexistent/quoxel-test-no-server", 1);
    setenv("ALSOFT_CONF", QX_SOURCE_DIR "/tests/unit/audio/alsoft-no-device.conf", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    return true;
}();

}  // namespace no_sound_system
