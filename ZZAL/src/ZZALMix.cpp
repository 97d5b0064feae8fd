// One device block: every playing source the device hears is resampled,
// panned with a gain ramp from the previous block into its bus, the bus
// graph runs, and the sum is converted to the device's sample format. After
// the block the sources move on by the frames played.
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/FloatLanes.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMixPosition.h"
#include "ZZAL/src/ZZALOutputLog.h"
#include "ZZAL/src/ZZALPanning.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Written at the end of each mixed block and read by MixSource, which places a newly started
// source inside the next block by its distance from this time.
std::atomic<int64_t> g_lastBlockTimeNs{0};
std::atomic<void (*)(const uint32_t*, int32_t)> g_stoppedSourcesHandler{nullptr};
std::atomic<void (*)(const ZZALOutputBlock*)> g_outputTap{nullptr};

// Gain changes per frame at or below this count as steady. A steady gain whose magnitude is at or
// below kSilentGain adds nothing to the output.
constexpr float kRampEpsilon = 1.1920929e-7f;
constexpr float kSilentGain = 0.001f;

// The bus a source feeds: its own when the mixer still has it, else the main bus.
MixerBus* SourceBus(AudioMixer& mixer, ZZALSource& source) {
    // The pointer is compared by address before it is used, so a bus the mixer has dropped is not
    // dereferenced here.
    MixerBus* bus = source.bus;
    if (bus && bus != mixer.MainBus() &&
        std::none_of(mixer.Buses().begin(), mixer.Buses().end(), [bus](const MixerBus& b) { return &b == bus; }))
        bus = nullptr;
    // The choice is stored in the source, so the next lookup starts from the main bus.
    if (!bus) source.bus = bus = mixer.MainBus();
    return bus;
}

// Adds one source channel into one output channel: a ramp from `from`
// towards `to` over `rampLength` frames, the rest at the gain reached.
void MixChannel(float* out, int outStride, const float* in, int inStride, int32_t produced, float from, float to,
                int32_t rampLength) {
    // From 0 to 1 over 500 frames the step is 0.002. A rampLength of 0 gives step 0, and the whole
    // block then plays at `from`.
    float step = rampLength >= 1 ? (to - from) / static_cast<float>(rampLength) : 0.0f;
    float gain = from;
    int32_t f = 0;
    if (std::fabs(step) > kRampEpsilon) {
        int32_t rampEnd = std::min(produced, rampLength);
        for (; f < rampEnd; ++f) {
            out[f * outStride] += gain * in[f * inStride];
            gain += step;
        }
        // Repeated additions drift by rounding, so a finished ramp lands on the exact target. When
        // the data ended first, rampEnd equals produced and no frames remain for the loop below.
        if (rampEnd == rampLength) gain = to;
    }
    // Written as a negated comparison so that a NaN gain also returns here.
    if (!(std::fabs(gain) > kSilentGain)) return;
    for (; f < produced; ++f) out[f * outStride] += gain * in[f * inStride];
}

// The stereo passes write sample 2f as left and 2f + 1 as right, which holds for this speaker
// order alone.
bool IsPlainStereo(const ALCdevice_struct& device) {
    return device.channelCount == 2 && device.channelSpeakers[0] == 0 && device.channelSpeakers[1] == 1;
}

// The common case of MixChannel for a stereo device, both channels in one
// pass, four samples at a time: no gain ramps (the gains did not change
// since the last block) and both channels audible. The sums are the ones
// MixChannel makes.
template <int SourceChannels>
void MixSteadyIntoStereo(float left, float right, const float* in, int32_t produced, float* out) {
    // The lanes alternate left and right, like the interleaved output. For one source channel,
    // four frames a, b, c, d spread to a, a, b, b and c, c, d, d and so fill eight output samples.
    // For two, the input is already interleaved and two frames fill one vector.
    const Float4 gains = {left, right, left, right};
    int32_t f = 0;
    if constexpr (SourceChannels == 1) {
        for (; f + 4 <= produced; f += 4) {
            Float4 frames = LoadFloat4(in + f);
            StoreFloat4(out + 2 * f, LoadFloat4(out + 2 * f) + gains * __builtin_shufflevector(frames, frames, 0, 0, 1, 1));
            StoreFloat4(out + 2 * f + 4,
                        LoadFloat4(out + 2 * f + 4) + gains * __builtin_shufflevector(frames, frames, 2, 2, 3, 3));
        }
    } else {
        for (; f + 2 <= produced; f += 2)
            StoreFloat4(out + 2 * f, LoadFloat4(out + 2 * f) + gains * LoadFloat4(in + 2 * f));
    }
    // Takes the frames that do not fill a vector: of 10 mono frames the loop above does 8 and this
    // one the last 2. The index SourceChannels - 1 reads the same sample again for mono and the
    // second channel for stereo.
    for (; f < produced; ++f) {
        out[2 * f] += left * in[SourceChannels * f];
        out[2 * f + 1] += right * in[SourceChannels * f + SourceChannels - 1];
    }
}

