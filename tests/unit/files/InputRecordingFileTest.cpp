// Input recordings as files: what a save writes (a zlib stream of the header
// and one fixed-size frame per poll), the refusals and their console
// messages, and loading damaged or foreign files, which must end in a
// message or a short replay, never a crash or a runaway inflation.
#include "FilesTestEnv.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputRecorder.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_Random.h"
#include "tests/support/CaptureConsole.h"
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

int32_t WordAt(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string Word(int32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

// zlib itself, not the runner's inflater.
std::string Inflate(const std::string& compressed) {
    std::string out(1 << 20, '\0');
    uLongf length = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK)
        return "<not a zlib stream>";
    out.resize(length);
    return out;
}

std::string Deflate(const std::string& bytes) {
    std::string out(compressBound(bytes.size()), '\0');
    uLongf length = out.size();
    compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    out.resize(length);
    return out;
}

// A stream header as the format lays it out: 22 values, then the name.
std::string Header(int32_t version, int32_t frames, int32_t flags) {
    std::string s = Word(version) + Word(77) + Word(5);
    for (int i = 0; i < 16; ++i) s += Word(1000 + i);
    return s + Word(0) + Word(frames) + Word(flags) + std::string("\x04\0", 2);
}

constexpr size_t HEADER_SIZE = 22 * 4 + 2;
constexpr size_t MOUSE_FRAME = 84;
constexpr size_t KEYBOARD_FRAME = 3092;

class InputRecordingTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        Buffer_InitMutexes();
        std::memset(&g_InputState, 0, sizeof g_InputState);
        m_capture.emplace(&log);
    }
    void TearDown() override {
        IO_RecorderReset();
        Http_Shutdown();
        DS_FreeAll();
        m_capture.reset();
        FilesTest::TearDown();
    }
    std::string SavedFile(const std::string& name) { return ReadRootFile("home/.config/TestGame/" + name); }
    void WriteSaved(const std::string& name, const std::string& bytes) {
        WriteRootFile("home/.config/TestGame/" + name, bytes);
    }
    // Plays until the replay stops (at most `limit` polls); the polls played.
    int PlayToEnd(int limit = 100) {
        int polls = 0;
        while (IO_PlayingBack() && polls < limit) {
            IO_PlaybackFrame();
            ++polls;
        }
        return polls;
    }

    std::string log;

private:
    std::optional<RunnerConsoleCapture> m_capture;
};

