// Extra glyphs for the overlay's font: each range kind names its Unicode
// blocks (an unknown kind Latin-1 only); a queued outline font's glyphs of
// the kind's ranges join the default font at the next frame begin, also
// after a later request rebuilds the atlas; data that is no outline font
// is dropped whole, never handed to the rasteriser.
#include "Files/Debug/DebugOverlayFonts.h"
#include "OverlayTestContext.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool RangesHold(const ImWchar* ranges, ImWchar codePoint) {
    for (; ranges[0] != 0; ranges += 2)
        if (codePoint >= ranges[0] && codePoint <= ranges[1]) return true;
    return false;
}

std::vector<uint8_t> ReadFontFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A memory-manager copy for the queue to take over.
uint8_t* QueuedCopy(const std::vector<uint8_t>& bytes) {
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1, __FILE__, __LINE__, true));
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

bool DefaultFontHas(ImWchar codePoint) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    return !atlas->Fonts.empty() && atlas->Fonts[0]->FindGlyphNoFallback(codePoint) != nullptr;
}

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(FontRequests, EachRangeKindNamesItsBlocks) {
    OverlayTestIO();
    const struct {
        int kind;
        ImWchar inside;
        const char* block;
    } named[] = {
        {0, 0x03A9, "Greek capital omega"},     {1, 0xAC00, "Hangul syllable GA"},
        {2, 0x3042, "Hiragana A"},              {3, 0x4E00, "CJK ideograph one"},
        {4, 0x4E00, "CJK ideograph one"},       {5, 0x0436, "Cyrillic small zhe"},
        {6, 0x0E01, "Thai ko kai"},             {7, 0x1EA0, "Latin A with dot below"},
    };
    for (const auto& c : named) {
        EXPECT_TRUE(RangesHold(DebugOverlay_GlyphRanges(c.kind), c.inside)) << c.kind << ": " << c.block;
        EXPECT_TRUE(RangesHold(DebugOverlay_GlyphRanges(c.kind), 'A')) << c.kind << " leaves out Basic Latin";
    }
    for (int kind : {-1, 8, 1000, INT_MIN}) {
        const ImWchar* ranges = DebugOverlay_GlyphRanges(kind);
        EXPECT_EQ(ranges[0], 0x20) << kind;
        EXPECT_EQ(ranges[1], 0xFF) << kind;
        EXPECT_EQ(ranges[2], 0) << kind;
    }
}

TEST(FontRequests, QueuedGlyphsJoinTheDefaultFontAndSurviveALaterRebuild) {
    OverlayTestIO();
    const std::vector<uint8_t> font = ReadFontFile(kDejaVu);
    ASSERT_GT(font.size(), 1000u) << "fonts-dejavu-core is not installed";
    ASSERT_FALSE(DefaultFontHas(0x03A9)) << "the built-in font already has Greek";

    DebugOverlay_QueueFontRequest(QueuedCopy(font), static_cast<int>(font.size()), 13, 0);
    EXPECT_FALSE(DefaultFontHas(0x03A9)) << "queuing merged at once";
    DebugOverlay_ProcessFontRequests();
    EXPECT_EQ(DebugOverlay_QueuedFontRequests(), 0);
    EXPECT_TRUE(DefaultFontHas(0x03A9));
    EXPECT_FALSE(DefaultFontHas(0x0436)) << "Greek brought Cyrillic along";

    // The second build reads the first font's bytes again.
    DebugOverlay_QueueFontRequest(QueuedCopy(font), static_cast<int>(font.size()), 13, 5);
    DebugOverlay_ProcessFontRequests();
    EXPECT_TRUE(DefaultFontHas(0x0436));
    EXPECT_TRUE(DefaultFontHas(0x03A9));
}

TEST(FontRequests, DataThatIsNoOutlineFontIsDropped) {
    OverlayTestIO();
    const std::vector<uint8_t> font = ReadFontFile(kDejaVu);
    ASSERT_GT(font.size(), 1000u);
    std::vector<uint8_t> truncated(font.begin(), font.begin() + 600);
    std::vector<uint8_t> garbage(4096, 0xA5);
    std::vector<uint8_t> sfntHeaderOnly = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> collectionPastTheEnd = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF};
    const std::vector<uint8_t>* bad[] = {&truncated, &garbage, &sfntHeaderOnly, &collectionPastTheEnd};
    const int atlasFonts = ImGui::GetIO().Fonts->ConfigData.Size;
    for (const std::vector<uint8_t>* bytes : bad)
        DebugOverlay_QueueFontRequest(QueuedCopy(*bytes), static_cast<int>(bytes->size()), 13, 6);
    // A good font at a pixel size no texture holds is dropped too.
    DebugOverlay_QueueFontRequest(QueuedCopy(font), static_cast<int>(font.size()), 100000, 6);
    DebugOverlay_ProcessFontRequests();
    EXPECT_EQ(DebugOverlay_QueuedFontRequests(), 0);
    EXPECT_EQ(ImGui::GetIO().Fonts->ConfigData.Size, atlasFonts) << "bad data reached the atlas";
    EXPECT_FALSE(DefaultFontHas(0x0E01));
}
