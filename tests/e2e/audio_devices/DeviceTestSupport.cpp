/*
 * Makes a known signal, gets it both as a render by an external program and as a recording read
 * from a WAV file, and measures how far the two agree. Samples written by WriteMonoWav16 go to the
 * renderer through RenderOffline, which reads the result back with ReadWavAsFloat, while
 * PlayThroughEngine hands samples to the running engine. CompareRecording then takes both as
 * interleaved stereo floats, so its indices are frames and each one covers two samples. The
 * remaining functions are small probes of signal, threads and time that keep no state.
 */
#include "DeviceTestSupport.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALCore.h"
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// Appends the value's bytes as they lie in memory, which gives the little-endian order WAV needs
// only on a little-endian host.
void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
// Copies the bytes out because a chunk may start at an unaligned offset. The caller must have
// checked that four bytes remain at `at`.
uint32_t Get32(const std::vector<char>& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t Get16(const std::vector<char>& b, size_t at) {
    uint16_t v;
    memcpy(&v, b.data() + at, 2);
    return v;
}

std::vector<int16_t> g_playing;  // the samples the engine's buffer refers to

}  // namespace

std::vector<int16_t> TestTone() {
    std::vector<int16_t> tone(24000);
    for (size_t i = 0; i < tone.size(); ++i) {
        double t = static_cast<double>(i) / 48000.0;
        // Phase is the integral of frequency: the derivative 300 + 1200t is 300 at t = 0 and 900
        // at t = 0.5. Using frequency times t with a moving frequency would overshoot the end
        // pitch.
        double cycles = 300.0 * t + 600.0 * t * t;  // 300 Hz rising to 900 Hz over the 0.5 s
        tone[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * cycles)));
    }
    return tone;
}

bool WriteMonoWav16(const std::string& path, const std::vector<int16_t>& samples, int32_t rate) {
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string header = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36.
    Put32(header, 36 + bytes);
    header += "WAVEfmt ";
    Put32(header, 16);
    Put16(header, 1);
    Put16(header, 1);
    Put32(header, static_cast<uint32_t>(rate));
    Put32(header, static_cast<uint32_t>(rate) * 2);
    Put16(header, 2);
    Put16(header, 16);
    header += "data";
    Put32(header, bytes);
    std::ofstream file(path, std::ios::binary);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return static_cast<bool>(file);
}

std::vector<float> ReadWavAsFloat(const std::string& path, int32_t* channels) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(b.data() + 8, "WAVE", 4) != 0) return {};
    uint16_t tag = 0, bits = 0, count = 0;
    // Walks the chunks in file order, so fmt has to come before data; otherwise the tag is still 0
    // and the result is empty.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = Get32(b, at + 4);
        size_t body = at + 8;
        if (memcmp(b.data() + at, "fmt ", 4) == 0 && body + 16 <= b.size()) {
            tag = Get16(b, body);
            count = Get16(b, body + 2);
            bits = Get16(b, body + 14);
            // An extensible header keeps the real format tag in the first two bytes of its
            // sub-format field, 24 bytes into the chunk.
            if (tag == 0xFFFE && body + 26 <= b.size()) tag = Get16(b, body + 24);
        } else if (memcmp(b.data() + at, "data", 4) == 0) {
            // A data size larger than the file is cut to the bytes present, so a recording whose
            // header was never completed can still be read.
            size_t end = std::min(b.size(), body + size);
            std::vector<float> out;
            if (tag == 3 && bits == 32) {
                for (size_t i = body; i + 4 <= end; i += 4) {
                    float v;
                    memcpy(&v, b.data() + i, 4);
                    out.push_back(v);
                }
            } else if (tag == 1 && bits == 16) {
                for (size_t i = body; i + 2 <= end; i += 2) out.push_back(static_cast<int16_t>(Get16(b, i)) / 32768.0f);
            }
            if (channels) *channels = count;
            return out;
        }
        // Chunks are padded to even length: a 5-byte body is followed by one byte that its size
        // does not count.
        at = body + size + (size & 1);
    }
    return {};
}

std::vector<float> RenderOffline(const std::string& wav, double seconds) {
    std::string out = wav + ".render.wav";
    std::string command = std::string(QX_AUDIO_RENDER) + " '" + wav + "' '" + out + "' --seconds " +
                          std::to_string(seconds) + " --non-spatial --listener-along-z";
    if (std::system(command.c_str()) != 0) return {};
    return ReadWavAsFloat(out);
}

