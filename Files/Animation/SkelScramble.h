#pragma once
// The byte scrambler of the skeleton and atlas texts a game file embeds, so
// that they do not lie in the file as plain text. Not a secret: a running
// key of its own, the same call scrambling and unscrambling. The game
// builder writes texts through it and the runner reads them back through it.
#include <cstddef>
#include <cstdint>

inline void Skeleton_Scramble(uint8_t* bytes, size_t count) {
    uint8_t key = 0x5A;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] ^= key;
        key = static_cast<uint8_t>(key * 5 + 0x3D);
    }
}
