// The frame file of -record and -playback. Records are written and read
// field by field in a fixed little-endian layout, so a file made on one
// build replays on another whatever the in-memory record looks like.
#include "Files/IO/InputFrameFile.h"
#include "Files/Base/Console.h"
#include "Files/IO/IO.h"
#include "QuoxelCommandLine.h"
#include <cstdio>
#include <cstring>

namespace {

FILE* s_file = nullptr;
bool s_playing = false;
bool s_recording = false;
bool s_ended = false;

class RecordWriter {
public:
    explicit RecordWriter(uint8_t* out) : m_out(out) {}
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) m_out[m_at++] = static_cast<uint8_t>(v >> (8 * i));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(const uint8_t* v, size_t n) {
        std::memcpy(m_out + m_at, v, n);
        m_at += n;
    }
    size_t Size() const { return m_at; }

private:
    uint8_t* m_out;
    size_t m_at = 0;
};

class RecordReader {
public:
    explicit RecordReader(const uint8_t* in) : m_in(in) {}
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_in[m_at++]) << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Flags are kept as 0 or 1 whatever byte a damaged file holds.
    void Flags(uint8_t* v, size_t n) {
        for (size_t i = 0; i < n; ++i) v[i] = m_in[m_at++] != 0 ? 1 : 0;
    }
    void Skip(size_t n) { m_at += n; }

private:
    const uint8_t* m_in;
    size_t m_at = 0;
};

}  // namespace

void InputFrame_Encode(const InputState& in, uint8_t* record) {
    RecordWriter w(record);
    w.I32(in.lastChar);
    for (int32_t c : in.typedText) w.I32(c);
    w.I32(in.lastKey);
    w.I32(in.currentKey);
    w.Bytes(in.keyDown, sizeof in.keyDown);
    w.Bytes(in.keyReleased, sizeof in.keyReleased);
    w.Bytes(in.keyPressed, sizeof in.keyPressed);
    for (const InputDeviceButtons& d : in.devices) w.I32(d.lastButton);
    for (const InputDeviceButtons& d : in.devices) w.I32(d.currentButton);
    for (const InputDeviceButtons& d : in.devices) w.Bytes(d.down, INPUT_BUTTON_COUNT);
    for (const InputDeviceButtons& d : in.devices) w.Bytes(d.released, INPUT_BUTTON_COUNT);
    for (const InputDeviceButtons& d : in.devices) w.Bytes(d.pressed, INPUT_BUTTON_COUNT);
    w.Bytes(in.wheelUp, sizeof in.wheelUp);
    w.Bytes(in.wheelDown, sizeof in.wheelDown);
    w.U32(0);  // reserved
    w.U32(0);
    w.I32(in.windowMouseX);
    w.I32(in.windowMouseY);
}

void InputFrame_Decode(const uint8_t* record, InputState& in) {
    RecordReader r(record);
    in.lastChar = r.I32();
    for (int32_t& c : in.typedText) c = r.I32();
    in.typedText[INPUT_TEXT_LENGTH - 1] = 0;  // a damaged file may leave it open
    in.lastKey = r.I32();
    in.currentKey = r.I32();
    r.Flags(in.keyDown, sizeof in.keyDown);
    r.Flags(in.keyReleased, sizeof in.keyReleased);
    r.Flags(in.keyPressed, sizeof in.keyPressed);
    for (InputDeviceButtons& d : in.devices) d.lastButton = r.I32();
    for (InputDeviceButtons& d : in.devices) d.currentButton = r.I32();
    for (InputDeviceButtons& d : in.devices) r.Flags(d.down, INPUT_BUTTON_COUNT);
    for (InputDeviceButtons& d : in.devices) r.Flags(d.released, INPUT_BUTTON_COUNT);
    for (InputDeviceButtons& d : in.devices) r.Flags(d.pressed, INPUT_BUTTON_COUNT);
    r.Flags(in.wheelUp, sizeof in.wheelUp);
    r.Flags(in.wheelDown, sizeof in.wheelDown);
    r.Skip(8);
    in.windowMouseX = r.I32();
    in.windowMouseY = r.I32();
    // Device 0 mirrors the system mouse, so the replayed frame also moves
    // what mouse_x and device_mouse_x read.
    in.rawMouseX[0] = in.windowMouseX;
    in.rawMouseY[0] = in.windowMouseY;
}

void IO_FrameFileOpen() {
    IO_FrameFileClose();
    const char* path = g_InputFileName;
    if (path == nullptr || path[0] == 0) return;
    if (g_InputPlayback) {
        g_InputRecording = false;
        s_file = std::fopen(path, "rb");
        // A file that cannot be read leaves the game on live input rather
        // than with no input at all.
        if (s_file == nullptr) {
            g_RunnerConsole->Output("Unable to open input playback file %s, using live input\n", path);
            return;
        }
        s_playing = true;
    } else if (g_InputRecording) {
        s_file = std::fopen(path, "w+b");
        if (s_file == nullptr) {
            g_RunnerConsole->Output("Unable to open input record file %s\n", path);
            return;
        }
        s_recording = true;
    }
    if (s_file != nullptr) std::setvbuf(s_file, nullptr, _IONBF, 0);
}

void IO_FrameFileClose() {
    if (s_file != nullptr) std::fclose(s_file);
    s_file = nullptr;
    s_playing = s_recording = s_ended = false;
}

bool IO_FrameFilePlaying() { return s_playing; }
bool IO_FrameFileRecording() { return s_recording; }

bool IO_ReadFrameRecord() {
    if (s_file == nullptr || s_ended) return false;
    uint8_t record[INPUT_FRAME_RECORD_SIZE];
    if (std::fread(record, 1, sizeof record, s_file) != sizeof record) {
        s_ended = true;
        return false;
    }
    InputFrame_Decode(record, g_InputState);
    return true;
}

void IO_WriteFrameRecord() {
    if (s_file == nullptr || !s_recording) return;
    uint8_t record[INPUT_FRAME_RECORD_SIZE];
    InputFrame_Encode(g_InputState, record);
    // A record that cannot be written (the disk full, the file gone) would
    // leave a recording that plays back out of step from there on; say so
    // once and stop, rather than keep a file that looks whole.
    if (std::fwrite(record, 1, sizeof record, s_file) != sizeof record || std::fflush(s_file) != 0) {
        g_RunnerConsole->Output("Unable to write input record file %s, recording stopped\n", g_InputFileName);
        IO_FrameFileClose();
    }
}
