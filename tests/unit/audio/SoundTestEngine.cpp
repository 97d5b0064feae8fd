/*
 * Drives the sound engine by hand from one file-level clock value, so results depend on the number
 * of frames run and not on real time. Start installs that clock, makes a context on the member
 * device and initialises the engine; Frame then moves the clock, mixes, advances the sources and
 * ticks, in that order. Stop takes the setup down again. The helpers below the class act on the
 * engine's global tables rather than on a SoundTestEngine object.
 */
#include "tests/unit/audio/SoundTestEngine.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALPanning.h"
#include <cstring>

namespace {
int64_t g_soundTestNowNs = 1000000000;
int64_t SoundTestNow() { return g_soundTestNowNs; }
// Rounded up from 1/60 s, so 60 frames make 1000000020 ns: a 1000 ms fade has just ended on tick
// 60 instead of falling short of it.
constexpr int64_t kFrameNs = 16666667;
constexpr int32_t kFrameSamples = 800;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

SoundTestEngine::SoundTestEngine() { Start(); }

SoundTestEngine::~SoundTestEngine() { Stop(); }

void SoundTestEngine::Start() {
    // Makes a repeated start harmless; the same flag in Stop lets a test stop the engine itself
    // before the destructor does.
    if (running_) return;
    running_ = true;
    g_AudioConfig = AudioEngineConfig{};
    device_.format = ZZAL_FORMAT_STEREO_FLOAT32;
    device_.frequency = 48000;
    zzalSetUpPanning(&device_);
    g_soundTestNowNs = 1000000000;
    // The test clock goes in before the context and the engine are made, so time read during their
    // setup comes from it.
    AudioClock_SetNowFunction(SoundTestNow);
    zzalSetLastBlockTime(0);
    zzalSetTickTime(0);
    context_ = zzalcCreateContext(&device_);
    zzalcMakeContextCurrent(context_);
    ZZAL_Init();
    // Takes off an error left by the setup, so that a test's first check sees its own.
    zzalGetError();
    // Blocks and loads an earlier test's shutdown left for the runner: a new
    // process starts with both queues empty.
    while (g_AudioGroups.PopFreedBlock()) {
    }
    while (g_AudioGroups.PopLoaded() >= 0) {
    }
}

void SoundTestEngine::Stop() {
    if (!running_) return;
    running_ = false;
    // The device is the test's own: the shutdown must not close it.
    zzalcSetContextsDevice(zzalcGetCurrentContext(), nullptr);
    ZZAL_Shutdown();
    AudioClock_SetNowFunction(nullptr);
    zzalSetLastBlockTime(0);
    g_AudioConfig = AudioEngineConfig{};
}

void SoundTestEngine::Frame() {
    g_soundTestNowNs += kFrameNs;
    // Interleaved stereo, 800 * 2 = 1600 floats, zeroed because the vector is reused from frame to
    // frame.
    block_.assign(kFrameSamples * 2, 0.0f);
    zzalMixDevice(&device_, block_.data(), kFrameSamples);
    zzalAdvanceSources(&device_, kFrameSamples);
    ZZAL_Tick();
}

int64_t SoundTestEngine::Now() const { return g_soundTestNowNs; }

std::vector<std::string> SoundTestEngine::PopEvents() {
    std::vector<std::string> events;
    AudioStoppedEvent event{};
    while (ZZAL_PopStoppedEvent(&event) == 0)
        events.push_back(std::to_string(event.instanceId) + " " + std::to_string(event.assetIndex) + " " +
                         std::to_string(event.wasStopped));
    return events;
}

std::vector<uint8_t> WavBlock(int32_t frames, int32_t channels, int32_t rate, int16_t value) {
    uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::vector<uint8_t> image;
    image.insert(image.end(), {'R', 'I', 'F', 'F'});
    // The 36 bytes are "WAVE" (4), the fmt chunk (24) and the data header (8). For 4800 mono
    // frames dataBytes is 9600, this field 9636, the image 9644 and the block with its length
    // prefix 9648.
    PutU32(image, 36 + dataBytes);
    image.insert(image.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(image, 16);
    PutU16(image, 1);
    PutU16(image, static_cast<uint16_t>(channels));
    PutU32(image, static_cast<uint32_t>(rate));
    PutU32(image, static_cast<uint32_t>(rate * channels * 2));
    PutU16(image, static_cast<uint16_t>(channels * 2));
    PutU16(image, 16);
    image.insert(image.end(), {'d', 'a', 't', 'a'});
    PutU32(image, dataBytes);
    for (int32_t i = 0; i < frames * channels; ++i) PutU16(image, static_cast<uint16_t>(value));
    std::vector<uint8_t> block;
    PutU32(block, static_cast<uint32_t>(image.size()));
    block.insert(block.end(), image.begin(), image.end());
    return block;
}

int32_t RegisterSound(const char* name, int32_t kind, int32_t group, int32_t dataIndex, float duration) {
    AudioAssetDesc desc{name, nullptr, kind, 1.0f, group, dataIndex, duration};
    int32_t index = -1;
    return ZZAL_AudioRegisterAsset(&desc, &index) == 0 ? index : -1;
}

int32_t ReadySound(const char* name, const std::vector<uint8_t>& block, float duration) {
    if (!g_AudioGroups.Find(0)) {
        int32_t group = -1;
        ZZAL_GroupCreate("audiogroup_default", &group);
    }
    // The count of sounds before registering serves as the data index, so the first sound gets 0
    // and the next 1.
    int32_t index = RegisterSound(name, 101, 0, static_cast<int32_t>(g_AudioAssets.sounds.size()), duration);
    ZZAL_AudioAttachData(0, g_AudioAssets.sounds[static_cast<size_t>(index)]->groupDataIndex, block.data());
    g_AudioAssets.sounds[static_cast<size_t>(index)]->Prepare();
    return index;
}

AudioPlayRequest PlainRequest(int32_t sound, double priority) {
    AudioPlayRequest request;
    request.sound = sound;
    request.priority = priority;
    return request;
}

int32_t Play(const AudioPlayRequest& request) {
    // A refused play comes back as -1 in id with result 0; -2 marks a call that itself returned an
    // error.
    int32_t id = -2;
    return ZZAL_AudioPlay(&request, &id) == 0 ? id : -2;
}

int32_t SourceStateOfSlot(int32_t slot) {
    int32_t state = 0;
    zzalGetSourcei(g_AudioSourceNames[slot], ZZAL_SOURCE_STATE, &state);
    return state;
}

float SourceGainOfSlot(int32_t slot) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    // Held until the gain has been copied out; the slot must have a live source, as the lookup
    // result is used directly.
    AudioMutexLock hold(context->lock);
    return zzalFindSource(context, g_AudioSourceNames[slot])->gain;
}
