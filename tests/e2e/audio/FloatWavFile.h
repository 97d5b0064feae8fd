// Writes what the offline render programs mixed as a stereo 32-bit float WAV
// file, the form measure.py reads.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace audio_render {

inline void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Interleaved stereo samples at `rate`; false when the file cannot be written.
inline bool WriteFloatWav(const std::string& path, const std::vector<float>& samples, uint32_t rate) {
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    std::string header = "RIFF";
    PutLE(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    PutLE(header, 16, 4);
    PutLE(header, 3, 2);  // IEEE float
    PutLE(header, 2, 2);
    PutLE(header, rate, 4);
    PutLE(header, rate * 8, 4);
    PutLE(header, 8, 2);
    PutLE(header, 32, 2);
    header += "data";
    PutLE(header, dataBytes, 4);
    std::ofstream file(path, std::ios::binary);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    file.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return static_cast<bool>(file);
}

}  // namespace audio_render