TEST_F(InputRecordingTest, ASavedRecordingIsTheHeaderAndOneFramePerPoll) {
    struct Case {
        int32_t flags;
        size_t frameSize;
    } cases[] = {
        {0, 0},
        {RECORD_SYSTEM_MOUSE, MOUSE_FRAME},
        {RECORD_SYSTEM_MOUSE | RECORD_ALL_DEVICES, 10 * MOUSE_FRAME},
        {RECORD_KEYBOARD, KEYBOARD_FRAME},
        {RECORD_SYSTEM_MOUSE | RECORD_KEYBOARD, MOUSE_FRAME + KEYBOARD_FRAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Random_SetSeed(99);
        RandomState random;
        Random_SaveState(&random);
        IO_RecordStart(c.flags);
        EXPECT_TRUE(IO_Recording());
        for (int i = 0; i < 3; ++i) IO_RecordFrame();
        IO_RecordSave("take.rec");
        EXPECT_FALSE(IO_Recording());
        const std::string stream = Inflate(SavedFile("take.rec"));
        ASSERT_EQ(stream.size(), HEADER_SIZE + 3 * c.frameSize);
        EXPECT_EQ(WordAt(stream, 0), 20817);
        EXPECT_EQ(static_cast<uint32_t>(WordAt(stream, 4)), random.seed);
        EXPECT_EQ(static_cast<uint32_t>(WordAt(stream, 8)), random.index);
        EXPECT_EQ(static_cast<uint32_t>(WordAt(stream, 12)), random.state[0]);
        EXPECT_EQ(static_cast<uint32_t>(WordAt(stream, 72)), random.state[15]);
        EXPECT_EQ(WordAt(stream, 76), 0) << "reserved";
        EXPECT_EQ(WordAt(stream, 80), 3) << "frame count";
        EXPECT_EQ(WordAt(stream, 84), c.flags);
        EXPECT_EQ(stream.substr(88, 2), std::string("\x04\0", 2)) << "a nameless recorder";
    }
}

TEST_F(InputRecordingTest, ReplayedFramesOverwriteTheInputAndTheRandomState) {
    g_InputState.rawMouseX[0] = 12;
    g_InputState.rawMouseY[0] = 34;
    g_InputState.devices[0].pressed[1] = 1;
    g_InputState.keyDown[65] = 1;
    g_InputState.lastKey = 65;
    Random_SetSeed(5);
    IO_RecordStart(RECORD_SYSTEM_MOUSE | RECORD_KEYBOARD);
    const uint32_t first = Random_Next();
    IO_RecordFrame();
    IO_RecordSave("take.rec");

    std::memset(&g_InputState, 0, sizeof g_InputState);
    g_InputState.keyDown[66] = 1;
    Random_SetSeed(6);
    IO_PlaybackLoad("take.rec");
    EXPECT_NE(log.find("Found input playback of 1 frames \n"), std::string::npos) << log;
    EXPECT_EQ(Random_Next(), first) << "the generator is back where the recording started";
    IO_PlaybackStart();
    IO_PlaybackFrame();
    EXPECT_EQ(g_InputState.rawMouseX[0], 12);
    EXPECT_EQ(g_InputState.rawMouseY[0], 34);
    EXPECT_EQ(g_InputState.devices[0].pressed[1], 1);
    EXPECT_EQ(g_InputState.keyDown[65], 1);
    EXPECT_EQ(g_InputState.keyDown[66], 0) << "the replayed keyboard replaces the live one";
    EXPECT_EQ(g_InputState.lastKey, 65);
    EXPECT_TRUE(IO_PlayingBack());
    IO_PlaybackFrame();
    EXPECT_FALSE(IO_PlayingBack()) << "the poll after the last frame ends the replay";
    EXPECT_NE(log.find("Ending playback as we have reached the end of the buffer " +
                       std::to_string(HEADER_SIZE + MOUSE_FRAME + KEYBOARD_FRAME) + "\n"),
              std::string::npos)
        << log;
}

TEST_F(InputRecordingTest, RefusalsAreConsoleMessages) {
    struct Case {
        const char* what;
        void (*act)();
        const char* message;
    } cases[] = {
        {"saving without a recording", [] { IO_RecordSave("a.rec"); }, "Unable to find RecordBuffer, can't save recording\n"},
        {"recording twice", [] { IO_RecordStart(4); IO_RecordStart(4); }, "Input already recording, can't record\n"},
        {"saving twice", [] { IO_RecordStart(4); IO_RecordSave("a.rec"); IO_RecordSave("a.rec"); },
         "Unable to find RecordBuffer, can't save recording\n"},
        {"playing while recording", [] { IO_RecordStart(4); IO_PlaybackStart(); },
         "Input already recording, can't playback\n"},
        {"a missing file", [] { IO_PlaybackLoad("missing.rec"); }, "Unable to load file unable to playback input missing.rec\n"},
        {"playing without a play buffer", [] { IO_PlaybackStart(); IO_PlaybackFrame(); },
         "Unable to find PlayBuffer, can't playback frame\n"},
        {"playing twice", [] { IO_PlaybackStart(); IO_PlaybackStart(); }, "Input already playing back\n"},
        {"recording while playing", [] { IO_PlaybackStart(); IO_RecordStart(4); }, "Input already playing back, can't record\n"},
    };
    for (const Case& c : cases) {
        IO_RecorderReset();
        log.clear();
        c.act();
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    }
}

// A save that cannot be written (a name leading out of the save area) is
// reported, and the recording stays to be saved under another name.
TEST_F(InputRecordingTest, ARecordingThatCannotBeWrittenIsReportedAndKept) {
    IO_RecordStart(RECORD_SYSTEM_MOUSE);
    IO_RecordFrame();
    IO_RecordSave("../../outside.rec");
    EXPECT_NE(log.find("Unable to save input recording ../../outside.rec\n"), std::string::npos) << log;
    IO_RecordSave("kept.rec");
    const std::string stream = Inflate(SavedFile("kept.rec"));
    ASSERT_EQ(stream.size(), HEADER_SIZE + MOUSE_FRAME);
    EXPECT_EQ(WordAt(stream, 80), 1) << "frame count";
}

TEST_F(InputRecordingTest, DamagedFilesEndInAMessageOrAShortReplay) {
    Random_SetSeed(31);
    RandomState before;
    Random_SaveState(&before);
    WriteSaved("other.rec", Deflate(Header(20818, 1, 1) + std::string(MOUSE_FRAME, '\0')));
    IO_PlaybackLoad("other.rec");
    EXPECT_NE(log.find("Version mismatch in input playback 20818 to 20817 \n"), std::string::npos) << log;
    RandomState after;
    Random_SaveState(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the random state is untouched";

    WriteSaved("plain.rec", Header(20817, 1, 1));  // not compressed
    log.clear();
    IO_PlaybackLoad("plain.rec");
    EXPECT_NE(log.find("Unable to load file unable to playback input plain.rec\n"), std::string::npos) << log;

    // Only the header: the first played poll already stands at the end and
    // posts the stop event.
    WriteSaved("empty.rec", Deflate(Header(20817, 0, 0)));
    IO_PlaybackLoad("empty.rec");
    IO_PlaybackStart();
    EXPECT_EQ(PlayToEnd(), 1);

    // A frame cut short replays what is there and the replay ends.
    const std::string full = Header(20817, 2, RECORD_KEYBOARD) + std::string(2 * KEYBOARD_FRAME, '\x01');
    WriteSaved("cut.rec", Deflate(full.substr(0, HEADER_SIZE + KEYBOARD_FRAME + 100)));
    IO_PlaybackLoad("cut.rec");
    IO_PlaybackStart();
    EXPECT_EQ(PlayToEnd(), 3);

    // A stream claiming to inflate far past the limit is refused.
    const std::string bomb = Deflate(Header(20817, 0, 0) + std::string(3 << 20, '\0'));
    size_t size = 0;
    EXPECT_EQ(IO_InflateRecording(reinterpret_cast<const uint8_t*>(bomb.data()), bomb.size(), 1 << 20, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
