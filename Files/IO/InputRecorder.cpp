// The input recorder's stream: a header (version, the random generator's
// seed, index and 16 state words, a reserved 0, the frame count, the flags
// and a name), then per frame the recorded devices' mice and, with the
// keyboard flag, the keyboard; every number a little-endian 4-byte value.
#include "Files/IO/InputRecorder.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/IO.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSTables.h"
#include "Files/Support/Support_Random.h"
#include "Platform/MemoryManager.h"
#include <climits>
#include <vector>
#include <zlib.h>

namespace {

// Only the starting size: one keyboard frame alone takes 3092 bytes, so the buffer has to be of
// the growing kind.
constexpr int32_t RECORD_BUFFER_SIZE = 1024;
constexpr int32_t SYSTEM_EVENT_KIND = 75;
// A nameless recorder writes this one-character name.
constexpr char NO_NAME[] = "\x04";
// The end test leaves this many bytes unread: less than any frame.
constexpr int32_t END_MARGIN = 16;
constexpr int DEVICE_FRAME_SIZE = 84;
constexpr int KEYBOARD_FRAME_SIZE = 3092;

// Buffers are held by table index, with -1 for none. One flags field serves both directions:
// IO_RecordStart and ReadHeader each set it, and the layout of each frame follows from it. The
// name is owned here and released through MemoryManager.
struct Recorder {
    char* name = nullptr;
    int32_t recordBuffer = -1;
    int32_t playBuffer = -1;
    int32_t framesRecorded = 0;
    int32_t frameCountPosition = 0;
    int32_t playLength = 0;
    int32_t flags = 0;
    bool playing = false;
    bool recording = false;
};

Recorder s_recorder;

// RECORD_ALL_DEVICES wins over RECORD_SYSTEM_MOUSE, so the answer is 10, 1 or 0. Encoder and
// decoder both loop to this count, which keeps their frames the same length.
int DeviceCount(int32_t flags) {
    if (flags & RECORD_ALL_DEVICES) return INPUT_DEVICE_COUNT;
    return (flags & RECORD_SYSTEM_MOUSE) ? 1 : 0;
}

// One frame's bytes, written and read in the same order.
class FrameBytes {
public:
    // Goes through unsigned bits so that negative values shift cleanly; the low byte comes first,
    // so 0x01020304 is stored as 04 03 02 01 on any host.
    void Put(int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<uint8_t>(bits >> shift));
    }
    void Put(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads 4-byte values from a buffer's position; the bytes past its end read
// as 0, so a cut recording replays as far as it goes.
class BufferValues {
public:
    explicit BufferValues(IBuffer* buffer) : m_buffer(buffer) {}
    int32_t Next() {
        uint8_t bytes[4] = {};
        m_buffer->ReadRaw(bytes, 1, 4);
        // The bytes are promoted to int before shifting, so the top one is cast to unsigned first:
        // 0x80 shifted by 24 would not fit a signed int.
        return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    }
    // Each flag takes a full 4-byte value in the stream; whatever nonzero value is found there,
    // the input tables receive only 0 or 1.
    uint8_t Flag() { return Next() != 0 ? 1 : 0; }

private:
    IBuffer* m_buffer;
};

void WriteValue(IBuffer* buffer, int32_t value) {
    FrameBytes bytes;
    bytes.Put(value);
    buffer->WriteBlock(BUFFER_U8, bytes.Bytes().data(), 4);
}

// Frames carry no tags or lengths, so this order must match DecodeFrame value for value. A device
// takes 4 + 5 * 3 + 2 = 21 values, 84 bytes; the keyboard takes 2 + 256 * 3 + 3 = 773 values, 3092
// bytes. All ten devices with the keyboard make 840 + 3092 = 3932 bytes a frame.
void EncodeFrame(FrameBytes& out, int32_t flags) {
    const InputState& in = g_InputState;
    for (int d = 0; d < DeviceCount(flags); ++d) {
        const InputDeviceButtons& device = in.devices[d];
        out.Put(in.rawMouseX[d]);
        out.Put(in.rawMouseY[d]);
        out.Put(device.lastButton);
        out.Put(device.currentButton);
        for (int b = 0; b < INPUT_BUTTON_COUNT; ++b) {
            out.Put(device.down[b]);
            out.Put(device.released[b]);
            out.Put(device.pressed[b]);
        }
        out.Put(in.wheelUp[d]);
        out.Put(in.wheelDown[d]);
    }
    if ((flags & RECORD_KEYBOARD) == 0) return;
    out.Put(in.lastKey);
    out.Put(in.currentKey);
    for (int k = 0; k < INPUT_KEY_COUNT; ++k) {
        out.Put(in.keyDown[k]);
        out.Put(in.keyReleased[k]);
        out.Put(in.keyPressed[k]);
    }
    out.Put(in.anyKeyPressed);
    out.Put(in.anyKeyReleased);
    out.Put(in.anyKeyHeld);
}

// Overwrites just what the flags cover. Typed text, the last character, wheel deltas and
// windowMouseX and windowMouseY are not in the stream and keep their present values.
void DecodeFrame(BufferValues& values, int32_t flags) {
    InputState& in = g_InputState;
    for (int d = 0; d < DeviceCount(flags); ++d) {
        InputDeviceButtons& device = in.devices[d];
        in.rawMouseX[d] = values.Next();
        in.rawMouseY[d] = values.Next();
        device.lastButton = values.Next();
        device.currentButton = values.Next();
        for (int b = 0; b < INPUT_BUTTON_COUNT; ++b) {
            device.down[b] = values.Flag();
            device.released[b] = values.Flag();
            device.pressed[b] = values.Flag();
        }
        in.wheelUp[d] = values.Flag();
        in.wheelDown[d] = values.Flag();
    }
    if ((flags & RECORD_KEYBOARD) == 0) return;
    in.lastKey = values.Next();
    in.currentKey = values.Next();
    for (int k = 0; k < INPUT_KEY_COUNT; ++k) {
        in.keyDown[k] = values.Flag();
        in.keyReleased[k] = values.Flag();
        in.keyPressed[k] = values.Flag();
    }
    in.anyKeyPressed = values.Flag();
    in.anyKeyReleased = values.Flag();
    in.anyKeyHeld = values.Flag();
}

// The generator's state is stored so that a replay draws the same random numbers as the recorded
// run.
void WriteHeader(IBuffer* buffer, int32_t flags) {
    RandomState random;
    Random_SaveState(&random);
    WriteValue(buffer, RECORDING_VERSION);
    WriteValue(buffer, static_cast<int32_t>(random.seed));
    WriteValue(buffer, static_cast<int32_t>(random.index));
    for (uint32_t word : random.state) WriteValue(buffer, static_cast<int32_t>(word));
    WriteValue(buffer, 0);
    // The frame count is unknown until the end, so a 0 holds its place and IO_RecordSave comes
    // back here. Twenty values precede it (version, seed, index, 16 state words, reserved), which
    // puts it at byte 80.
    s_recorder.frameCountPosition = buffer->m_Position;
    WriteValue(buffer, 0);
    WriteValue(buffer, flags);
    buffer->WriteString(s_recorder.name != nullptr ? s_recorder.name : NO_NAME);
}

// The header of a loaded recording: the random generator takes its state.
void ReadHeader(IBuffer* buffer, int32_t length) {
    BufferValues values(buffer);
    const int32_t version = values.Next();
    // Another version's layout cannot be relied on, so nothing after the first value is read: the
    // generator, flags, name and playLength stay as they were. If playLength is still 0, the first
    // IO_PlaybackFrame ends the playback at once.
    if (version != RECORDING_VERSION) {
        g_RunnerConsole->Output("Version mismatch in input playback %d to %d \n", version, RECORDING_VERSION);
        return;
    }
    RandomState random;
    random.seed = static_cast<uint32_t>(values.Next());
    random.index = static_cast<uint32_t>(values.Next());
    for (uint32_t& word : random.state) word = static_cast<uint32_t>(values.Next());
    // The generator is set at load time, not by IO_PlaybackStart, so numbers drawn between the two
    // calls move it on before the first replayed frame.
    Random_RestoreState(&random);
    values.Next();  // reserved
    // Used for the console message only; the end of playback is decided by the buffer position
    // against playLength.
    const int32_t frames = values.Next();
    s_recorder.flags = values.Next();
    MemoryManager::Free(s_recorder.name);
    s_recorder.name = buffer->ReadString();
    s_recorder.playLength = length;
    g_RunnerConsole->Output("Found input playback of %d frames \n", frames);
}

// Tells the game that the replay ran out, through an asynchronous event whose map has one pair,
// "type" with "ReplayPlaybackStopped".
void PostPlaybackStopped() {
    const int32_t map = DS_CreateMapWithPairs(1, "type", 0.0, "ReplayPlaybackStopped");
    Async_PostEvent(map, SYSTEM_EVENT_KIND);
}

}  // namespace

// Unpacks a zlib stream of unknown size into a block that grows by 64 KB up to the limit. The
// caller owns the returned block; a damaged, cut or oversized stream gives null with *outSize 0.
uint8_t* IO_InflateRecording(const uint8_t* data, size_t size, size_t limit, size_t* outSize) {
    *outSize = 0;
    if (data == nullptr || size == 0 || size > UINT_MAX) return nullptr;
    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own
    // allocator.
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    if (inflateInit(&stream) != Z_OK) return nullptr;
    const size_t step = 1 << 16;
    size_t capacity = 0;
    uint8_t* block = nullptr;
    int result = Z_OK;
    while (result == Z_OK) {
        // Room is added only when the block is full. With a limit of 100000 the capacity goes
        // 65536, then 100000, and a stream still unfinished after that leaves the loop with Z_OK
        // and is refused below.
        if (stream.total_out == capacity) {
            if (capacity >= limit) break;
            const size_t grown = capacity + step < limit ? capacity + step : limit;
            // The result goes to a separate pointer so that, on failure, the old block is still
            // known and the cleanup below can free it.
            void* larger = MemoryManager::ReAlloc(block, grown, __FILE__, __LINE__);
            if (larger == nullptr) break;
            block = static_cast<uint8_t*>(larger);
            capacity = grown;
        }
        stream.next_out = block + stream.total_out;
        stream.avail_out = static_cast<uInt>(capacity - stream.total_out);
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Only Z_STREAM_END means that the whole stream was read and its checksum matched. Input that
    // stops early ends the loop with Z_BUF_ERROR and lands here.
    if (result != Z_STREAM_END) {
        MemoryManager::Free(block);
        return nullptr;
    }
    *outSize = produced;
    return block;
}

void IO_RecordStart(int32_t flags) {
    if (s_recorder.playing) {
        g_RunnerConsole->Output("Input already playing back, can't record\n");
        return;
    }
    if (s_recorder.recording) {
        g_RunnerConsole->Output("Input already recording, can't record\n");
        return;
    }
    // A buffer outlives its recording when saving failed. It must be saved or dropped by
    // IO_RecorderReset before a new recording can start, otherwise its frames would be lost.
    if (s_recorder.recordBuffer >= 0) {
        g_RunnerConsole->Output("Record buffer already set, can't record\n");
        return;
    }
    const int32_t index = Buffer_Create(RECORD_BUFFER_SIZE, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return;
    s_recorder.recordBuffer = index;
    s_recorder.recording = true;
    s_recorder.flags = flags;
    s_recorder.framesRecorded = 0;
    WriteHeader(buffer, flags);
}

void IO_RecordFrame() {
    IBuffer* buffer = Buffer_Get(s_recorder.recordBuffer);
    if (buffer == nullptr) {
        g_RunnerConsole->Output("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    ++s_recorder.framesRecorded;
    FrameBytes frame;
    EncodeFrame(frame, s_recorder.flags);
    const std::vector<uint8_t>& bytes = frame.Bytes();
    // Flags that select neither a device nor the keyboard give an empty frame, which is counted
    // but writes nothing.
    if (!bytes.empty()) buffer->WriteBlock(BUFFER_U8, bytes.data(), static_cast<int>(bytes.size()));
}

void IO_RecordSave(const char* fileName) {
    s_recorder.recording = false;
    IBuffer* buffer = Buffer_Get(s_recorder.recordBuffer);
    if (buffer == nullptr) {
        g_RunnerConsole->Output("Unable to find RecordBuffer, can't save recording\n");
        return;
    }
    // The end is taken before seeking back, since it is also the length to compress: the grown
    // buffer may be larger than what was written.
    const int32_t end = buffer->m_Position;
    buffer->Seek(0, s_recorder.frameCountPosition);
    WriteValue(buffer, s_recorder.framesRecorded);
    // A retry after a failed write reads its end from this position again. Left just behind the
    // frame count, at byte 84, it would save little more than the header.
    buffer->Seek(0, end);
    int length = 0;
    uint8_t* compressed = buffer->Compress(0, end, &length);
    if (compressed == nullptr || length <= 0) {
        MemoryManager::Free(compressed);
        g_RunnerConsole->Output("Unable to Compress buffer\n");
        return;
    }
    const bool written = LoadSave_WriteFile(fileName, compressed, static_cast<size_t>(length));
    MemoryManager::Free(compressed);
    // A recording that could not be written is kept, so that it can be
    // saved again under another name.
    if (!written) {
        g_RunnerConsole->Output("Unable to save input recording %s\n", fileName != nullptr ? fileName : "");
        return;
    }
    Buffer_Free(s_recorder.recordBuffer);
    s_recorder.recordBuffer = -1;
}

// Looked for in the bundle first, then in the save area.
void IO_PlaybackLoad(const char* fileName) {
    const char* name = fileName != nullptr ? fileName : "";
    uint32_t size = 0;
    uint8_t* file = LoadSave_ReadBundleFile(name, &size);
    if (file == nullptr) file = LoadSave_ReadSaveFile(name, &size);
    size_t inflated = 0;
    // A file found in neither place arrives here as null and is refused like a damaged one, so
    // both cases share the message below.
    uint8_t* stream = IO_InflateRecording(file, size, RECORDING_INFLATED_LIMIT, &inflated);
    MemoryManager::Free(file);
    if (stream == nullptr) {
        g_RunnerConsole->Output("Unable to load file unable to playback input %s\n", name);
        return;
    }
    IO_PlaybackLoadStream(stream, inflated);
}

// Takes over the stream, even when it refuses it. Buffer lengths and positions are int32_t, hence
// the upper bound.
void IO_PlaybackLoadStream(uint8_t* stream, size_t size) {
    if (stream == nullptr || size == 0 || size > INT32_MAX) {
        MemoryManager::Free(stream);
        return;
    }
    const int32_t length = static_cast<int32_t>(size);
    const int32_t index = Buffer_CreateFromMemory(stream, length, true, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return;
    // The earlier recording is released only once the new buffer exists, so a failed load leaves
    // it in place.
    if (s_recorder.playBuffer >= 0) Buffer_Free(s_recorder.playBuffer);
    s_recorder.playBuffer = index;
    ReadHeader(buffer, length);
}

// Raises the flag without rewinding the buffer. Once a recording has played to its end, starting
// it again ends on the first frame; it has to be loaded again to replay.
void IO_PlaybackStart() {
    if (s_recorder.playing) {
        g_RunnerConsole->Output("Input already playing back\n");
        return;
    }
    if (s_recorder.recording) {
        g_RunnerConsole->Output("Input already recording, can't playback\n");
        return;
    }
    s_recorder.playing = true;
}

void IO_PlaybackFrame() {
    if (s_recorder.recording) {
        g_RunnerConsole->Output("Recording, can't playback frame\n");
        return;
    }
    IBuffer* buffer = Buffer_Get(s_recorder.playBuffer);
    if (buffer == nullptr) {
        g_RunnerConsole->Output("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    // With 84-byte frames the last one starts at playLength - 84 and is played; the next call
    // finds the position at playLength and stops. A cut tail of 50 bytes still plays, its missing
    // values read as 0, while a tail of 10 is dropped. The stopping call decodes nothing.
    if (buffer->m_Position >= s_recorder.playLength - END_MARGIN) {
        g_RunnerConsole->Output("Ending playback as we have reached the end of the buffer %d\n", s_recorder.playLength);
        s_recorder.playing = false;
        PostPlaybackStopped();
        return;
    }
    BufferValues values(buffer);
    DecodeFrame(values, s_recorder.flags);
}

bool IO_Recording() { return s_recorder.recording; }
bool IO_PlayingBack() { return s_recorder.playing; }

// Drops an unsaved recording as well, and stops a playback without posting the event. The fresh
// Recorder puts both indices back to -1 and the name to null, so nothing freed here stays
// referenced.
void IO_RecorderReset() {
    Buffer_Free(s_recorder.recordBuffer);
    Buffer_Free(s_recorder.playBuffer);
    MemoryManager::Free(s_recorder.name);
    s_recorder = Recorder{};
}
