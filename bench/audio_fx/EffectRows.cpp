// Every effect type on blocks of white noise at 48 kHz, 2000 blocks of 1024
// frames (about 43 s of sound) in three shapes: stereo in blocks of 1024,
// stereo in blocks of 256, and mono in blocks of 1024. Beside each, sox
// applies an effect of the same family to the same noise as a float file,
// with `-n` output, the way a sox user writes it:
//   the five filters   `biquad` with the cookbook coefficients of the
//                      effect's default parameters
//   the equaliser      `highpass`, `bass`, `equalizer` x4, `treble`,
//                      `lowpass`, beside an equaliser with all 8 bands
//   delay, reverb,     `echo`, `reverb`, `tremolo`
//   tremolo
// sox's figure is its time for the command less its time for reading the
// same file with no effect (the best of five, and of three for the engine, in processor time
// of sox and of the engine's thread), so "ratio" is the
// engine's time over the time sox spends in its effect (1.0 = as fast,
// higher = the engine is slower). "allocs" counts engine allocations made
// during processing: the equaliser's scratch block, once, and nothing else.
#include "bench/audio_fx/EffectRows.h"
#include "bench/support/BenchTiming.h"
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/AudioEffectParams.h"
#include "ZZAL/src/EQEffect.h"
#include "ZZAL/src/ZZALHost.h"
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Processor time, not wall time: the machine the bench runs on is often
// busy with other work, which stretches wall time but not these.
double ThreadSeconds() { return Bench_ThreadCpuNs() * 1e-9; }

double ChildrenSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

constexpr int kRate = 48000;
constexpr int64_t kTotalFrames = 2000 * 1024;

struct Shape {
    int channels;
    int blockFrames;
};
const Shape kShapes[] = {{2, 1024}, {2, 256}, {1, 1024}};

int g_allocations = 0;
void* CountingAlloc(uint64_t size) {
    ++g_allocations;
    return malloc(size);
}
void* CountingAllocAligned(int32_t, uint64_t size) { return aligned_alloc(16, size); }
void CountingFree(void* pointer) { free(pointer); }

// b0 b1 b2 a0 a1 a2 of a cookbook filter, as a sox user hands them to `biquad`.
std::string BiquadArguments(AudioEffectType type, double f0, double q, double gain) {
    double w0 = 2 * M_PI * f0 / kRate, c = std::cos(w0), s = std::sin(w0), alpha = s / (2 * q);
    double A = std::sqrt(gain), t = 2 * std::sqrt(A) * alpha;
    double k[6];
    switch (type) {
        case AudioEffectType::LPF2: k[0] = (1 - c) / 2, k[1] = 1 - c, k[2] = (1 - c) / 2, k[3] = 1 + alpha, k[4] = -2 * c, k[5] = 1 - alpha; break;
        case AudioEffectType::HPF2: k[0] = (1 + c) / 2, k[1] = -(1 + c), k[2] = (1 + c) / 2, k[3] = 1 + alpha, k[4] = -2 * c, k[5] = 1 - alpha; break;
        case AudioEffectType::PeakEQ: k[0] = 1 + alpha * A, k[1] = -2 * c, k[2] = 1 - alpha * A, k[3] = 1 + alpha / A, k[4] = -2 * c, k[5] = 1 - alpha / A; break;
        case AudioEffectType::LoShelf:
            k[0] = A * ((A + 1) - (A - 1) * c + t), k[1] = 2 * A * ((A - 1) - (A + 1) * c), k[2] = A * ((A + 1) - (A - 1) * c - t);
            k[3] = (A + 1) + (A - 1) * c + t, k[4] = -2 * ((A - 1) + (A + 1) * c), k[5] = (A + 1) + (A - 1) * c - t;
            break;
        default:  // HiShelf
            k[0] = A * ((A + 1) + (A - 1) * c + t), k[1] = -2 * A * ((A - 1) + (A + 1) * c), k[2] = A * ((A + 1) + (A - 1) * c - t);
            k[3] = (A + 1) - (A - 1) * c + t, k[4] = 2 * ((A - 1) - (A + 1) * c), k[5] = (A + 1) - (A - 1) * c - t;
            break;
    }
    std::string text = "biquad";
    char number[40];
    for (double v : k) {
        snprintf(number, sizeof number, " %.17g", v / k[3]);
        text += number;
    }
    return text;
}

