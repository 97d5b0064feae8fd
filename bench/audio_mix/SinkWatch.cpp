/*
 * Times the arrival of sound by recording the sink's monitor in small chunks on a reader thread.
 * The caller arms the watch, starts its sound and polls for the result; the two threads share only
 * atomics, with 0 meaning nothing heard yet.
 */
#include "bench/audio_mix/SinkWatch.h"
#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

constexpr int32_t kMonitorRate = 48000;
constexpr size_t kMonitorChunkFrames = 64;  // what the recorder reads at a time

}  // namespace

SinkWatch::SinkWatch() {
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kMonitorRate, 2};
    // Fields of -1 take the server's default; the fragment size asks for 512 bytes, about 1.3 ms
    // of sound.
    pa_buffer_attr attributes{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                              static_cast<uint32_t>(-1), static_cast<uint32_t>(kMonitorChunkFrames * 8)};
    recorder_ = pa_simple_new(nullptr, "quoxel-bench", PA_STREAM_RECORD, "out.monitor", "first sample", &spec, nullptr,
                              &attributes, nullptr);
    if (recorder_) reader_ = std::thread([this] { Read(); });
}

SinkWatch::~SinkWatch() {
    stop_.store(true);
    // The reader uses the recorder, so it must finish before the recorder is freed.
    if (reader_.joinable()) reader_.join();
    if (recorder_) pa_simple_free(recorder_);
}

double SinkWatch::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SinkWatch::Arm() {
    // Cleared before arming; the other way round, a time the reader had just stored could be
    // wiped.
    heardAt_.store(0.0);
    armed_.store(true);
}

double SinkWatch::WaitHeard(double seconds) {
    double end = Now() + seconds;
    while (heardAt_.load() == 0.0 && Now() < end) std::this_thread::sleep_for(std::chrono::microseconds(200));
    armed_.store(false);
    return heardAt_.load();
}

void SinkWatch::Read() {
    float chunk[kMonitorChunkFrames * 2];
    while (!stop_.load()) {
        if (pa_simple_read(recorder_, chunk, sizeof chunk, nullptr) < 0) return;
        double at = Now();
        // Chunks are read and dropped while unarmed, so old sound does not pile up in the stream.
        if (!armed_.load()) continue;
        for (size_t f = 0; f < kMonitorChunkFrames; ++f) {
            // A hit at frame 16 leaves 48 frames, so the time becomes 1 ms before the read
            // returned.
            if (std::fabs(chunk[2 * f]) + std::fabs(chunk[2 * f + 1]) > 1e-4f) {
                // The frames after it in the chunk arrived with it.
                heardAt_.store(at - static_cast<double>(kMonitorChunkFrames - f) / kMonitorRate);
                armed_.store(false);
                break;
            }
        }
    }
}