// The other common case, a source whose gains change: both channels ramp
// over the whole block in one pass, each gain growing exactly as
// MixChannel grows it.
template <int SourceChannels>
void MixRampIntoStereo(const float from[2], const float to[2], const float step[2], const float* in,
                       int32_t produced, int32_t rampLength, float* out) {
    float left = from[0];
    float right = from[1];
    // When the source runs out before the ramp does, this stops at produced, the gains stay where
    // they got to and the two loops at the end have nothing to do.
    int32_t rampEnd = std::min(produced, rampLength);
    for (int32_t f = 0; f < rampEnd; ++f) {
        out[2 * f] += left * in[SourceChannels * f];
        out[2 * f + 1] += right * in[SourceChannels * f + SourceChannels - 1];
        left += step[0];
        right += step[1];
    }
    if (rampEnd == rampLength) {
        left = to[0];
        right = to[1];
    }
    if (std::fabs(left) > kSilentGain)
        for (int32_t f = rampEnd; f < produced; ++f) out[2 * f] += left * in[SourceChannels * f];
    if (std::fabs(right) > kSilentGain)
        for (int32_t f = rampEnd; f < produced; ++f) out[2 * f + 1] += right * in[SourceChannels * f + SourceChannels - 1];
}

// A source's frames into a plain stereo device through one of the two
// passes above; false when its channels differ (one ramps, the other not,
// or one is silent), which MixChannel then takes channel by channel.
template <int SourceChannels>
bool MixIntoStereo(const float* applied, const float* target, const float* in, int32_t produced,
                   int32_t rampLength, float* out) {
    float step[2];
    bool ramps[2];
    for (int j = 0; j < 2; ++j) {
        // The same step and threshold as in MixChannel, so a source is judged steady or ramping
        // alike on either path.
        step[j] = rampLength >= 1 ? (target[j] - applied[j]) / static_cast<float>(rampLength) : 0.0f;
        ramps[j] = std::fabs(step[j]) > kRampEpsilon;
    }
    if (ramps[0] && ramps[1]) {
        MixRampIntoStereo<SourceChannels>(applied, target, step, in, produced, rampLength, out);
        return true;
    }
    // This returns before anything has been added to `out`, so the caller can mix the whole block
    // again through MixChannel without doubling it.
    if (ramps[0] || ramps[1] || !(std::fabs(applied[0]) > kSilentGain) || !(std::fabs(applied[1]) > kSilentGain))
        return false;
    // A steady source plays at the applied gains, not the target, just as MixChannel stays at
    // `from` when the step is too small.
    MixSteadyIntoStereo<SourceChannels>(applied[0], applied[1], in, produced, out);
    return true;
}

