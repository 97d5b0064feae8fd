// The compiled-in default font, used whenever no valid font is selected: a
// monospaced font of the characters 32 to 127, 9 pixels apart, 21 pixels to
// a line. Its glyph page is painted at start from the debug overlay's 5 x 7
// glyphs, each column pair-widened to 8 pixels and each row doubled.
#include <cstring>
#include <vector>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontTexture.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_EmbeddedArt.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kFirst = 32;
constexpr int kCount = 96;
constexpr int kAdvance = 9;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 21;
constexpr int kTopRows = 4;    // rows above the glyph's 14 in its rectangle
constexpr int kCellW = 16, kCellH = 32;
constexpr int kPage = 256;
// Where each of the 5 source columns starts in the 8-pixel glyph, and its width.
constexpr int kColumnStart[5] = {0, 2, 3, 5, 6};
constexpr int kColumnWidth[5] = {2, 1, 2, 1, 2};

// The debug page holds each glyph as 2 x 2 blocks at (cell + 3, cell + 1).
bool SourceBit(const uint8_t* debugPage, int code, int column, int row) {
    const int x = (code % 16) * 16 + 3 + column * 2;
    const int y = (code / 16) * 16 + 1 + row * 2;
    return debugPage[4 * (y * EMBEDDED_FONT_WIDTH + x) + 3] != 0;
}

void GlyphRect(int index, int* x, int* y) {
    *x = (index % 16) * kCellW + 1;
    *y = (index / 16) * kCellH + 1;
}

std::vector<uint32_t> PaintPage() {
    std::vector<uint8_t> debugPage(static_cast<size_t>(EMBEDDED_FONT_WIDTH) * EMBEDDED_FONT_HEIGHT * 4);
    EmbeddedArt_PaintFont(debugPage.data());
    std::vector<uint32_t> page(static_cast<size_t>(kPage) * kPage, 0x00FFFFFFu);
    for (int code = kFirst; code < 127; ++code) {
        int gx, gy;
        GlyphRect(code - kFirst, &gx, &gy);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (!SourceBit(debugPage.data(), code, column, row)) continue;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < kColumnWidth[column]; ++dx) {
                        const int px = gx + kColumnStart[column] + dx;
                        const int py = gy + kTopRows + row * 2 + dy;
                        page[static_cast<size_t>(py) * kPage + px] = 0xFFFFFFFFu;
                    }
                }
            }
        }
    }
    return page;
}

}  // namespace

void CFontQX::CreateDefault() {
    Clear();
    static const char kName[] = "Roboto Mono";
    name = static_cast<char*>(MemoryManager::Alloc(sizeof kName, __FILE__, __LINE__, false));
    std::memcpy(name, kName, sizeof kName);
    size = 11;
    bold = true;
    charset = 1;
    antialias = 2;
    first = kFirst;
    last = kFirst + kCount - 1;

    const std::vector<uint32_t> page = PaintPage();
    texture = FontTexture_CreateFromPixels(kPage, kPage, page.data());
    pageEntry = static_cast<TPE*>(MemoryManager::Alloc(sizeof(TPE), __FILE__, __LINE__, true));
    ownsPageEntry = true;
    pageEntry->width = pageEntry->height = kPage;
    pageEntry->cropWidth = pageEntry->cropHeight = kPage;
    pageEntry->untrimmedWidth = pageEntry->untrimmedHeight = kPage;
    pageEntry->textureId = static_cast<int16_t>(texture);
    textureWidth = textureHeight = kPage;

    glyphBlock = static_cast<uint8_t*>(MemoryManager::Alloc(sizeof(FontGlyph) * kCount, __FILE__, __LINE__, true));
    glyphs = static_cast<FontGlyph**>(MemoryManager::Alloc(sizeof(FontGlyph*) * kCount, __FILE__, __LINE__, true));
    for (int i = 0; i < kCount; ++i) {
        auto* g = reinterpret_cast<FontGlyph*>(glyphBlock + sizeof(FontGlyph) * i);
        g->character = static_cast<uint16_t>(kFirst + i);
        int gx, gy;
        GlyphRect(i, &gx, &gy);
        g->x = static_cast<int16_t>(gx);
        g->y = static_cast<int16_t>(gy);
        // The space has no area, so it costs no vertices.
        const bool blank = kFirst + i == ' ';
        g->w = blank ? 0 : kGlyphWidth;
        g->h = blank ? 0 : kGlyphHeight;
        g->shift = kAdvance;
        glyphs[glyphCount++] = g;
    }
    SetLineHeightFromGlyphs();
    FindInk(page.data(), kPage, kPage, 0, 0);
}
