#pragma once
// What the device tests share: a test tone and its WAV, playing it through
// the running engine as the offline renderer plays it, reading recorded WAV
// files, the offline render itself, and a few measures.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// 0.5 s of a tone gliding from 300 Hz to 900 Hz at 48000 Hz, mono 16-bit:
// no stretch of it comes again, so a recorded stretch has one place in the
// render.
std::vector<int16_t> TestTone();
bool WriteMonoWav16(const std::string& path, const std::vector<int16_t>& samples, int32_t rate);
// Interleaved samples of a PCM 16-bit or float WAV (plain or extensible)
// as floats; empty when the file is not one.
std::vector<float> ReadWavAsFloat(const std::string& path, int32_t* channels = nullptr);
// The offline renderer's stereo float output for the WAV, played the way
// PlayThroughEngine plays it.
std::vector<float> RenderOffline(const std::string& wav, double seconds);
// Plays the samples on the engine's first source: no distance model, not
// spatial, at the listener.
void PlayThroughEngine(const std::vector<int16_t>& samples, int32_t rate);
// How a recording of interleaved stereo frames holds the render it should
// hold: the frames compared, the samples among them more than `tolerance`
// off, and the silent stretches the device put in between.
struct RecordingMatch {
    size_t framesCompared = 0;
    size_t beyondTolerance = 0;
    size_t gaps = 0;
};
// A device fed late plays silence until the next block arrives, and a
// library that restarts a source may play its last block again. So the
// recording is cut at its silent frames and each sounding stretch is found
// again in the render: where the last one ended, past render frames that are
// silent there, or earlier (played again); then every sample of it is
// compared with the render at that place. A frame the device never had
// cannot be stepped over.
RecordingMatch CompareRecording(const std::vector<float>& heard, const std::vector<float>& rendered, float tolerance);
// The index of the first sample that is not zero, or -1.
int64_t FirstSound(const std::vector<float>& samples);
// Power of the samples at one frequency (Goertzel).
double PowerAt(const std::vector<float>& samples, double frequency, double rate);
int32_t ThreadCount();
// Polls every 10 ms for up to `seconds`; true once the condition holds.
bool WaitUntil(const std::function<bool()>& condition, double seconds);
std::string TemporaryFolder();