std::vector<double> Defaults(AudioEffectType type) {
    const AudioEffectDescriptor& descriptor = g_AudioEffectDescriptors[static_cast<int>(type)];
    std::vector<double> params;
    for (int i = 0; i < descriptor.paramCount; ++i) params.push_back(descriptor.params[i].defaultValue);
    return params;
}

// The equaliser's bands: what the sox twin's eight filters do, as effects.
struct Band {
    AudioEffectType type;
    std::vector<double> params;
};
const Band kBands[] = {{AudioEffectType::HPF2, {0, 60, 1}},          {AudioEffectType::LoShelf, {0, 200, 1, 0.5}},
                       {AudioEffectType::PeakEQ, {0, 500, 1, 0.5}},   {AudioEffectType::PeakEQ, {0, 1000, 1, 1.41}},
                       {AudioEffectType::PeakEQ, {0, 2500, 1, 0.71}}, {AudioEffectType::PeakEQ, {0, 5000, 1, 1.41}},
                       {AudioEffectType::HiShelf, {0, 8000, 1, 0.5}}, {AudioEffectType::LPF2, {0, 16000, 1}}};
const char* kSoxEqualiser =
    "highpass 60 1q bass -6 200 1q equalizer 500 1q -6 equalizer 1000 1q 3 equalizer 2500 1q -3 "
    "equalizer 5000 1q 3 treble -6 8000 1q lowpass 16000 1q";

struct Row {
    const char* label;
    AudioEffectType type;
    std::string soxEffect;
};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    const AudioEffectType filters[] = {AudioEffectType::HPF2, AudioEffectType::LPF2, AudioEffectType::PeakEQ,
                                       AudioEffectType::HiShelf, AudioEffectType::LoShelf};
    for (AudioEffectType type : filters) {
        std::vector<double> p = Defaults(type);
        rows.push_back({g_AudioEffectDescriptors[static_cast<int>(type)].effectName, type,
                        BiquadArguments(type, p[1], p[2], p.size() > 3 ? p[3] : 1.0)});
    }
    rows.push_back({"EQEffect (8 bands)", AudioEffectType::EQ, kSoxEqualiser});
    rows.push_back({"DelayEffect", AudioEffectType::Delay, "echo 0.8 0.9 200 0.5"});
    rows.push_back({"Reverb1Effect", AudioEffectType::Reverb1, "reverb 70 10"});
    rows.push_back({"TremoloEffect", AudioEffectType::Tremolo, "tremolo 5 100"});
    return rows;
}

// The engine's time for the whole noise through one new effect of the row's
// type in the shape's blocks; the allocations made meanwhile are counted.
double EngineSeconds(const Row& row, const Shape& shape, const std::vector<float>& noise, int& allocations) {
    const DeviceFormat format{kRate, shape.channels};
    std::shared_ptr<AudioEffect> effect = AudioEffect::Create(row.type, nullptr, format);
    std::vector<std::shared_ptr<AudioEffect>> bands;
    if (row.type == AudioEffectType::EQ) {
        for (const Band& band : kBands) {
            bands.push_back(AudioEffect::Create(band.type, band.params.data(), format));
            static_cast<EQEffect&>(*effect).SetSubEffect(static_cast<int>(bands.size()) - 1, bands.back());
        }
    }
    size_t blockSamples = static_cast<size_t>(shape.blockFrames) * shape.channels;
    std::vector<float> block(blockSamples);
    g_allocations = 0;
    double start = ThreadSeconds();
    for (size_t at = 0; at + blockSamples <= noise.size(); at += blockSamples) {
        memcpy(block.data(), noise.data() + at, blockSamples * sizeof(float));
        effect->Process(block.data(), shape.channels, shape.blockFrames);
    }
    double seconds = ThreadSeconds() - start;
    allocations = g_allocations;
    return seconds;
}

