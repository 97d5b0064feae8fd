// The shape rendered by the runner's audio engine, as a device thread drives it.
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALPanning.h"
#include "bench/audio_mix/MixShape.h"
#include <chrono>

// Mixes on the calling thread with a device struct filled in by hand, and returns the seconds
// spent in the block loop alone; building the buses, buffers and sources is not timed.
double RenderWithEngine(const MixShape& shape, int blocks) {
    ALCdevice_struct device;
    device.format = ZZAL_FORMAT_STEREO_FLOAT32;
    device.frequency = kMixRate;
    zzalSetUpPanning(&device);
    ALCcontext_struct* context = zzalcCreateContext(&device);
    zzalcMakeContextCurrent(context);
    double seconds;
    {
        AudioMixer mixer;
        g_AudioMixer = &mixer;
        std::vector<MixerBus*> buses = {mixer.MainBus()};
        // Sized up front and never grown, so the emitter addresses handed to RouteEmitter stay
        // valid while the mixer lives.
        std::vector<MixerEmitter> emitters(4);
        if (shape.fourBuses) {
            // Drops the main bus from the list, so with four buses no source is assigned to it
            // directly.
            buses.clear();
            for (int b = 0; b < 4; ++b) {
                MixerBus* bus = mixer.FindBus(mixer.AddBus());
                bus->SetEffect(0, mixer.GetEffect(mixer.CreateEffect(AudioEffectType::Compressor, nullptr)));
                bus->SetEffect(1, mixer.GetEffect(mixer.CreateEffect(AudioEffectType::Bitcrusher, nullptr)));
                mixer.RouteEmitter(&emitters[b], bus);
                buses.push_back(bus);
            }
        }
        int32_t format = shape.channels == 1 ? ZZAL_FORMAT_MONO16 : ZZAL_FORMAT_STEREO16;
        std::vector<std::vector<int16_t>> samples;
        for (int s = 0; s < shape.sources; ++s) {
            // Growing the outer vector moves the inner ones without moving their samples, so
            // pointers passed to zzalBufferData earlier still hold.
            samples.push_back(MixShapeSamples(shape, s));
            uint32_t buffer = 0, source = 0;
            zzalGenBuffers(1, &buffer);
            // The size is in bytes, two per 16-bit sample.
            zzalBufferData(buffer, format, samples.back().data(), static_cast<int32_t>(samples.back().size() * 2),
                           shape.rate);
            zzalGenSources(1, &source);
            zzalSourcei(source, ZZAL_BUFFER, static_cast<int32_t>(buffer));
            zzalSourcei(source, ZZAL_LOOPING, 1);
            zzalSourcef(source, ZZAL_PITCH, kMixPitch);
            float position[3];
            MixShapePosition(shape, s, position);
            zzalSource3f(source, ZZAL_POSITION, position[0], position[1], position[2]);
            // Deals sources out in turn: with 16 sources and 4 buses, sources 0, 4, 8 and 12 share
            // the first bus. With one bus the index is always 0.
            zzalSourceSetBus(source, buses[static_cast<size_t>(s) % buses.size()]);
            zzalSourcePlay(source);
        }
        std::vector<float> out(kMixBlock * 2);
        auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b) {
            zzalMixDevice(&device, out.data(), kMixBlock);
            // Moves the sources on by the same 800 frames just mixed, so that the next block
            // continues from there.
            zzalAdvanceSources(&device, kMixBlock);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Cleared before the scope ends, since the global points at a local mixer.
        g_AudioMixer = nullptr;
    }
    for (ZZALSource* s = context->sourceHead; s;) {
        // Read before the delete, which takes the link with it.
        ZZALSource* next = s->next;
        delete s;
        s = next;
    }
    for (ZZALBuffer* b = context->bufferHead; b;) {
        ZZALBuffer* next = b->next;
        delete b;
        b = next;
    }
    zzalcMakeContextCurrent(nullptr);
    zzalcDestroyContext(context);
    return seconds;
}
