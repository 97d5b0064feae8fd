// The same shape rendered by OpenAL Soft through its loopback device: float
// stereo at 48 kHz, HRTF off, every source on the linear resampler. Kept
// apart from the engine's headers, whose device and context carry the same
// struct names as OpenAL's opaque ones.
#include "bench/audio_mix/MixShape.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <chrono>
#include <cstring>

namespace {

// The index of OpenAL Soft's linear resampler, or -1.
ALint LinearResampler() {
    // The function belongs to an extension, so it is looked up at run time; without it the caller
    // leaves each source on its default resampler.
    auto getStringi = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
    if (!getStringi) return -1;
    ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < count; ++i)
        if (strcmp(getStringi(AL_RESAMPLER_NAME_SOFT, i), "Linear") == 0) return i;
    return -1;
}

}  // namespace

double RenderWithOpenAL(const MixShape& shape, int blocks) {
    // The null device asks for functions tied to no device, since these are needed before one can
    // be opened.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples) return -1;
    ALCdevice* device = openLoopback(nullptr);
    if (!device) return -1;
    // A loopback device has no hardware to take a format from, so the list states it, and it must
    // match the float stereo buffer rendered into below. The closing 0 ends the list.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kMixRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, 256,
                                 ALC_STEREO_SOURCES, 256, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return -1;
    }
    // The al calls act on the current context, so this comes before the resampler query and before
    // any buffer or source is made.
    alcMakeContextCurrent(context);
    ALint linear = LinearResampler();
    ALenum format = shape.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    std::vector<ALuint> buffers(shape.sources), sources(shape.sources);
    alGenBuffers(shape.sources, buffers.data());
    alGenSources(shape.sources, sources.data());
    for (int s = 0; s < shape.sources; ++s) {
        std::vector<int16_t> samples = MixShapeSamples(shape, s);
        // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400
        // bytes. OpenAL copies the data, so the vector may go at the end of the pass.
        alBufferData(buffers[s], format, samples.data(), static_cast<ALsizei>(samples.size() * 2), shape.rate);
        alSourcei(sources[s], AL_BUFFER, static_cast<ALint>(buffers[s]));
        // At pitch 1.3 the one-second sound runs out after about 0.77 s; looping keeps the source
        // mixing however many blocks are asked for.
        alSourcei(sources[s], AL_LOOPING, AL_TRUE);
        alSourcef(sources[s], AL_PITCH, kMixPitch);
        if (linear >= 0) alSourcei(sources[s], AL_SOURCE_RESAMPLER_SOFT, linear);
        float position[3];
        MixShapePosition(shape, s, position);
        alSource3f(sources[s], AL_POSITION, position[0], position[1], position[2]);
    }
    alSourcePlayv(shape.sources, sources.data());
    std::vector<float> out(kMixBlock * 2);
    // Setup stays outside the timing. The device renders only when asked, so 60 blocks of 800
    // frames, one second of audio, take just the time the mixing needs.
    auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b) renderSamples(device, out.data(), kMixBlock);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Sources go before buffers, because a buffer still attached to a source cannot be deleted;
    // likewise the context is released before it is destroyed, and destroyed before its device
    // closes.
    alDeleteSources(shape.sources, sources.data());
    alDeleteBuffers(shape.sources, buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return seconds;
}
