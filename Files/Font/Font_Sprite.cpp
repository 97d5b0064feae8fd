// Sprite fonts: one sprite frame per character. Glyph `w` holds the frame
// index; `shift` is the frame width (or, proportional, the frame's trimmed
// extent) plus the separation.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTable.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_UTF8.h"
#include "Platform/MemoryManager.h"

// Turns the frames of a sprite into the glyphs of a font, pairing the i-th character of a UTF-8
// map with frame i. The map comes from the caller or is built here as a run of consecutive code
// points, one per frame. The loader decodes it, cuts it to the frame count, supplies a space if
// there is none, and sorts the glyph pointers by character at the end. Each glyph stores its own
// frame number, so sorting does not disturb the pairing.
std::string FontSprite_ConsecutiveMap(int32_t sprite, int32_t first) {
    std::string map;
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr) return map;
    char bytes[8];
    // With first = 65 and three frames the map is "ABC"; n is a byte count, above 1 for code
    // points past 127.
    for (int32_t i = 0; i < s->frameCount; ++i) {
        const int n = UTF8_EncodeToBuffer(bytes, first + i);
        map.append(bytes, static_cast<size_t>(n));
    }
    return map;
}

void CFontQX::LoadFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation) {
    Clear();
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || s->pageEntries == nullptr || s->frameCount <= 0 || s->pageEntries[0] == nullptr) {
        loaded = false;
        return;
    }
    const size_t nameLength = std::strlen(s->name != nullptr ? s->name : "");
    name = static_cast<char*>(MemoryManager::Alloc(nameLength + 1, __FILE__, __LINE__, false));
    std::memcpy(name, s->name != nullptr ? s->name : "", nameLength + 1);
    spriteIndex = sprite;

    std::vector<int> characters;
    bool hasSpace = false;
    for (const char* p = map; *p != 0;) {
        const int c = UTF8_Decode(&p);
        if (c == 0) break;
        hasSpace |= c == ' ';
        characters.push_back(c);
    }
    if (characters.size() > static_cast<size_t>(s->frameCount)) characters.resize(static_cast<size_t>(s->frameCount));
    // The added space may have no frame: three frames with "ABC" give it index 3, which is why the
    // proportional branch checks i against frameCount.
    if (!hasSpace) characters.push_back(' ');

    const int n = static_cast<int>(characters.size());
    // The glyphs sit in one block and are reached through a separate pointer array, so sorting
    // moves only pointers.
    glyphBlock = static_cast<uint8_t*>(MemoryManager::Alloc(sizeof(FontGlyph) * n, __FILE__, __LINE__, true));
    glyphs = static_cast<FontGlyph**>(MemoryManager::Alloc(sizeof(FontGlyph*) * n, __FILE__, __LINE__, true));
    int widest = 0;
    bool anyOther = false;
    for (int i = 0; i < n; ++i) {
        auto* g = reinterpret_cast<FontGlyph*>(glyphBlock + sizeof(FontGlyph) * i);
        g->character = static_cast<uint16_t>(characters[static_cast<size_t>(i)]);
        g->w = static_cast<int16_t>(i);
        g->h = static_cast<int16_t>(s->height);
        if (!proportional) {
            g->shift = static_cast<int16_t>(s->width + separation);
        } else {
            // With xOffset 4, cropWidth 10 and separation 2, shift is 12 and offset is -4, which
            // pulls the frame left so its trimmed edge lands on the pen.
            int left = 0, right = s->width;
            const TPE* entry = i < s->frameCount ? s->pageEntries[i] : nullptr;
            if (entry != nullptr) {
                left = entry->xOffset;
                right = left + entry->cropWidth;
            }
            g->shift = static_cast<int16_t>(right - left + separation);
            g->offset = static_cast<int16_t>(-left);
        }
        if (g->character != ' ' || hasSpace) {
            anyOther |= g->character != ' ';
            if (g->character != ' ') widest = std::max(widest, static_cast<int>(g->shift));
        }
        glyphs[glyphCount++] = g;
    }
    SetLineHeightFromGlyphs();
    // The appended space is as wide as the widest character; a font of the
    // space alone keeps the frame-width advance it was given.
    if (!hasSpace && anyOther) glyphs[n - 1]->shift = static_cast<int16_t>(widest);
    // Sorting has to wait until the added space has its width, because that step finds it at n -
    // 1. Characters repeated in the map keep their map order.
    std::stable_sort(glyphs, glyphs + glyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    first = glyphs[0]->character;
    last = first + glyphCount;
}
