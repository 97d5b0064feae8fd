/*
 * Calls the ZZAL_Input functions with null pointers, bad sizes, unknown handles and absent
 * devices, and checks the result code together with the message or log line it leaves. The first
 * test walks a table of calls and compares both the code and the last error text. The second
 * listens to the log, and the third checks that counts and bulk operations succeed when there is
 * nothing to work on. The expected values hold only where no capture device is listed and no input
 * has been started.
 */
#include "EngineLogRecorder.h"
#include "ZZAL/src/Audio_Input.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <functional>

namespace audio_input_errors_test {

// Calls on inputs that do not exist (this machine lists no capture device):
// each gives its code and its text, and reads nothing.
struct InputCall {
    const char* name;
    std::function<int32_t()> call;
    int32_t code;
    const char* text;
};

// These have static storage, so the table's captureless lambdas can use them.
uint8_t g_bytes[8];
int32_t g_out;
const char* g_name;

TEST(AudioInputErrors, CodesAndTexts) {
    // The cases also fix the order of the checks. Handle 0 is unknown throughout, yet a null
    // target gives 3 and a bad size gives 7, so both are tested before the handle. -2 is even, so
    // only the sign rule can refuse it, and a read of 0 bytes still needs a known handle.
    const InputCall cases[] = {
        {"read into null", [] { return ZZAL_InputRead(0, nullptr, 2); }, 3, "A given parameter was nullptr\n"},
        {"read of -2 bytes", [] { return ZZAL_InputRead(0, g_bytes, -2); }, 7,
         "Requested audio input data size cannot be less than 0\n"},
        {"read of 3 bytes", [] { return ZZAL_InputRead(0, g_bytes, 3); }, 7,
         "Requested audio input data size must be a multiple of 2\n"},
        {"read of an unknown handle", [] { return ZZAL_InputRead(0, g_bytes, 2); }, 5,
         "Handle did not map to an active audio input\n"},
        {"read of 0 bytes of an unknown handle", [] { return ZZAL_InputRead(4, g_bytes, 0); }, 5,
         "Handle did not map to an active audio input\n"},
        {"available into null", [] { return ZZAL_InputGetAvailableBytes(0, nullptr); }, 3,
         "A given parameter was nullptr\n"},
        {"available of an unknown handle", [] { return ZZAL_InputGetAvailableBytes(0, &g_out); }, 5,
         "Handle did not map to an active audio input\n"},
        {"start of a device not listed", [] { return ZZAL_InputStart(0, &g_out); }, 5,
         "Index does not map to an existing audio input device\n"},
        {"start of a negative index", [] { return ZZAL_InputStart(-1, &g_out); }, 5,
         "Index does not map to an existing audio input device\n"},
        {"start into null", [] { return ZZAL_InputStart(0, nullptr); }, 3, "A given parameter was nullptr\n"},
        {"info of a device not listed", [] { return ZZAL_InputGetInfo(0, &g_name); }, 5,
         "Index did not map to an existing audio input device\n"},
        {"stop of an unknown handle", [] { return ZZAL_InputStop(7); }, 1, "Failed to close audio input device\n"},
    };
    for (const InputCall& c : cases) {
        // Overwrites the stored text first. Neighbouring cases expect the same message, so a call
        // that set none could otherwise pass on the text of the case before it.
        ZZAL_SetError(0, "%s", "");
        EXPECT_EQ(c.call(), c.code) << c.name;
        EXPECT_STREQ(ZZAL_GetLastError(), c.text) << c.name;
    }
}

TEST(AudioInputErrors, StoppingAnInputThatIsNotCapturingSaysSo) {
    EngineLogRecorder log;
    EXPECT_EQ(ZZAL_InputStop(3), 1);
    EXPECT_EQ(log.LevelOf("Error: Audio input device '' is not currently capturing\n"), 2);
}

TEST(AudioInputErrors, NoDevicesNoInputs) {
    // No count can be -1, so the 0 after the first call shows that it was written.
    int32_t count = -1;
    EXPECT_EQ(ZZAL_InputGetCount(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ZZAL_InputGetKnownCount(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ZZAL_InputGetActiveCount(&count), 0);
    EXPECT_EQ(count, 0);
    // With nothing active the bulk calls succeed, unlike the stop of a single unknown handle,
    // which gives 1.
    EXPECT_EQ(ZZAL_InputStopAll(), 0);
    EXPECT_EQ(ZZAL_InputRestartAll(), 0);
    EXPECT_EQ(ZZAL_InputGetCount(nullptr), 3);
    EXPECT_EQ(ZZAL_InputGetKnownCount(nullptr), 3);
    EXPECT_EQ(ZZAL_InputGetActiveCount(nullptr), 3);
}

}  // namespace audio_input_errors_test
