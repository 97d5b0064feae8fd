// Ogg Vorbis decoding speed, in MB of 16-bit PCM per second, for mono
// 22 kHz, stereo 44.1 kHz and stereo 48 kHz files of 1 s and 60 s made by
// oggenc at qualities 0 and 10. Four decoders of each file, side by side:
//   bare      Tremor's ov_read in a loop over the file in memory (the floor)
//   whole     DecompressOgg, the whole sound into one core buffer
//   stream    a stream channel refilled as a decoder thread refills it
//   oggdec    `oggdec -b 16 -o -` with its output discarded (the float
//             decoder, a process of its own)
// Then 32 looping streams share one decoder thread while the silent device
// plays them, and every source is watched for running dry.
//
//   bench_audio_ogg [--streams-seconds S]   (5 by default; 30 for the full run)
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include <tremor/ivorbisfile.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Shape {
    const char* label;
    int rate;
    int channels;
    int seconds;
    int quality;
};

std::string g_dir;

std::string Make(const Shape& shape) {
    std::string base = g_dir + "/" + shape.label + "_" + std::to_string(shape.seconds) + "s_q" + std::to_string(shape.quality);
    std::string effects = shape.channels == 1 ? "synth " + std::to_string(shape.seconds) + " pinknoise sine 440"
                                              : "synth " + std::to_string(shape.seconds) + " pinknoise pinknoise";
    std::string command = "sox -n -b 16 -r " + std::to_string(shape.rate) + " -c " + std::to_string(shape.channels) + " '" +
                          base + ".wav' " + effects + " gain -12 && oggenc -Q -q " + std::to_string(shape.quality) +
                          " -o '" + base + ".ogg' '" + base + ".wav'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not make %s\n", base.c_str());
        std::exit(1);
    }
    return base + ".ogg";
}

std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The floor: Tremor alone, reading from memory into one 16 KB block.
struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t at;
};
size_t BareRead(void* out, size_t size, size_t count, void* source) {
    auto& file = *static_cast<MemoryFile*>(source);
    size_t n = std::min(size * count, file.bytes->size() - file.at);
    std::memcpy(out, file.bytes->data() + file.at, n);
    file.at += n;
    return n;
}
int BareSeek(void* source, ogg_int64_t offset, int origin) {
    auto& file = *static_cast<MemoryFile*>(source);
    int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(file.at) : static_cast<int64_t>(file.bytes->size());
    int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(file.bytes->size())) return -1;
    file.at = static_cast<size_t>(to);
    return 0;
}
int BareClose(void*) { return 0; }
long BareTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->at); }

int64_t DecodeBare(const std::vector<uint8_t>& bytes) {
    MemoryFile file{&bytes, 0};
    OggVorbis_File decoder;
    if (ov_open_callbacks(&file, &decoder, nullptr, 0, ov_callbacks{BareRead, BareSeek, BareClose, BareTell}) != 0) return 0;
    static char block[16384];
    int64_t total = 0;
    int bitstream = 0;
    for (long n; (n = ov_read(&decoder, block, sizeof block, &bitstream)) > 0;) total += n;
    ov_clear(&decoder);
    return total;
}

int64_t DecodeWhole(const std::vector<uint8_t>& bytes) {
    OggSound asset;
    asset.name = "bench";
    asset.oggImage = bytes.data();
    asset.oggImageLength = static_cast<int32_t>(bytes.size());
    uint32_t buffer = DecompressOgg(&asset);
    int32_t size = 0;
    zzalGetBufferi(buffer, ZZAL_SIZE, &size);
    zzalBufferOwnData(buffer);
    zzalDeleteBuffers(1, &buffer);
    return size;
}

class BenchOwner : public OggChannelOwner {
public:
    BenchOwner() { AudioMutex_Create(lock); }
    ~BenchOwner() { AudioMutex_Destroy(lock); }
};

// The refill a decoder thread runs, with the source played out at once:
// each round both buffers come back processed and are decoded again.
int64_t DecodeStream(const std::vector<uint8_t>& bytes, uint32_t source) {
    OggSound asset;
    asset.name = "bench";
    asset.oggImage = bytes.data();
    asset.oggImageLength = static_cast<int32_t>(bytes.size());
    BenchOwner owner;
    int64_t total = 0;
    {
        SOggChannel channel;
        channel.owner = &owner;
        channel.Init(source);
        channel.asset = &asset;
        channel.active = true;
        ogg_open_stream(channel);
        if (channel.info) total = channel.pcmTotal * 2 * channel.info->channels;
        while (channel.active) {
            zzalSourceStop(source);
            ogg_update_stream(channel);
        }
    }
    return total;
}

double RunOggdec(const std::string& path) {
    std::string command = "oggdec -Q -b 16 -o - '" + path + "' > /dev/null";
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0.0;
    return Since(start);
}

// The best of a few runs: seconds taken and bytes of PCM made.
template <typename Decode>
double Best(int runs, int64_t& bytes, Decode decode) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        bytes = decode();
        best = std::min(best, Since(start));
    }
    return best;
}

void QuietLog(int32_t, const char*, ...) {}

