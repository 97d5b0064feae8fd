// Buffer sounds, play queues, streams and recorders as scripts make them:
// the checks in their order with their messages, the buffers' in-use
// counts, and the kind-74 events of played and freed queues.
#include "SoundTestEngine.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/SharedString.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Sound/Audio_BufferSounds.h"
#include "Files/Sound/Sound.h"
#include "Files/Support/Support_DSTables.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace script_buffer_sounds_test {

// Format codes as the audio calls take them; the tables below use 2 and 9 as codes that are
// refused.
constexpr int32_t kU8 = 1, kS16 = 4;

// A fixed buffer holding 16-bit samples written as buffer_write writes them.
int32_t SampleBuffer(const std::vector<int16_t>& samples) {
    // Two bytes per sample at alignment 1 packs the samples without gaps, so {1, 2, 3, 4} is
    // exactly 8 bytes. The offsets and lengths in the tests count on that, as they are in bytes.
    // The buffer is fixed because growing ones are refused as sound sources.
    const int32_t index = Buffer_Create(static_cast<int32_t>(samples.size() * 2), BUFFER_FIXED, 1);
    for (int16_t sample : samples) {
        RValue value;
        RValue_InitReal(&value, sample);
        Buffer_WriteValue(index, BUFFER_S16, &value);
    }
    return index;
}

// The async events posted so far, as "kind key=value ...", in posting
// order; they are dropped (and their maps freed) afterwards.
std::vector<std::string> TakePostedEvents() {
    std::vector<std::string> events;
    for (HTTP_REQ_CONTEXT* request = Http_RequestListHead(); request; request = request->m_pNext) {
        int32_t map = -1;
        // The request's own callback builds the event: it returns the kind and puts the id of a
        // new map into map. The list is only walked here, not changed, so m_pNext stays valid
        // until the shutdown below.
        const int kind = request->m_pProcess(request, request->m_pUserData, &map);
        std::string line = std::to_string(kind);
        CDS_Map* entries = DS_GetMap(map);
        // When there is no map for the id, the loop is skipped and the line holds the kind alone.
        for (DsMapNode* node = entries ? entries->FindFirst() : nullptr; node; node = entries->FindNext(&node->key)) {
            line += " " + std::string(SharedString_Text(node->key.str)) + "=";
            line += RValue_Kind(&node->value) == KIND_STRING ? std::string(SharedString_Text(node->value.str))
                                                            : std::to_string(static_cast<int64_t>(node->value.real));
        }
        events.push_back(line);
        DS_MapDestroy(map);
    }
    // Emptying the list comes after the loop, which still reads the requests. Without it the next
    // call would report the same events again.
    Http_Shutdown();
    return events;
}

// Runs each test against a started sound engine with the console's output collected in printed.
// That string is declared before the capture that points to it, so it is destroyed after it.
class ScriptBufferSounds : public ::testing::Test {
protected:
    SoundTestEngine engine;
    std::string printed;
    std::optional<RunnerConsoleCapture> console;

    void SetUp() override {
        Buffer_InitMutexes();
        // Events and an error message left by an earlier test would otherwise be taken for this
        // one's.
        TakePostedEvents();
        ClearShownError();
        console.emplace(&printed);
    }
    void TearDown() override {
        // The capture ends first, so what the cleanup prints does not reach printed. The engine is
        // a member and is still there while the buffers are freed.
        console.reset();
        TakePostedEvents();
        Buffer_FreeAll();
    }
    // Queue events are processed after each engine frame, so a buffer that finishes in a frame is
    // reported in the same turn.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.Frame();
            Audio_ProcessQueueEvents();
        }
    }
};