// Adds one source to its bus: finds the start frame, computes the target gains, resamples into the
// mixer's scratch buffer and mixes from there with a ramp from the gains of the last block. The
// source's offset and fraction are left alone, as zzalAdvanceSources moves them later. The caller
// holds the mixer and context locks and has checked that the current buffer, the scratch buffer
// and the bus input exist.
void MixSource(ZZALSource& source, const ALCcontext_struct& context, ALCdevice_struct& device, AudioMixer& mixer,
               int32_t frames) {
    MixerBus* bus = SourceBus(mixer, source);
    int32_t channels = device.channelCount;
    float* destination = bus->Input().Data();
    int32_t count = frames;
    source.firstBlockFrames = 0;
    int64_t lastBlock = g_lastBlockTimeNs.load();
    if (source.offset == 0 && lastBlock != 0) {
        // A source at its first frame starts as far into this block as its play call came after
        // the last block's end. At 48000 Hz a call 5 ms later gives k = 240, so in a block of 1024
        // the first 240 frames are skipped and count is 784. A k outside the block starts the
        // source at frame 0.
        auto k = static_cast<int64_t>(static_cast<double>(device.frequency) *
                                      static_cast<double>(source.playTimeNs - lastBlock) / 1e9);
        if (k > 0 && k < frames) {
            destination += k * channels;
            count = frames - static_cast<int32_t>(k);
            // zzalAdvanceSources moves the source by this count instead of the full block.
            source.firstBlockFrames = count;
        }
    }
    int32_t rampLength = count;
    // The main thread may set the gain meanwhile: the block uses one value.
    const float gain = source.gain.load(std::memory_order_relaxed);
    // A first block has no earlier gains to ramp from. The applied gains are set to the computed
    // ones and the ramp length to 0, so the sound begins at its full level instead of fading in.
    if (source.firstBlockPending) {
        source.appliedGain = gain;
        ZZALSourceGains first = zzalComputeSourceGains(source, context, device, gain);
        std::copy(std::begin(first.channel), std::end(first.channel), source.appliedGains);
        source.appliedFrequencyFactor = first.frequencyFactor;
        source.firstBlockPending = false;
        rampLength = 0;
    }
    ZZALSourceGains target = zzalComputeSourceGains(source, context, device, gain);

    const ZZALBuffer& buffer = *source.currentBuffer;
    int32_t sourceChannels = zzalFormatChannels(buffer.format);
    ZZALResampler resample = zzalFindResampler(sourceChannels, zzalFormatBytesPerSample(buffer.format));
    if (!resample) {
        ZZAL_Log(ZZAL_LOG_ERROR, "no mixing function for %d source channels %d source bytes\n", sourceChannels,
                 zzalFormatBytesPerSample(buffer.format));
        return;
    }
    // Kept in the source because zzalAdvanceSources needs the same factor to move on by what was
    // resampled here.
    source.frequencyFactor = target.frequencyFactor;
    ZZALMixPosition start{&buffer, source.offset, source.fraction, source.looping, source.queueHead != nullptr};
    int64_t step = zzalMixStep(source.frequencyFactor, source.pitch, buffer.frequency, device.frequency);
    float* resampled = mixer.Scratch().Data();
    // Fewer than count frames come back when the data ends; the rest of the bus keeps what other
    // sources put there.
    int32_t produced = resample(start, step, count, resampled);

    bool mixed = false;
    if (IsPlainStereo(device))
        mixed = sourceChannels == 1 ? MixIntoStereo<1>(source.appliedGains, target.channel, resampled, produced,
                                                       rampLength, destination)
                                    : MixIntoStereo<2>(source.appliedGains, target.channel, resampled, produced,
                                                       rampLength, destination);
    // Reached for other speaker layouts, and for plain stereo when one channel ramps and the other
    // does not, or one is silent.
    if (!mixed) {
        for (int i = 0; i < sourceChannels; ++i) {
            for (int j = 0; j < channels; ++j) {
                // A mono source reaches each output by its panning gain alone. A stereo source's
                // channels each go to their own speaker: the weight is 0 elsewhere, which makes
                // both ends of the ramp 0 and MixChannel add nothing.
                float weight = sourceChannels == 1 ? 1.0f : zzalStereoWeight(device, i, j);
                MixChannel(destination + j, channels, resampled + i, sourceChannels, produced,
                           source.appliedGains[j] * weight, target.channel[j] * weight, rampLength);
            }
        }
    }
    // This block's targets are where the next block's ramp begins, which keeps the gain continuous
    // across the border.
    std::copy(std::begin(target.channel), std::end(target.channel), source.appliedGains);
    source.appliedFrequencyFactor = target.frequencyFactor;
    source.appliedGain = gain;
}

