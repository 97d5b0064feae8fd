#pragma once
// Ogg Vorbis files for the tests, made by oggenc from WAVs that sox
// synthesises, and the reference decode of oggdec, all in a temporary
// folder that goes with the object.
#include <cstdint>
#include <string>
#include <vector>

class OggFixtures {
public:
    OggFixtures();
    ~OggFixtures();
    OggFixtures(const OggFixtures&) = delete;
    OggFixtures& operator=(const OggFixtures&) = delete;

    // Encodes what sox makes from nothing with that format ("-r 44100 -c 2")
    // and those effects ("synth 1 sine 440 sine 660") into NAME.ogg, and
    // gives its path.
    std::string Encode(const std::string& name, const std::string& format, const std::string& effects, int quality = 3);
    // An Ogg stream of no frames (a WAV of no samples, encoded).
    std::string EncodeEmpty(const std::string& name);
    // The first `bytes` bytes of a file, as a new file.
    std::string Truncated(const std::string& path, int bytes);
    // oggdec -b 16 of the file: interleaved 16-bit samples.
    std::vector<int16_t> Reference(const std::string& path);

    static std::vector<uint8_t> Read(const std::string& path);

private:
    std::string dir_;
};

// The code Tremor's own stdio opener gives for the bytes (0: it opens them).
int TremorOpenCode(std::vector<uint8_t> bytes);

// The level of a - b over the common length, in dB below full scale (-inf
// when they are equal).
double DifferenceDb(const int16_t* a, const int16_t* b, size_t count);