TEST_F(ScriptBufferSounds, BufferSoundChecksInTheirOrder) {
    const int32_t grow = Buffer_Create(0, BUFFER_GROW, 1);
    // It has room for 16 bytes but nothing was written, and it counts as empty by what was
    // written, not by its size.
    const int32_t empty = Buffer_Create(16, BUFFER_FIXED, 1);
    const int32_t eight = SampleBuffer({1, 2, 3, 4});
    const std::string prefix = "audio_create_buffer_sound: ";
    struct Case {
        const char* what;
        int32_t buffer, format, rate, offset, length, channels;
        std::string error;  // empty: a sound is made
    } cases[] = {
        {"no buffer", 999, 9, 0, -1, 0, 9, "invalid buffer id: 999"},
        {"an empty growing buffer reports the type first", grow, kS16, 44100, 0, 8, 0,
         "unsupported buffer type (buffer_grow)"},
        {"empty", empty, kS16, 44100, 0, 8, 0, "buffer with index " + std::to_string(empty) + " is empty"},
        {"format before rate", eight, 2, 7999, 0, 8, 0, "unsupported format (use buffer_u8 or buffer_s16)"},
        {"rate 7999", eight, kS16, 7999, -1, 8, 9, "unsupported sample rate (use a value between 8kHz and 48kHz)"},
        {"rate 48001", eight, kS16, 48001, 0, 8, 0, "unsupported sample rate (use a value between 8kHz and 48kHz)"},
        {"negative offset", eight, kS16, 44100, -1, 8, 9, "offset cannot be a negative value"},
        {"too short", eight, kS16, 44100, 4, 8, 9, "not enough data in buffer to create sound with offset 4 length 8"},
        {"channels", eight, kS16, 44100, 0, 8, 3, "channels should be audio_mono, audio_stereo, or audio_3d"},
        {"length after the offset and size checks", eight, kS16, 44100, 0, 0, 0, "length must be greater than zero"},
        {"rate 8000", eight, kU8, 8000, 0, 8, 0, ""},
        {"rate 48000", eight, kS16, 48000, 4, 4, 1, ""},
    };
    int32_t made = 0;
    for (const Case& c : cases) {
        ClearShownError();
        const int32_t index = Audio_CreateBufferSound(c.buffer, c.format, c.rate, c.offset, c.length, c.channels);
        if (c.error.empty()) {
            EXPECT_GE(index, 100000) << c.what;
            EXPECT_EQ(LastErrorMessage(), "") << c.what;
            ++made;
        } else {
            EXPECT_EQ(index, -1) << c.what;
            EXPECT_EQ(LastErrorMessage(), prefix + c.error) << c.what;
        }
    }
    // Both sounds that were made hold the same buffer, so its count is 2. A refused call must
    // leave the count alone, or the buffer would stay marked as in use with no sound to release
    // it.
    EXPECT_EQ(Buffer_Get(eight)->m_InUse, made);
}

TEST_F(ScriptBufferSounds, FreeingABufferSoundReleasesItsBuffer) {
    const int32_t buffer = SampleBuffer({1, 2, 3, 4});
    const int32_t sound = Audio_CreateBufferSound(buffer, kS16, 44100, 0, 8, 0);
    ASSERT_EQ(Buffer_Get(buffer)->m_InUse, 1);
    EXPECT_TRUE(Audio_FreeBufferSound(sound));
    EXPECT_EQ(Buffer_Get(buffer)->m_InUse, 0);
    // The index is gone after the first free, so a second one returns false with a warning and
    // does not touch the buffer's count.
    EXPECT_FALSE(Audio_FreeBufferSound(sound));
    EXPECT_EQ(printed, "Warning: Index did not map to an existing buffer sound\n");
    // A count that is already 0 goes below it, with the console's line.
    const int32_t again = Audio_CreateBufferSound(buffer, kS16, 44100, 0, 8, 0);
    // Zeroing the count while the sound still holds the buffer makes the next release take it to
    // -1. The free succeeds all the same.
    Buffer_Get(buffer)->m_InUse = 0;
    printed.clear();
    EXPECT_TRUE(Audio_FreeBufferSound(again));
    EXPECT_EQ(Buffer_Get(buffer)->m_InUse, -1);
    EXPECT_EQ(printed, "Decrementing buffer ref count to less than zero\n");
}