// 32 looping stereo streams on one decoder thread while the silent device
// plays them; a source with nothing left to play counts as running dry.
void StreamsOnOneThread(const std::vector<uint8_t>& image, double seconds) {
    static const ZZAL_LogFunction quiet = QuietLog;
    ZZAL_SetLoggingFunction(&quiet);
    g_AudioConfig = AudioEngineConfig{};
    ZZAL_Init();
    OggSound asset;
    asset.name = "stream";
    asset.oggImage = image.data();
    asset.oggImageLength = static_cast<int32_t>(image.size());
    // Channels 0, 4, 8, ... all belong to thread 0.
    for (int32_t i = 0; i < 32; ++i) {
        OggVoice voice;
        voice.sourceSlot = 4 * i;
        voice.loop = true;
        g_OggAudio.PlaySound(&asset, &voice, -1);
    }
    usleep(200000);  // the first pass primes every stream
    int64_t dry = 0, looks = 0;
    auto start = Clock::now();
    while (Since(start) < seconds) {
        for (int32_t i = 0; i < 32; ++i) {
            int32_t queued = 0, processed = 0;
            zzalGetSourcei(g_AudioSourceNames[4 * i], ZZAL_BUFFERS_QUEUED, &queued);
            zzalGetSourcei(g_AudioSourceNames[4 * i], ZZAL_BUFFERS_PROCESSED, &processed);
            dry += queued - processed <= 0;
            ++looks;
        }
        usleep(2000);
    }
    ZZAL_Shutdown();
    ZZAL_SetLoggingFunction(nullptr);
    std::printf("\n32 stereo 44.1 kHz streams on one decoder thread for %.0f s: %lld of %lld looks found a source dry (%s)\n",
                seconds, static_cast<long long>(dry), static_cast<long long>(looks), dry == 0 ? "target met" : "TARGET MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    double streamSeconds = 5.0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--streams-seconds") == 0 && i + 1 < argc) streamSeconds = std::atof(argv[++i]);
    char pattern[] = "/tmp/bench-audio-ogg-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    g_dir = pattern;

    static const ZZAL_LogFunction quiet = QuietLog;
    ZZAL_SetLoggingFunction(&quiet);
    ALCcontext_struct* context = zzalcCreateContext(nullptr);
    zzalcMakeContextCurrent(context);
    uint32_t source = 0;
    zzalGenSources(1, &source);

    const Shape shapes[] = {
        {"mono22k", 22050, 1, 1, 0}, {"mono22k", 22050, 1, 1, 10}, {"mono22k", 22050, 1, 60, 0}, {"mono22k", 22050, 1, 60, 10},
        {"st44k", 44100, 2, 1, 0},   {"st44k", 44100, 2, 1, 10},   {"st44k", 44100, 2, 60, 0},   {"st44k", 44100, 2, 60, 10},
        {"st48k", 48000, 2, 1, 0},   {"st48k", 48000, 2, 1, 10},   {"st48k", 48000, 2, 60, 0},   {"st48k", 48000, 2, 60, 10},
    };
    std::printf("Ogg decoding, MB of PCM per second (best of several runs; the machine is shared, so figures move)\n");
    std::printf("%-20s %9s %9s %9s %9s   %11s %11s\n", "file", "bare", "whole", "stream", "oggdec", "whole/bare", "stream/bare");
    std::string streamFile;
    for (const Shape& shape : shapes) {
        std::string path = Make(shape);
        if (shape.rate == 44100 && shape.seconds == 60 && shape.quality == 10) streamFile = path;
        std::vector<uint8_t> bytes = Read(path);
        const int runs = shape.seconds == 1 ? 20 : 3;
        int64_t bareBytes = 0, wholeBytes = 0, streamBytes = 0;
        double bare = Best(runs, bareBytes, [&] { return DecodeBare(bytes); });
        double whole = Best(runs, wholeBytes, [&] { return DecodeWhole(bytes); });
        double stream = Best(runs, streamBytes, [&] { return DecodeStream(bytes, source); });
        double oggdec = 1e30;
        for (int i = 0; i < std::min(runs, 3); ++i) oggdec = std::min(oggdec, RunOggdec(path));
        auto mbps = [&](double seconds) { return static_cast<double>(bareBytes) / 1e6 / seconds; };
        char label[64];
        std::snprintf(label, sizeof label, "%s %2ds q%d", shape.label, shape.seconds, shape.quality);
        std::printf("%-20s %9.1f %9.1f %9.1f %9.1f   %11.3f %11.3f%s\n", label, mbps(bare), mbps(whole), mbps(stream),
                    mbps(oggdec), whole / bare, stream / bare,
                    wholeBytes != bareBytes || streamBytes != bareBytes ? "  (decoded sizes differ)" : "");
    }
    std::printf("target: whole/bare and stream/bare at or below 1.1\n");
    zzalDeleteSources(1, &source);
    zzalcMakeContextCurrent(nullptr);
    zzalcDestroyContext(context);
    ZZAL_SetLoggingFunction(nullptr);

    StreamsOnOneThread(Read(streamFile), streamSeconds);
    std::system(("rm -rf '" + g_dir + "'").c_str());
    return 0;
}