double SoxSeconds(const std::string& file, int channels, const std::string& effect) {
    std::string command = "sox -t f32 -r " + std::to_string(kRate) + " -c " + std::to_string(channels) + " '" + file +
                          "' -n " + effect;
    double start = ChildrenSeconds();
    if (std::system(command.c_str()) != 0) return -1;
    return ChildrenSeconds() - start;
}

template <typename Run>
double Best(Run run, int runs) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        double seconds = run();
        if (seconds >= 0 && (best < 0 || seconds < best)) best = seconds;
    }
    return best;
}

}  // namespace

void PrintEffectRows() {
    const ZZAL_AllocatorFunctions counting = {CountingAlloc, CountingAllocAligned, CountingFree};
    ZZAL_SetAllocatorFunctions(&counting);
    char directory[] = "/tmp/bench_audio_fx_XXXXXX";
    if (!mkdtemp(directory)) {
        std::printf("effect rows: skipped (no temporary directory)\n");
        return;
    }
    std::vector<Row> rows = Rows();
    std::printf("%-20s %-12s %10s %10s %10s %7s %10s %7s\n", "effect", "shape", "engine", "sox", "sox+read", "ratio",
                "ratio+read", "allocs");
    std::printf("%-20s %-12s %10s %10s %10s\n", "", "", "frames/us", "frames/us", "frames/us");
    for (int channels : {2, 1}) {
        // One noise file per layout, read by sox and by the engine alike.
        std::string file = std::string(directory) + "/noise" + std::to_string(channels) + ".f32";
        std::string make = "sox -R -n -t f32 -r " + std::to_string(kRate) + " -c " + std::to_string(channels) + " '" +
                           file + "' synth " + std::to_string(kTotalFrames) + "s whitenoise vol 0.5";
        if (std::system(make.c_str()) != 0) {
            std::printf("effect rows: skipped (sox could not make the noise)\n");
            return;
        }
        std::vector<float> noise(static_cast<size_t>(kTotalFrames) * channels);
        if (FILE* in = fopen(file.c_str(), "rb")) {
            size_t read = fread(noise.data(), sizeof(float), noise.size(), in);
            fclose(in);
            if (read != noise.size()) std::printf("(short noise file: %zu samples)\n", read);
        }
        double soxRead = Best([&] { return SoxSeconds(file, channels, ""); }, 5);
        for (const Row& row : rows) {
            double soxTotal = Best([&] { return SoxSeconds(file, channels, row.soxEffect); }, 5);
            double soxEffect = soxTotal - soxRead;
            for (const Shape& shape : kShapes) {
                if (shape.channels != channels) continue;
                int allocations = 0;
                double engine = Best([&] { return EngineSeconds(row, shape, noise, allocations); }, 3);
                char label[32];
                snprintf(label, sizeof label, "%s x%d", channels == 2 ? "stereo" : "mono", shape.blockFrames);
                double frames = static_cast<double>(kTotalFrames);
                std::printf("%-20s %-12s %10.2f %10.2f %10.2f %7.2f %10.2f %7d\n", row.label, label,
                            frames / engine / 1e6, soxEffect > 0 ? frames / soxEffect / 1e6 : 0.0,
                            frames / soxTotal / 1e6, soxEffect > 0 ? engine / soxEffect : 0.0, engine / soxTotal,
                            allocations);
            }
        }
        unlink(file.c_str());
    }
    rmdir(directory);
    ZZAL_SetAllocatorFunctions(nullptr);
    std::printf("(ratio: the engine's time over sox's time in its effect, without reading the file;\n"
                " ratio+read: over sox's whole command, reading the file included)\n");
}
