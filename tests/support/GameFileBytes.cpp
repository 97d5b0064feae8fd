/*
 * Builds game files in memory and reads or patches them by byte offset, finding chunks by walking
 * their headers. A bad offset or an absent tag fails the running test without ending it: reads and
 * lookups then return 0, and writes change nothing.
 */
#include "tests/support/GameFileBytes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/CodeChecks.h"

std::vector<uint8_t> BuildGame(const std::string& source) {
    gamebuild::Game game;
    // The runner's tests call built-ins they register themselves and write
    // code that is wrong on purpose: the builder's checks are not theirs.
    game.State<gamebuild::asm_::CheckSettings>().enabled = false;
    gamebuild::CompileSource(source, "test.game", game);
    game.Finish();
    return game.GameFileBytes();
}

uint32_t FileU32(const std::vector<uint8_t>& file, size_t at) {
    uint32_t value = 0;
    if (at + 4 <= file.size()) std::memcpy(&value, &file[at], 4);
    else ADD_FAILURE() << "read past the file at " << at;
    return value;
}

void SetFileU32(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    if (at + 4 <= file.size()) std::memcpy(&file[at], &value, 4);
    else ADD_FAILURE() << "write past the file at " << at;
}

size_t ChunkAt(const std::vector<uint8_t>& file, const char* tag) {
    // The first chunk header is at 8, a tag and a length of 4 bytes each. A chunk at 8 with 16
    // bytes of data puts the next at 32.
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + size_t{FileU32(file, at + 4)}) {
        if (std::memcmp(&file[at], tag, 4) == 0) return at;
    }
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

size_t ChunkData(const std::vector<uint8_t>& file, const char* tag) {
    size_t at = ChunkAt(file, tag);
    // No chunk starts at 0, so 0 can stand for absent.
    return at ? at + 8 : 0;
}