// A 440 Hz sine written into a buffer plays as a buffer sound: the mono
// voice reaches each stereo channel 3.01 dB down.
TEST_F(ScriptBufferSounds, ASineFromABufferPlays) {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<int16_t> sine(24000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * kPi * 440 * static_cast<double>(i) / 48000)));
    const int32_t buffer = SampleBuffer(sine);
    // The two 48000s differ in meaning: the first is the rate in Hz, the second the length in
    // bytes, which is all 24000 samples or half a second.
    const int32_t sound = Audio_CreateBufferSound(buffer, kS16, 48000, 0, 48000, 0);
    ASSERT_GE(sound, 100000);
    ASSERT_GE(Play(PlainRequest(sound)), 0);
    engine.Frame();
    engine.Frame();  // the second block: past the voice's start
    const std::vector<float>& block = engine.LastBlock();
    const size_t frames = block.size() / 2;
    for (int channel = 0; channel < 2; ++channel) {
        // Least squares on a sine and a cosine of 440 Hz: the tone's
        // amplitude, and what of the block it leaves unexplained.
        double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0, xx = 0;
        for (size_t f = 0; f < frames; ++f) {
            // Time restarts at 0 for this block although the tone is already under way. Fitting a
            // sine and a cosine together absorbs that unknown phase. The output is taken to run at
            // 48000 Hz, like the source.
            const double t = 2 * kPi * 440 * static_cast<double>(f) / 48000;
            const double x = block[f * 2 + static_cast<size_t>(channel)];
            ss += std::sin(t) * std::sin(t);
            cc += std::cos(t) * std::cos(t);
            sc += std::sin(t) * std::cos(t);
            xs += x * std::sin(t);
            xc += x * std::cos(t);
            xx += x * x;
        }
        // Solves the two normal equations by Cramer's rule; a weighs the sine and b the cosine,
        // and hypot(a, b) is the amplitude whatever the phase.
        const double det = ss * cc - sc * sc;
        const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
        // The source peaks at 16384 of 32768, hence the 0.5. Equal-power panning leaves 0.3536 on
        // each side, and 20 log10(0.7071) is -3.01 dB.
        EXPECT_NEAR(20 * std::log10(std::hypot(a, b) / 0.5), -3.01, 0.01) << channel;
        const double residual = xx - (a * xs + b * xc);
        // The energy that the fitted tone does not explain must stay below a millionth of the
        // block's, that is 60 dB under it. Clicks, gaps or a wrong pitch would show up here even
        // with the level right.
        EXPECT_LT(residual / xx, 1e-6) << channel;
    }
}

TEST_F(ScriptBufferSounds, PlayQueueChecks) {
    struct Case {
        int32_t format, rate, channels;
        const char* error;
    } cases[] = {
        {kS16, 44100, 3, "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"},
        {9, 44100, 3, "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"},
        {9, 48001, 1, "audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)"},
        {9, 8000, 1, "audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)"},
    };
    for (const Case& c : cases) {
        ClearShownError();
        EXPECT_EQ(Audio_CreatePlayQueue(c.format, c.rate, c.channels, true), -1) << c.error;
        EXPECT_EQ(LastErrorMessage(), c.error);
    }
    const int32_t queue = Audio_CreatePlayQueue(kS16, 48000, 0, true);
    EXPECT_GE(queue, 200000);
    const int32_t grow = Buffer_Create(0, BUFFER_GROW, 1);
    const int32_t eight = SampleBuffer({1, 2, 3, 4});
    struct QueueCase {
        int32_t buffer, offset, length;
        const char* error;
    } queued[] = {
        {999, 0, 8, "audio_queue_sound: invalid buffer id: 999"},
        {grow, 0, 8, "audio_queue_sound: unsupported buffer type (buffer_grow)"},
        {eight, -2, 0, "audio_queue_sound: offset cannot be a negative value"},
        {eight, 2, 8, "audio_queue_sound: not enough data in buffer to queue sound with offset 2 and length 8"},
        {eight, 0, 0, "audio_queue_sound: length must be greater than zero"},
    };
    for (const QueueCase& c : queued) {
        ClearShownError();
        EXPECT_EQ(Audio_QueueSound(queue, c.buffer, c.offset, c.length), -1) << c.error;
        EXPECT_EQ(LastErrorMessage(), c.error);
    }
    // Refused calls take no hold on the buffer.
    EXPECT_EQ(Buffer_Get(eight)->m_InUse, 0);
}