void PlayThroughEngine(const std::vector<int16_t>& samples, int32_t rate) {
    g_playing = samples;
    uint32_t buffer = 0;
    zzalGenBuffers(1, &buffer);
    zzalBufferData(buffer, ZZAL_FORMAT_MONO16, g_playing.data(), static_cast<int32_t>(g_playing.size() * 2), rate);
    uint32_t source = g_AudioSourceNames[0];
    zzalSourcei(source, ZZAL_BUFFER, static_cast<int32_t>(buffer));
    zzalSourcei(source, ZZAL_DISTANCE_MODEL, 0);
    zzalSourcei(source, ZZAL_NON_SPATIAL, 1);
    zzalSource3f(source, ZZAL_POSITION, 0, 0, 0);
    ZZAL_Tick();
    zzalSourcePlay(source);
}

namespace {

// Samples of the stretch heard[h, h + length) beyond the tolerance from
// rendered[r, ...) (past the render's end it is silence); stops counting
// at `limit`.
size_t Mismatches(const std::vector<float>& heard, size_t h, const std::vector<float>& rendered, size_t r,
                  size_t length, float tolerance, size_t limit) {
    size_t count = 0;
    // Once `limit` is reached the count equals it, so a candidate no better than the best so far
    // is dropped early and can never replace it.
    for (size_t i = 0; i < 2 * length && count < limit; ++i) {
        float expected = 2 * r + i < rendered.size() ? rendered[2 * r + i] : 0.0f;
        if (std::fabs(heard[2 * h + i] - expected) > tolerance) ++count;
    }
    return count;
}

}  // namespace

RecordingMatch CompareRecording(const std::vector<float>& heard, const std::vector<float>& rendered, float tolerance) {
    RecordingMatch match;
    size_t heardFrames = heard.size() / 2, renderedFrames = rendered.size() / 2;
    // The recording is cut only at exact zeros, while the render counts as silent within the
    // tolerance.
    auto heardSilent = [&](size_t f) { return heard[2 * f] == 0.0f && heard[2 * f + 1] == 0.0f; };
    auto renderedSilent = [&](size_t f) {
        return f >= renderedFrames || (std::fabs(rendered[2 * f]) <= tolerance && std::fabs(rendered[2 * f + 1]) <= tolerance);
    };
    size_t h = 0, r = 0;
    while (h < heardFrames) {
        size_t silentStart = h;
        while (h < heardFrames && heardSilent(h)) ++h;
        if (h == heardFrames) break;
        size_t end = h;
        while (end < heardFrames && !heardSilent(end)) ++end;
        size_t length = end - h;
        // Candidates in order: where the last stretch ended, then past
        // silent render frames, then earlier and earlier.
        std::vector<size_t> candidates = {r};
        // Frame `ahead` must be silent before the one after it becomes a candidate, so the search
        // never skips a sounding render frame.
        for (size_t ahead = r; ahead < renderedFrames && renderedSilent(ahead); ++ahead) candidates.push_back(ahead + 1);
        for (size_t back = r; back > 0; --back) candidates.push_back(back - 1);
        size_t best = SIZE_MAX, bestAt = r;
        for (size_t at : candidates) {
            size_t count = Mismatches(heard, h, rendered, at, length, tolerance, best);
            // Strictly less, so on a tie the earlier candidate wins and continuing in place is
            // preferred to a replay.
            if (count < best) {
                best = count;
                bestAt = at;
            }
            if (best == 0) break;
        }
        // Silence the render does not have in that place is a gap.
        if (match.framesCompared > 0 && (bestAt < r || h - silentStart != bestAt - r)) ++match.gaps;
        match.framesCompared += length;
        match.beyondTolerance += best;
        r = bestAt + length;
        h = end;
    }
    return match;
}

// Counts samples, not frames, so for stereo input the frame is half the result.
int64_t FirstSound(const std::vector<float>& samples) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f) return static_cast<int64_t>(i);
    return -1;
}

double PowerAt(const std::vector<float>& samples, double frequency, double rate) {
    // The sum is not normalised and grows with the number of samples, so only results from equally
    // long inputs can be compared.
    double k = 2 * std::cos(2 * M_PI * frequency / rate), s1 = 0, s2 = 0;
    for (float x : samples) {
        double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

int32_t ThreadCount() {
    int32_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// The condition is tested before the deadline, so it runs at least once even with zero seconds,
// and once more after the last sleep.
bool WaitUntil(const std::function<bool()>& condition, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string TemporaryFolder() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/qx-audio-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) : std::string("/tmp");
}
