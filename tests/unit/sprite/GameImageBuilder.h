#pragma once
// Game images for the sprite tests, built word by word, and installed as the
// loaded game file while a test reads chunks from them.
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/TexturePageEntry.h"

#include <cstring>
#include <vector>

// A game image under construction: words appended, offsets from its start.
class Image {
public:
    // Makes these bytes the loaded game file.
    void Install() {
        GameImage = bytes.data();
        GameImageSize = static_cast<uint32_t>(bytes.size());
        GameImageEnd = GameImage + GameImageSize;
    }

    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    uint32_t Word(uint32_t v) {
        const uint32_t at = Here();
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return at;
    }
    uint32_t Words(const std::vector<uint32_t>& words) {
        const uint32_t at = Here();
        for (uint32_t w : words) Word(w);
        return at;
    }
    uint32_t Text(const char* text) {
        const uint32_t at = Here();
        bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
        while (bytes.size() % 4) bytes.push_back(0);
        return at;
    }
    // A page entry whose x is the given tag.
    uint32_t Entry(uint16_t tag) {
        const uint32_t at = Here();
        TPE entry{};
        entry.x = tag;
        const auto* p = reinterpret_cast<const uint8_t*>(&entry);
        bytes.insert(bytes.end(), p, p + sizeof entry);
        bytes.push_back(0), bytes.push_back(0);
        return at;
    }
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4, 0);  // offset 0 means none
};


inline void UninstallImage() {
    GameImage = GameImageEnd = nullptr;
    GameImageSize = 0;
}
