#pragma once
// Game files for tests: built from builder text, and read or patched in
// place to make damaged variants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A game file built from a source, without the builder's checks of its code.
std::vector<uint8_t> BuildGame(const std::string& source);

uint32_t FileU32(const std::vector<uint8_t>& file, size_t at);
void SetFileU32(std::vector<uint8_t>& file, size_t at, uint32_t value);
// Offset of the header of the first chunk with this tag; fails the test when absent.
size_t ChunkAt(const std::vector<uint8_t>& file, const char* tag);
// Offset of the data of the first chunk with this tag; fails the test when absent.
size_t ChunkData(const std::vector<uint8_t>& file, const char* tag);