TEST_F(ScriptBufferSounds, AQueueReportsEachPlayedBufferInOrder) {
    const int32_t queue = Audio_CreatePlayQueue(kS16, 48000, 0, true);
    std::vector<int32_t> buffers;
    for (int16_t value : {1000, 2000, 3000}) {
        // 800 samples are 1600 bytes and last a sixtieth of a second at 48000 Hz, so the three
        // buffers together make 50 ms.
        buffers.push_back(SampleBuffer(std::vector<int16_t>(800, value)));
        ASSERT_GE(Audio_QueueSound(queue, buffers.back(), 0, 1600), 0);
        // The buffer is held from the moment it is queued, before anything plays.
        EXPECT_EQ(Buffer_Get(buffers.back())->m_InUse, 1);
    }
    ASSERT_GE(Play(PlainRequest(queue)), 0);
    Frames(6);
    const std::string q = std::to_string(queue);
    // The last buffer is still queued when the voice runs dry and goes
    // inactive, which reports what it held as a shutdown.
    std::vector<std::string> expected;
    // For three buffers the flags come out as 0, 0, 1: the first two are reported as played, the
    // last as a shutdown.
    for (size_t i = 0; i < buffers.size(); ++i)
        expected.push_back("74 buffer_id=" + std::to_string(buffers[i]) + " queue_id=" + q +
                           " queue_shutdown=" + (i + 1 < buffers.size() ? "0" : "1"));
    std::vector<std::string> events = TakePostedEvents();
    for (std::string& event : events) {
        // The map's order is its hash order: compare sorted keys.
        std::vector<std::string> parts;
        size_t at = 0;
        // Cuts the line at its spaces. The remainder is added after the loop, so parts has at
        // least the kind, and sorting from the second element keeps that kind in front.
        while ((at = event.find(' ')) != std::string::npos) {
            parts.push_back(event.substr(0, at));
            event.erase(0, at + 1);
        }
        parts.push_back(event);
        std::sort(parts.begin() + 1, parts.end());
        event = parts[0];
        for (size_t i = 1; i < parts.size(); ++i) event += " " + parts[i];
    }
    EXPECT_EQ(events, expected);
    // Reporting a buffer also gives up the queue's hold on it, including the one reported as a
    // shutdown.
    for (int32_t buffer : buffers) EXPECT_EQ(Buffer_Get(buffer)->m_InUse, 0);
}

TEST_F(ScriptBufferSounds, FreeingAQueuePostsItsEventsAtOnce) {
    const int32_t queue = Audio_CreatePlayQueue(kS16, 48000, 0, true);
    std::vector<int32_t> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(SampleBuffer(std::vector<int16_t>(800, 100)));
        Audio_QueueSound(queue, buffers.back(), 0, 1600);
    }
    // A buffer deleted under the queue: the engine played from its own copy.
    Buffer_Free(buffers[1]);
    // The queue was never played, and neither a frame nor Audio_ProcessQueueEvents runs before the
    // events are read, so the free itself has to post them. All three buffers were still waiting,
    // hence queue_shutdown=1 on each.
    ASSERT_TRUE(Audio_FreePlayQueue(queue));
    const std::vector<std::string> events = TakePostedEvents();
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < events.size(); ++i) {
        // The deleted buffer is reported too, by its old index and in its place in the order.
        EXPECT_NE(events[i].find("buffer_id=" + std::to_string(buffers[i])), std::string::npos) << events[i];
        EXPECT_NE(events[i].find("queue_shutdown=1"), std::string::npos) << events[i];
    }
    EXPECT_EQ(Buffer_Get(buffers[0])->m_InUse, 0);
    EXPECT_FALSE(Audio_FreePlayQueue(queue));
}

