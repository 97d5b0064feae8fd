// The FONT chunk: the editor's bitmap fonts, read in place. A game file is
// outside input, so the record, its page entry and every glyph with its
// kerning pairs are checked against the image before they are used; a font
// that does not fit fails the load.
#include <algorithm>
#include <cmath>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint64_t kCurrentHeaderBytes = 60;
constexpr uint64_t kOldHeaderBytes = 44;

// A glyph record at a file offset: 16 bytes and its kerning pairs inside the
// image, 2-byte aligned for its 16-bit fields.
FontGlyph* GlyphAt(uint32_t offset) {
    uint8_t* at;
    if ((offset & 1) != 0 || !GameImage_Pointer(offset, sizeof(FontGlyph), &at) || at == nullptr) return nullptr;
    const int16_t pairs = static_cast<int16_t>(ReadU16LE(at + 14));
    if (pairs < 0 || !GameImage_Pointer(offset, sizeof(FontGlyph) + 4ull * static_cast<uint64_t>(pairs), &at))
        return nullptr;
    return reinterpret_cast<FontGlyph*>(at);
}

}  // namespace

bool CFontQX::LoadFromChunk(const uint8_t* record, bool oldLayout) {
    Clear();
    const ByteRange image = GameImage_Range();
    const uint64_t start = static_cast<uint64_t>(record - image.begin);
    if (!image.Holds(start, oldLayout ? kOldHeaderBytes : kCurrentHeaderBytes)) return false;
    auto u32 = [record](int at) { return ReadU32LE(record + at); };
    const char* typeface;
    if (!GameImage_Text(u32(4), &typeface)) return false;
    name = MemoryManager_StrDup(typeface != nullptr ? typeface : "");
    if (oldLayout) {
        size = static_cast<float>(static_cast<int32_t>(u32(8)));
    } else {
        size = std::fabs(ReadF32LE(record + 8));
    }
    bold = u32(12) != 0;
    italic = u32(16) != 0;
    const uint32_t range = u32(20);
    first = static_cast<int32_t>(range & 0xFFFF);
    if ((range >> 16 & 0xFF) != 0) charset = static_cast<int32_t>(range >> 16 & 0xFF);
    if ((range >> 24) != 0) antialias = static_cast<int32_t>(range >> 24) - 1;
    last = static_cast<int32_t>(u32(24));
    uint8_t* entry = nullptr;
    const uint32_t entryOffset = u32(28);
    if ((entryOffset & 1) != 0 || !GameImage_Pointer(entryOffset, sizeof(TPE), &entry)) {
        Clear();
        return false;
    }
    pageEntry = reinterpret_cast<TPE*>(entry);
    if (pageEntry != nullptr) {
        textureWidth = pageEntry->width;
        textureHeight = pageEntry->height;
    }
    scaleX = ReadF32LE(record + 32);
    scaleY = ReadF32LE(record + 36);
    uint64_t list;
    int32_t givenLineHeight = 0;
    if (oldLayout) {
        list = 40;
    } else {
        ascenderOffset = static_cast<int32_t>(u32(40));
        ascender = static_cast<int32_t>(u32(44));
        const int32_t spread = static_cast<int32_t>(u32(48));
        if (spread > 0) {
            sdfSpread = spread;
            sdfEnabled = true;
        }
        givenLineHeight = static_cast<int32_t>(u32(52));
        list = 56;
    }
    const uint32_t count = u32(static_cast<int>(list));
    if (count > INT32_MAX / sizeof(FontGlyph*) || !image.Holds(start + list + 4, 4ull * count)) {
        Clear();
        return false;
    }
    glyphs = static_cast<FontGlyph**>(
        MemoryManager::Alloc(sizeof(FontGlyph*) * (count > 0 ? count : 1), __FILE__, __LINE__, true));
    for (uint32_t i = 0; i < count; ++i) {
        FontGlyph* glyph = GlyphAt(ReadU32LE(record + list + 4 + 4ull * i));
        if (glyph == nullptr) {
            Clear();
            return false;
        }
        glyphs[glyphCount++] = glyph;
    }
    // The editor writes glyphs in character order; a file that does not is
    // put in order here rather than left to lookups that would miss.
    std::stable_sort(glyphs, glyphs + glyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    if (givenLineHeight != 0) lineHeight = givenLineHeight;
    else SetLineHeightFromGlyphs();
    return true;
}
