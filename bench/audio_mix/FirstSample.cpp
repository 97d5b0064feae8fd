// Play call to first sound on a PulseAudio null sink: the engine on its
// PulseAudio device and OpenAL Soft on its own pulse back end play the same
// short tone on one daemon of the bench's own, turn by turn; a recorder on
// the sink's monitor notes when the first non-silent sample arrives.
#include "bench/audio_mix/FirstSample.h"
#include "bench/audio_mix/SinkWatch.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "tests/e2e/audio_devices/PulseDaemon.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int kTurns = 15;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// 0.1 s of 1 kHz at half scale, loud from its first sample.
std::vector<int16_t> Tone() {
    std::vector<int16_t> tone(kRate / 10);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(16000 * std::cos(2 * M_PI * 1000.0 * static_cast<double>(i) / kRate));
    return tone;
}

// One player: starts the tone, and stops and rewinds it.
struct Player {
    virtual ~Player() = default;
    virtual bool Ready() const = 0;
    virtual void Play() = 0;
    virtual void Rewind() = 0;
};

// The engine as the runner starts it: its device chain picks PulseAudio.
class EnginePlayer : public Player {
public:
    explicit EnginePlayer(const std::vector<int16_t>& tone) : tone_(tone) {
        g_AudioConfig = AudioEngineConfig{};
        ready_ = ZZAL_Init() == 0;
        if (!ready_) return;
        zzalGenBuffers(1, &buffer_);
        zzalBufferData(buffer_, ZZAL_FORMAT_MONO16, tone_.data(), static_cast<int32_t>(tone_.size() * 2), kRate);
        source_ = g_AudioSourceNames[0];
        zzalSourcei(source_, ZZAL_DISTANCE_MODEL, 0);
        zzalSourcei(source_, ZZAL_NON_SPATIAL, 1);
        Rewind();
    }
    ~EnginePlayer() override { ZZAL_Shutdown(); }
    bool Ready() const override { return ready_; }
    void Play() override {
        ZZAL_Tick();
        zzalSourcePlay(source_);
    }
    void Rewind() override {
        zzalSourceStop(source_);
        zzalSourcei(source_, ZZAL_BUFFER, static_cast<int32_t>(buffer_));
    }

private:
    std::vector<int16_t> tone_;
    bool ready_ = false;
    uint32_t buffer_ = 0;
    uint32_t source_ = 0;
};

// OpenAL Soft's default device with its default settings, as a game using
// it opens it, on its pulse back end.
class OpenALPlayer : public Player {
public:
    explicit OpenALPlayer(const std::vector<int16_t>& tone) {
        device_ = alcOpenDevice(nullptr);
        context_ = device_ ? alcCreateContext(device_, nullptr) : nullptr;
        if (!context_ || !alcMakeContextCurrent(context_)) return;
        alGenBuffers(1, &buffer_);
        alBufferData(buffer_, AL_FORMAT_MONO16, tone.data(), static_cast<ALsizei>(tone.size() * 2), kRate);
        alGenSources(1, &source_);
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
        ready_ = alGetError() == AL_NO_ERROR;
    }
    ~OpenALPlayer() override {
        if (context_) {
            alDeleteSources(1, &source_);
            alDeleteBuffers(1, &buffer_);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }
    bool Ready() const override { return ready_; }
    void Play() override { alSourcePlay(source_); }
    void Rewind() override { alSourceRewind(source_); }

private:
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    ALuint buffer_ = 0;
    ALuint source_ = 0;
    bool ready_ = false;
};

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Quiet(int32_t, const char*, ...) {}

}  // namespace

bool MeasureFirstSample(FirstSampleTimes& times) {
    // The engine keeps its PulseAudio connection for the process; it would
    // report the daemon ending at the end of this row.
    static const ZZAL_LogFunction kQuiet = Quiet;
    ZZAL_SetLoggingFunction(&kQuiet);
    PulseDaemon daemon;
    if (!daemon.Running()) return false;
    SinkWatch watch;
    std::vector<int16_t> tone = Tone();
    EnginePlayer engine(tone);
    OpenALPlayer openal(tone);
    if (!watch.Ready() || !engine.Ready() || !openal.Ready()) return false;
    std::vector<double> engineTimes, openalTimes;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // both streams running
    for (int turn = 0; turn < 2 * kTurns; ++turn) {
        Player& player = turn % 2 == 0 ? static_cast<Player&>(engine) : openal;
        // Start at a different point of the devices' blocks each turn.
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 2777 * (turn % 7)));
        watch.Arm();
        double played = Now();
        player.Play();
        double heard = watch.WaitHeard(2.0);
        if (heard > 0) (turn % 2 == 0 ? engineTimes : openalTimes).push_back(std::max(0.0, heard - played));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the tone ends
        player.Rewind();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    times.engineSeconds = Median(engineTimes);
    times.openalSeconds = Median(openalTimes);
    times.turns = static_cast<int>(std::min(engineTimes.size(), openalTimes.size()));
    return times.turns > 0;
}
