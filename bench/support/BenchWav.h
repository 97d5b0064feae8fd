#pragma once
// A 16-bit mono WAV file at 48000 Hz, written beside an audio benchmark's
// game for the game to load.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline bool Bench_WriteMonoWav(const std::string& path, const std::vector<int16_t>& samples) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    auto u32 = [file](uint32_t v) { std::fwrite(&v, 4, 1, file); };
    std::fwrite("RIFF", 1, 4, file);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u32(1 | (1u << 16));   // PCM, one channel
    u32(48000);
    u32(96000);            // bytes a second
    u32(2 | (16u << 16));  // 2-byte frames of 16 bits
    std::fwrite("data", 1, 4, file);
    u32(bytes);
    std::fwrite(samples.data(), 2, samples.size(), file);
    return std::fclose(file) == 0;
}