// Sample sizes other than 4 and 2 bytes leave `out` as it was.
void ConvertBlock(const float* mixed, void* out, int32_t samples, int32_t bytesPerSample) {
    if (bytesPerSample == 4) {
        // The last guard before the device: a sample that is not finite
        // (from an effect, or sums past the float range) goes out as the
        // loudest it can be, NaN as silence, as in the 16-bit form below.
        auto* floats = static_cast<float*>(out);
        for (int32_t i = 0; i < samples; ++i) {
            float sample = mixed[i];
            floats[i] = std::isfinite(sample) ? sample : sample > 0.0f ? 1.0f : sample < 0.0f ? -1.0f : 0.0f;
        }
    } else if (bytesPerSample == 2) {
        auto* pcm = static_cast<int16_t*>(out);
        for (int32_t i = 0; i < samples; ++i) {
            // 0.5 becomes 16384. Full scale 1.0 becomes 32768, one past the largest 16-bit value,
            // and is clamped to 32767 before the cast.
            float scaled = mixed[i] * 32768.0f;
            // NaN from broken input is silence, not an undefined conversion.
            scaled = std::isnan(scaled) ? 0.0f : std::clamp(scaled, -32768.0f, 32767.0f);
            pcm[i] = static_cast<int16_t>(scaled);
        }
    }
}

}  // namespace

void zzalMixDevice(ALCdevice_struct* device, void* out, int32_t frames) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    AudioMixer* mixer = g_AudioMixer;
    if (!context || !mixer || !device || !out || frames < 1) return;
    int32_t channels = std::clamp(device->channelCount, 1, ZZAL_SPEAKER_SLOTS);
    // The mixer lock is taken before the context lock and held to the end of the function. Code
    // that needs both must take them in this order, or two threads can block each other. The
    // context lock is released earlier, so the bus graph runs without holding up source calls.
    AudioMutexLock holdMixer(mixer->Lock());
    {
        AudioMutexLock holdContext(context->lock);
        int32_t playing = 0;
        int32_t widest = 1;
        for (ZZALSource* s = context->sourceHead; s; s = s->next) {
            if (s->state != ZZAL_PLAYING || !s->currentBuffer || !(s->listenerMask & device->listenerMask)) continue;
            ++playing;
            widest = std::max(widest, zzalFormatChannels(s->currentBuffer->format));
        }
        // At least one slot is requested, so an idle context does not ask for zero bytes. If the
        // allocation fails, collectedCount stays 0 and the block runs without sources.
        auto** collected = static_cast<ZZALSource**>(ZZAL_Alloc(sizeof(ZZALSource*) * std::max(playing, 1)));
        int32_t collectedCount = 0;
        if (collected) {
            for (ZZALSource* s = context->sourceHead; s && collectedCount < playing; s = s->next)
                if (s->state == ZZAL_PLAYING && s->currentBuffer && (s->listenerMask & device->listenerMask))
                    collected[collectedCount++] = s;
        }
        // Buffers are prepared before any data pointer is taken from them. Resampled frames have
        // at most two channels, hence the cap.
        mixer->Prepare(std::min(widest, 2), channels, frames);
        bool buffersReady = mixer->Scratch().Data() && mixer->MainBus()->Input().Data();
        for (int32_t i = 0; i < collectedCount && buffersReady; ++i) {
            MixerBus* bus = SourceBus(*mixer, *collected[i]);
            if (bus->Input().Data()) MixSource(*collected[i], *context, *device, *mixer, frames);
        }
        ZZAL_Free(collected);
        // Set while the context lock is held; zzalAdvanceSources clears it under the same lock.
        context->blockMixed = true;
    }
    AudioBuffer& scratch = mixer->Scratch();
    // The sources are finished with the scratch buffer, so it is reshaped to the device's channels
    // and receives the sum of the buses.
    scratch.Resize(channels, frames);
    if (scratch.Data()) {
        mixer->Process(scratch.Data(), channels, frames);
        ConvertBlock(scratch.Data(), out, channels * frames, zzalFormatBytesPerSample(device->format));
    }
    // The record points at the device's own memory and copies no samples, so it is good for only
    // as long as `out` is.
    const ZZALOutputBlock block{out, frames, channels, zzalFormatBytesPerSample(device->format)};
    zzalOutputLogAppend(block);
    // The pointer is loaded once, so the one tested is the one called even if another thread swaps
    // it. The tap runs with the mixer lock held, and a slow one delays whoever waits for the
    // mixer.
    if (void (*tap)(const ZZALOutputBlock*) = g_outputTap.load()) tap(&block);
    int64_t now = AudioClock_Now();
    g_lastBlockTimeNs.store(now);
    AudioClock_SetStart(now, frames, device->frequency);
}

