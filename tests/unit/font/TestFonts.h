#pragma once
// Fonts built by hand for the text tests: glyphs with given advances and
// sizes in a block the font owns, without a texture.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Files/Font/FontQX.h"
#include "Platform/MemoryManager.h"

struct TestGlyph {
    int character;
    int shift;
    int w = 8, h = 12;
    std::vector<std::pair<int, int>> kerning = {};
};

// A font of the given glyphs (written in character order), line height the
// tallest glyph.
inline CFontQX* MakeFont(const std::vector<TestGlyph>& glyphs, float scaleX = 1, float scaleY = 1) {
    auto* font = new CFontQX();
    size_t bytes = 0;
    for (const TestGlyph& g : glyphs) bytes += sizeof(FontGlyph) + 4 * g.kerning.size();
    font->glyphBlock = static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, true));
    font->glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * glyphs.size(), __FILE__, __LINE__, true));
    uint8_t* at = font->glyphBlock;
    for (const TestGlyph& g : glyphs) {
        auto* glyph = reinterpret_cast<FontGlyph*>(at);
        glyph->character = static_cast<uint16_t>(g.character);
        glyph->w = static_cast<int16_t>(g.w);
        glyph->h = static_cast<int16_t>(g.h);
        glyph->shift = static_cast<int16_t>(g.shift);
        glyph->kerningCount = static_cast<int16_t>(g.kerning.size());
        auto* pairs = reinterpret_cast<int16_t*>(glyph + 1);
        for (size_t i = 0; i < g.kerning.size(); ++i) {
            pairs[2 * i] = static_cast<int16_t>(g.kerning[i].first);
            pairs[2 * i + 1] = static_cast<int16_t>(g.kerning[i].second);
        }
        font->glyphs[font->glyphCount++] = glyph;
        at += sizeof(FontGlyph) + 4 * g.kerning.size();
    }
    font->SetLineHeightFromGlyphs();
    font->scaleX = scaleX;
    font->scaleY = scaleY;
    return font;
}

// Every printable ASCII character with the same advance.
inline CFontQX* MakeMonospaced(int advance, int height = 12) {
    std::vector<TestGlyph> glyphs;
    for (int c = 32; c < 127; ++c) glyphs.push_back({c, advance, c == ' ' ? 0 : 8, c == ' ' ? 0 : height});
    return MakeFont(glyphs);
}
