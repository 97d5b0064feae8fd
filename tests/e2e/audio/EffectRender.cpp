// Offline render of raw float frames through the main bus of a mixer whose
// effect slots hold the effects named on the command line, in 1024-frame
// blocks on a 48 kHz device, as the output thread would run them.
//
//   effect_render IN.f32 OUT.f32 CHANNELS EFFECT...
//
// EFFECT is the effect's name and its parameters in table order, e.g.
// "LPF2Effect:0,1000,1.5"; "+PeakEQEffect:0,1000,1,2" makes a band of the
// equaliser named before it instead of taking a slot.
#include "ZZAL/src/AudioEffectParams.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/EQEffect.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 1024;

std::shared_ptr<AudioEffect> MakeEffect(const std::string& text, const DeviceFormat& format) {
    size_t colon = text.find(':');
    const AudioEffectDescriptor* descriptor = AudioEffect_FindDescriptor(text.substr(0, colon).c_str());
    if (!descriptor) return nullptr;
    std::vector<double> params;
    if (colon != std::string::npos) {
        std::stringstream values(text.substr(colon + 1));
        for (std::string value; std::getline(values, value, ',');) params.push_back(std::atof(value.c_str()));
    }
    if (static_cast<int>(params.size()) != descriptor->paramCount) return nullptr;
    auto type = static_cast<AudioEffectType>(descriptor - g_AudioEffectDescriptors);
    return AudioEffect::Create(type, params.data(), format);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: effect_render IN.f32 OUT.f32 CHANNELS EFFECT...\n");
        return 2;
    }
    int32_t channels = std::atoi(argv[3]);
    const DeviceFormat format{kRate, channels};
    AudioMixer mixer;
    g_AudioMixer = &mixer;
    std::vector<std::shared_ptr<AudioEffect>> bands;  // held as the effect registry would
    EQEffect* equaliser = nullptr;
    int slot = 0, band = 0;
    for (int i = 4; i < argc; ++i) {
        std::string text = argv[i];
        bool isBand = text[0] == '+';
        std::shared_ptr<AudioEffect> effect = MakeEffect(isBand ? text.substr(1) : text, format);
        if (!effect || (isBand && !equaliser) || slot == kMixerBusEffectSlots) {
            fprintf(stderr, "effect_render: cannot place %s\n", argv[i]);
            return 2;
        }
        if (isBand) {
            equaliser->SetSubEffect(band++, effect);
            bands.push_back(effect);
        } else {
            equaliser = dynamic_cast<EQEffect*>(effect.get());
            band = 0;
            mixer.MainBus()->SetEffect(slot++, effect);
        }
    }

    std::ifstream file(argv[1], std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy(bytes.begin(), bytes.begin() + samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    std::vector<float> rendered(samples.size(), 0.0f);
    size_t totalFrames = samples.size() / channels;
    for (size_t at = 0; at < totalFrames; at += kBlock) {
        int32_t frames = static_cast<int32_t>(std::min<size_t>(kBlock, totalFrames - at));
        size_t first = at * channels;
        mixer.Prepare(channels, channels, frames);
        std::copy(samples.begin() + first, samples.begin() + first + static_cast<size_t>(frames) * channels,
                  mixer.MainBus()->Input().Data());
        mixer.Process(rendered.data() + first, channels, frames);
    }
    g_AudioMixer = nullptr;
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(rendered.data()), static_cast<std::streamsize>(rendered.size() * sizeof(float)));
    return out ? 0 : 1;
}