// A game that ends while its play queue still holds buffers, and the next
// game (the runner's next pass) queueing a buffer of the same index: what
// the ended queue gave back at the shutdown is reported to no one, and the
// next game's buffer keeps its in-use count.
TEST_F(ScriptBufferSounds, AQueueLeftPlayingAtAGamesEndReportsNothingToTheNextGame) {
    const int32_t queue = Audio_CreatePlayQueue(kS16, 48000, 0, true);
    const int32_t buffer = SampleBuffer(std::vector<int16_t>(800, 1000));
    // The same buffer is queued three times, so three reports are outstanding when the engine
    // stops.
    for (int i = 0; i < 3; ++i) ASSERT_GE(Audio_QueueSound(queue, buffer, 0, 1600), 0);
    ASSERT_GE(Play(PlainRequest(queue)), 0);
    engine.Stop();
    Buffer_FreeAll();
    engine.Start();

    const int32_t next = SampleBuffer(std::vector<int16_t>(800, 500));
    // The test depends on this reuse: a report left from the ended queue would then name the new
    // game's buffer.
    ASSERT_EQ(next, buffer) << "the next game's first buffer takes the index again";
    const int32_t nextQueue = Audio_CreatePlayQueue(kS16, 48000, 0, true);
    ASSERT_GE(Audio_QueueSound(nextQueue, next, 0, 1600), 0);
    // A report that outlived the restart would surface here, as a posted event or as a release
    // that takes the new buffer's count from 1 to 0.
    Audio_ProcessQueueEvents();
    EXPECT_EQ(TakePostedEvents(), std::vector<std::string>{});
    EXPECT_EQ(Buffer_Get(next)->m_InUse, 1);
    EXPECT_EQ(printed, "");
}

TEST_F(ScriptBufferSounds, StreamNamesStayInsideTheirRoots) {
    const std::string longName(1100, 'a');
    // The names cover a direct step up, one folder down followed by two up, an absolute path, a
    // doubled slash, an overlong name and a plain name with no file behind it. All get the same
    // answer, so a script cannot tell a refused path from a missing file.
    for (const std::string& name : {std::string("../x.ogg"), std::string("music/../../x.ogg"), std::string("/etc/hostname"),
                                     std::string("a//b.ogg"), std::string(""), longName, std::string("missing.ogg")}) {
        ClearShownError();
        EXPECT_EQ(Audio_CreateStream(name.c_str()), -1) << name;
        // The report of the long name is cut at the error text's length.
        const std::string message = "audio_create_stream: could not find file '" + name + "'";
        EXPECT_EQ(LastErrorMessage(), message.substr(0, LastErrorMessage().size())) << name;
        // The fixed text up to and including the opening quote is 42 characters. As the comparison
        // above accepts any leading part of the message, even an empty one, this makes sure that
        // the report goes past that text.
        EXPECT_GT(LastErrorMessage().size(), 42u) << name;
    }
}

TEST_F(ScriptBufferSounds, RecordersWithoutADevice) {
    // These calls report a bad index as a console warning and a result of -1, so the test reads
    // the captured console text instead of the last error message.
    EXPECT_EQ(Audio_GetRecorderInfo(99), -1);
    EXPECT_EQ(printed, "Warning: Index did not map to an existing audio input device\n");
    printed.clear();
    EXPECT_EQ(Audio_StopRecording(5), -1);
    EXPECT_EQ(printed, "Warning: Failed to close audio input device\n");
    // No active input: nothing is read or posted.
    Audio_ProcessRecordedData();
    EXPECT_TRUE(TakePostedEvents().empty());
}

}  // namespace script_buffer_sounds_test
