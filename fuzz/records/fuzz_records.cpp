// libFuzzer target: the first byte picks a reader for the rest of the input:
// a highscore file (read, written back and read again), a compressed input
// recording, or an inflated recording stream; a recording is then played to
// its end. Readers must never crash, leak, read outside the input or
// allocate what a damaged count or length claims.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/RuntimeError.h"
#include "Files/IO/InputRecorder.h"
#include "Files/Networking/Networking.h"
#include "Files/Run/Highscore.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"

namespace {
DummyConsole s_silent;
// Inputs are small; so is what a recording may inflate to here.
constexpr size_t INFLATED_LIMIT = size_t{1} << 20;

void ReadHighscores(const uint8_t* data, size_t size) {
    Highscore_Reset();
    Highscore_Decode(data, size);
    const std::string written = Highscore_Encode();
    Highscore_Decode(reinterpret_cast<const uint8_t*>(written.data()), written.size());
}

// Plays a loaded recording until it stops; a recording of no devices never
// moves on, so the frames are bounded by what the bytes could hold.
void Play(size_t size) {
    IO_PlaybackStart();
    for (size_t frame = 0; frame < size / 84 + 2 && IO_PlayingBack(); ++frame) IO_PlaybackFrame();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    Buffer_InitMutexes();
    g_RunnerConsole = &s_silent;
    SuppressErrors = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    if (kind == 0) {
        ReadHighscores(data, size);
        return 0;
    }
    size_t inflated = 0;
    uint8_t* stream = nullptr;
    if (kind == 1) {
        stream = IO_InflateRecording(data, size, INFLATED_LIMIT, &inflated);
    } else if (size > 0) {
        stream = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
        std::memcpy(stream, data, size);
        inflated = size;
    }
    IO_PlaybackLoadStream(stream, inflated);
    Play(inflated);
    IO_RecorderReset();
    Http_Shutdown();
    DS_FreeAll();
    return 0;
}
