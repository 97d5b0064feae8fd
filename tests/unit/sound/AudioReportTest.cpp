// Every engine result becomes at most one console line.
#include <gtest/gtest.h>

#include <string>

#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/ZZALResult.h"
#include "tests/support/CaptureConsole.h"

namespace {

// Codes 0 and 8 print nothing, 1, 3 and 7 print the engine's text after "Warning: ", and the
// unknown 9 and 0xFFFFFFFF get a fixed line.
TEST(AudioReport, EachResultCodeGivesItsLine) {
    struct Case {
        uint32_t code;
        const char* printed;
    };
    const Case cases[] = {
        {0, ""},
        {8, ""},
        {1, "Warning: sound 7 is broken\n"},
        {3, "Warning: sound 7 is broken\n"},
        {7, "Warning: sound 7 is broken\n"},
        {9, "[zzal] Unknown error - please report this as a bug!\n"},
        {0xFFFFFFFFu, "[zzal] Unknown error - please report this as a bug!\n"},
    };
    for (const Case& c : cases) {
        std::string printed;
        RunnerConsoleCapture console(&printed);
        // The same text is set in every row, so the code passed in decides the line: 0 and 8 stay
        // silent although a text is waiting.
        ZZAL_SetError(ZZAL_FAILED, "sound %d is broken\n", 7);
        EXPECT_EQ(Audio_ReportResult(c.code), c.code);
        EXPECT_EQ(printed, c.printed) << "code " << c.code;
    }
}

// A message holding a format sequence reaches the console as it is.
TEST(AudioReport, TheEngineTextIsNeverUsedAsAFormat) {
    std::string printed;
    RunnerConsoleCapture console(&printed);
    // Passed through "%s", so the stored text keeps its own %d and %s.
    ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "%s", "no sound named snd_%d%s\n");
    Audio_ReportResult(ZZAL_NO_SUCH_OBJECT);
    EXPECT_EQ(printed, "Warning: no sound named snd_%d%s\n");
}

}  // namespace
