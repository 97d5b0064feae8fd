// The frame file's record: a fixed little-endian layout, and damaged
// records read without leaving the tables in an unusable state.
#include "Files/IO/IO.h"
#include "Files/IO/InputFrameFile.h"
#include "QuoxelCommandLine.h"
#include "tests/support/CaptureConsole.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// Builds the value byte by byte, so the result does not depend on the byte order of the machine
// running the test. The top byte is made unsigned before its shift, because 0x80 or more moved up
// 24 bits does not fit a signed int. The bytes FC FF FF FF give -4.
int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

TEST(FrameRecord, FieldsSitAtTheirOffsets) {
    InputState in;
    std::memset(&in, 0, sizeof in);
    in.lastChar = 0x1F600;
    in.typedText[0] = 'h';
    in.lastKey = 39;
    in.currentKey = 37;
    in.keyDown[37] = 1;
    in.keyReleased[38] = 1;
    in.keyPressed[39] = 1;
    in.devices[0].lastButton = 2;
    in.devices[1].currentButton = 3;
    in.devices[0].down[4] = 1;
    in.devices[9].released[0] = 1;
    in.devices[2].pressed[1] = 1;
    in.wheelUp[0] = 1;
    in.wheelDown[9] = 1;
    in.windowMouseX = -4;
    in.windowMouseY = 300;
    // The 0xAA filling exposes bytes the encoder skips: the zeros expected at 8, 5130 and 5134 can
    // be read back only if it wrote them.
    std::vector<uint8_t> r(INPUT_FRAME_RECORD_SIZE, 0xAA);
    InputFrame_Encode(in, r.data());
    struct Field {
        size_t offset;
        int32_t value;
    };
    // Button numbers are grouped by field, not by device: ten lastButton words start at 4880, ten
    // currentButton words at 4920, so device 1 has its currentButton at 4920 + 4 = 4924.
    const Field words[] = {{0, 0x1F600}, {4, 'h'}, {8, 0}, {4104, 39}, {4108, 37}, {4880, 2}, {4924, 3},
                           {5130, 0},    {5134, 0}, {5138, -4}, {5142, 300}};
    for (const Field& f : words) EXPECT_EQ(ReadI32(&r[f.offset]), f.value) << "offset " << f.offset;
    // Flags take one byte, and device flags lie in rows of five buttons: device 9, button 0 is 9 *
    // 5 + 0 = 45 bytes into its table.
    const Field bytes[] = {{4112 + 37, 1}, {4368 + 38, 1}, {4624 + 39, 1}, {4960 + 4, 1},
                           {5010 + 45, 1}, {5060 + 11, 1}, {5110, 1},      {5120 + 9, 1}};
    for (const Field& f : bytes) EXPECT_EQ(r[f.offset], f.value) << "offset " << f.offset;
}

TEST(FrameRecord, DecodingADamagedRecordKeepsFlagsAndTextUsable) {
    std::vector<uint8_t> r(INPUT_FRAME_RECORD_SIZE, 0xFF);
    InputState in;
    std::memset(&in, 0, sizeof in);
    InputFrame_Decode(r.data(), in);
    EXPECT_EQ(in.keyDown[200], 1);  // any non-zero byte reads as set
    EXPECT_EQ(in.devices[9].pressed[4], 1);
    EXPECT_EQ(in.typedText[INPUT_TEXT_LENGTH - 1], 0);  // the text stays terminated
    // The key code comes through unchecked, so a lookup with such a code has to answer false
    // instead of indexing a table.
    EXPECT_EQ(in.currentKey, -1);
    EXPECT_EQ(in.rawMouseX[0], in.windowMouseX);  // device 0 follows the system mouse
    EXPECT_FALSE(IO_KeyDown(-1));
}

TEST(FrameRecord, RoundTripsEveryRecordedField) {
    InputState in;
    std::memset(&in, 0, sizeof in);
    for (int i = 0; i < 40; ++i) in.typedText[i] = 0x400 + i;
    in.keyDown[255] = in.keyPressed[8] = in.keyReleased[0] = 1;
    in.devices[5].down[2] = 1;
    in.devices[3].lastButton = 5;
    in.windowMouseX = 77;
    std::vector<uint8_t> r(INPUT_FRAME_RECORD_SIZE);
    InputFrame_Encode(in, r.data());
    InputState out;
    std::memset(&out, 0, sizeof out);
    InputFrame_Decode(r.data(), out);
    std::vector<uint8_t> again(INPUT_FRAME_RECORD_SIZE);
    // Comparing two encodings instead of two structs keeps padding out of the check; a field that
    // decoding drops shows up as zero bytes here.
    InputFrame_Encode(out, again.data());
    EXPECT_EQ(r, again);
}

// A recording whose records cannot be written is reported and stopped, not
// left looking whole: /dev/full refuses every write as a full disk does.
TEST(FrameRecord, ARecordThatCannotBeWrittenIsReportedAndStopsTheRecording) {
    char path[] = "/dev/full";
    char* const savedName = g_InputFileName;
    const bool savedRecording = g_InputRecording, savedPlayback = g_InputPlayback;
    g_InputFileName = path;
    g_InputRecording = true;
    g_InputPlayback = false;
    RunnerConsoleCapture console;
    IO_FrameFileOpen();
    ASSERT_TRUE(IO_FrameFileRecording());
    // Opening the device succeeds and the write fails, so the failure must surface inside this
    // call, not when the file is closed.
    IO_WriteFrameRecord();
    EXPECT_FALSE(IO_FrameFileRecording());
    EXPECT_EQ(console.Take(), "Unable to write input record file /dev/full, recording stopped\n");
    IO_WriteFrameRecord();  // nothing more is tried or printed
    EXPECT_EQ(console.Take(), "");
    IO_FrameFileClose();
    g_InputFileName = savedName;
    g_InputRecording = savedRecording;
    g_InputPlayback = savedPlayback;
}

}  // namespace