// Positions change under the context lock, while the names of ended sources are gathered in an
// array and reported after the lock is released.
void zzalAdvanceSources(ALCdevice_struct* device, int32_t frames) {
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context || !device || device->frequency <= 0) return;
    uint32_t* stopped = nullptr;
    int32_t stoppedCount = 0;
    {
        AudioMutexLock hold(context->lock);
        int32_t playing = 0;
        for (ZZALSource* s = context->sourceHead; s; s = s->next) playing += s->state == ZZAL_PLAYING;
        stopped = static_cast<uint32_t*>(ZZAL_Alloc(sizeof(uint32_t) * std::max(playing, 1)));
        for (ZZALSource* s = context->sourceHead; s; s = s->next) {
            if (s->state != ZZAL_PLAYING || !s->currentBuffer) continue;
            // A source with this flag set sits out one advance and keeps its position.
            if (s->missedMixedBlock) {
                s->missedMixedBlock = false;
                continue;
            }
            const ZZALBuffer& buffer = *s->currentBuffer;
            int64_t n = s->firstBlockFrames >= 1 ? s->firstBlockFrames : frames;
            // The step counts in units of 1/16384 source frame. A 44100 Hz buffer on a 48000 Hz
            // device at pitch 1 gives 15052; over 480 frames that is 7224960, which splits into
            // 440 whole frames and a fraction of 16000.
            float step = static_cast<float>(buffer.frequency) * s->frequencyFactor * s->pitch /
                         static_cast<float>(device->frequency) * static_cast<float>(kMixFractionOne);
            // The cap of 2 to the power 30 keeps the conversion to an integer defined for a huge
            // step. A step that is zero, negative or NaN becomes 0 and leaves the position where
            // it is.
            int64_t wholeStep = step > 0.0f ? static_cast<int64_t>(std::min(step, 1073741824.0f)) : 0;
            int64_t total = wholeStep * n + s->fraction;
            ZZALMixPosition p{&buffer, s->offset + (total >> kMixFractionBits), total & kMixFractionMask, s->looping,
                              s->queueHead != nullptr};
            int32_t buffersLeft = 0;
            // The old offset is still in the source and goes along, so that a loop end crossed by
            // this move can be told from one already behind.
            bool goesOn = zzalSettleMixPosition(p, s->offset, buffersLeft);
            s->processed += buffersLeft;
            s->fraction = static_cast<uint32_t>(p.fraction);
            if (goesOn) {
                s->currentBuffer = const_cast<ZZALBuffer*>(p.buffer);
                s->offset = static_cast<uint32_t>(p.offset);
                continue;
            }
            s->state = ZZAL_STOPPED;
            s->offset = 0;
            // A queued source has played its last buffer and lets go of it; a source with a single
            // buffer keeps it.
            if (p.queued) s->currentBuffer = nullptr;
            // Without the array the sources still stop, but their names go unreported.
            if (stopped) stopped[stoppedCount++] = s->name;
        }
        context->blockMixed = false;
    }
    zzalOutputLogClear();
    // Called with the context lock released, so the handler may take it. The names are freed right
    // afterwards, so a handler that needs them later must copy them.
    auto handler = g_stoppedSourcesHandler.load();
    if (stoppedCount > 0 && handler) handler(stopped, stoppedCount);
    ZZAL_Free(stopped);
}

void zzalDeviceResync(ALCdevice_struct* device, int32_t frames) {
    if (!device || !device->resync.load()) return;
    if (device->frequency <= 0) {
        device->resync.store(false);  // no rate, no time to catch up with
        return;
    }
    // A surplus of zero or less means no extra time has passed and the sources stay put. The
    // request is cleared after the advance, so it remains visible while the catching up is under
    // way.
    int32_t surplus = AudioClock_WaitFrames(frames, device->frequency);
    if (surplus > 0) zzalAdvanceSources(device, surplus);
    device->resync.store(false);
}

int64_t zzalGetLastBlockTime() { return g_lastBlockTimeNs.load(); }

void zzalSetOutputTap(void (*tap)(const ZZALOutputBlock* block)) { g_outputTap.store(tap); }
void zzalSetLastBlockTime(int64_t timeNs) { g_lastBlockTimeNs.store(timeNs); }

void zzalSetStoppedSourcesHandler(void (*handler)(const uint32_t*, int32_t)) { g_stoppedSourcesHandler.store(handler); }
