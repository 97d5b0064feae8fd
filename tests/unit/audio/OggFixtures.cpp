/*
 * Makes Ogg test data by running command-line tools through the shell and loads the results back
 * as vectors. The constructor creates the folder that Encode and EncodeEmpty build their paths on,
 * writing a WAV first and encoding it second, so one name used twice lands on the same two files.
 * Truncated and Reference put their output beside the file they are given. A command that fails
 * throws, which ends the test there.
 */
#include "OggFixtures.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

namespace {

void Run(const std::string& command) {
    // The parentheses make the redirection cover the whole command while leaving inner ones alone,
    // so Truncated's own output file still gets its bytes.
    if (std::system(("(" + command + ") >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

OggFixtures::OggFixtures() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/ogg-fixtures-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    dir_ = pattern;
}

OggFixtures::~OggFixtures() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

std::string OggFixtures::Encode(const std::string& name, const std::string& format, const std::string& effects, int quality) {
    std::string wav = dir_ + "/" + name + ".wav", ogg = dir_ + "/" + name + ".ogg";
    Run("sox -n -b 16 " + format + " '" + wav + "' " + effects);
    Run("oggenc -Q -q " + std::to_string(quality) + " -o '" + ogg + "' '" + wav + "'");
    return ogg;
}

std::string OggFixtures::EncodeEmpty(const std::string& name) {
    std::string wav = dir_ + "/" + name + ".wav", ogg = dir_ + "/" + name + ".ogg";
    const unsigned char header[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                      16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
                                      4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    // The temporary stream closes at the end of this statement, so the header is on disk before
    // oggenc opens the file.
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    Run("oggenc -Q -o '" + ogg + "' '" + wav + "'");
    return ogg;
}

std::string OggFixtures::Truncated(const std::string& path, int bytes) {
    std::string out = path + ".head" + std::to_string(bytes);
    Run("head -c " + std::to_string(bytes) + " '" + path + "' > '" + out + "'");
    return out;
}

std::vector<int16_t> OggFixtures::Reference(const std::string& path) {
    std::string raw = path + ".raw";
    Run("oggdec -Q -b 16 -R -o '" + raw + "' '" + path + "'");
    std::vector<uint8_t> bytes = Read(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    // Low byte first: 0x18 0xFC gives 0xFC18, which the cast turns into -1000.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

std::vector<uint8_t> OggFixtures::Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double DifferenceDb(const int16_t* a, const int16_t* b, size_t count) {
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double d = (static_cast<double>(a[i]) - b[i]) / 32768.0;
        sum += d * d;
    }
    // A constant difference of 16384 is 0.5 of full scale, mean square 0.25, so -6.02 dB. The
    // count check avoids 0/0, which would give NaN.
    return count ? 10.0 * std::log10(sum / static_cast<double>(count)) : -INFINITY;
}

int TremorOpenCode(std::vector<uint8_t> bytes) {
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file) return -128;
    OggVorbis_File decoder;
    int code = ov_open(file, &decoder, nullptr, 0);
    // A successful ov_open takes over the FILE and ov_clear closes it; after a failure it still
    // belongs to the caller.
    if (code == 0)
        ov_clear(&decoder);
    else
        fclose(file);
    return code;
}
