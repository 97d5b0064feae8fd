/*
 * Sets up the process-wide audio state that the mixing code reads (clock, current context, mixer)
 * around one local device, and takes it down again. Because that state is global, only one engine
 * may exist at a time. Render plays the part of the output thread: it mixes a block and then
 * advances the sources, in that order.
 */
#include "tests/unit/audio/AudioTestEngine.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALPanning.h"

namespace {
int64_t g_testNowNs = 1000000000;
int64_t TestNow() { return g_testNowNs; }
}  // namespace

AudioTestEngine::AudioTestEngine(int32_t deviceFormat, int32_t frequency) {
    device_.format = deviceFormat;
    device_.frequency = frequency;
    zzalSetUpPanning(&device_);
    // The clock is static and keeps what an earlier test set, so each engine puts it back.
    g_testNowNs = 1000000000;
    AudioClock_SetNowFunction(TestNow);
    zzalSetLastBlockTime(0);
    zzalSetTickTime(0);
    context_ = zzalcCreateContext(&device_);
    zzalcMakeContextCurrent(context_);
    mixer_ = std::make_unique<AudioMixer>();
    g_AudioMixer = mixer_.get();
    zzalGetError();
}

AudioTestEngine::~AudioTestEngine() {
    // The global is cleared before the mixer goes, so it never points at a destroyed one.
    g_AudioMixer = nullptr;
    mixer_.reset();
    // The lists hang from the context, so they are freed before it is destroyed; each next pointer
    // is read before its node is deleted.
    for (ZZALSource* s = context_->sourceHead; s;) {
        ZZALSource* next = s->next;
        delete s;
        s = next;
    }
    for (ZZALSource* s = context_->freeSources; s;) {
        ZZALSource* next = s->next;
        delete s;
        s = next;
    }
    for (ZZALBuffer* b = context_->bufferHead; b;) {
        ZZALBuffer* next = b->next;
        delete b;
        b = next;
    }
    zzalcMakeContextCurrent(nullptr);
    zzalcDestroyContext(context_);
    AudioClock_SetNowFunction(nullptr);
    zzalSetLastBlockTime(0);
    zzalGetError();
}

uint32_t AudioTestEngine::Buffer(int32_t format, const void* bytes, int32_t size, int32_t frequency) {
    uint32_t name = 0;
    zzalGenBuffers(1, &name);
    zzalBufferData(name, format, bytes, size, frequency);
    return name;
}

uint32_t AudioTestEngine::Source() {
    uint32_t name = 0;
    zzalGenSources(1, &name);
    // Heard as it is: no distance attenuation, straight ahead of the listener.
    zzalSourcei(name, ZZAL_DISTANCE_MODEL, 0);
    return name;
}

void AudioTestEngine::SetNow(int64_t timeNs) { g_testNowNs = timeNs; }
int64_t AudioTestEngine::Now() { return g_testNowNs; }

std::vector<float> AudioTestEngine::Render(int32_t frames) {
    // Two floats a frame fit a float device; tests of 16-bit output call zzalMixDevice with their
    // own buffer.
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
    zzalMixDevice(&device_, out.data(), frames);
    zzalAdvanceSources(&device_, frames);
    return out;
}

std::vector<int16_t> Pcm16(std::initializer_list<int> samples) {
    std::vector<int16_t> out;
    for (int s : samples) out.push_back(static_cast<int16_t>(s));
    return out;
}
