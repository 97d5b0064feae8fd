// The overlay's font requests, merged into the GUI's font atlas.
#include "Files/Debug/DebugOverlayFonts.h"

#include "Files/Base/Console.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugOverlayBackends.h"
#include "Files/Font/FontFileCheck.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

struct DebugFontRequest {
    uint8_t* data;
    int size;
    int pixelSize;
    int rangeKind;
};

std::vector<DebugFontRequest> s_fontRequests;

// The Latin-1 range every font of the atlas starts from.
constexpr ImWchar kDefaultGlyphRanges[] = {0x0020, 0x00FF, 0};
// The atlas has no Greek set: Latin-1 and the Greek and Coptic block.
constexpr ImWchar kGreekGlyphRanges[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};
// Larger glyphs of a whole range set would not fit one font texture.
constexpr int kLargestPixelSize = 256;

}  // namespace

const ImWchar* DebugOverlay_GlyphRanges(int rangeKind) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    switch (rangeKind) {
    case 0: return kGreekGlyphRanges;
    case 1: return atlas->GetGlyphRangesKorean();
    case 2: return atlas->GetGlyphRangesJapanese();
    case 3: return atlas->GetGlyphRangesChineseFull();
    case 4: return atlas->GetGlyphRangesChineseSimplifiedCommon();
    case 5: return atlas->GetGlyphRangesCyrillic();
    case 6: return atlas->GetGlyphRangesThai();
    case 7: return atlas->GetGlyphRangesVietnamese();
    default: return kDefaultGlyphRanges;
    }
}

void DebugOverlay_QueueFontRequest(uint8_t* data, int size, int pixelSize, int rangeKind) {
    if (data == nullptr) return;
    s_fontRequests.push_back({data, size, pixelSize, rangeKind});
}

int DebugOverlay_QueuedFontRequests() { return static_cast<int>(s_fontRequests.size()); }

void DebugOverlay_ProcessFontRequests() {
    if (s_fontRequests.empty() || !DebugOverlay_IsInitialised()) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Glyphs merge into the default font, which the atlas makes only at its
    // first build.
    if (atlas->Fonts.empty()) atlas->AddFontDefault();
    bool merged = false;
    for (auto it = s_fontRequests.rbegin(); it != s_fontRequests.rend(); ++it) {
        const DebugFontRequest request = *it;
        // The rasteriser trusts its input: anything but an outline font
        // would stop the runner.
        if (request.size <= 0 || request.pixelSize <= 0 || request.pixelSize > kLargestPixelSize ||
            !Font_IsOutlineSfnt(request.data, static_cast<size_t>(request.size))) {
            g_RunnerConsole->Output("dbg_add_font_glyphs: %s\n", request.pixelSize <= 0 || request.pixelSize > kLargestPixelSize
                                                                    ? "the pixel size is not 1 to 256"
                                                                    : "the file is no TrueType or OpenType font");
            MemoryManager::Free(request.data);
            continue;
        }
        // Every later rebuild reads the font's bytes again, so the atlas
        // keeps its own copy for as long as it lives.
        void* copy = ImGui::MemAlloc(static_cast<size_t>(request.size));
        std::memcpy(copy, request.data, static_cast<size_t>(request.size));
        MemoryManager::Free(request.data);
        ImFontConfig config;
        config.MergeMode = true;
        config.FontDataOwnedByAtlas = true;
        atlas->AddFontFromMemoryTTF(copy, request.size, static_cast<float>(request.pixelSize), &config,
                                    DebugOverlay_GlyphRanges(request.rangeKind));
        merged = true;
    }
    s_fontRequests.clear();
    if (!merged) return;
    atlas->Build();
    // The renderer's frame begin, which follows at once, makes the texture
    // again from the new atlas.
    ImGui_ImplQXGfx_DestroyFontsTexture();
}

void DebugOverlay_QueueFontFile(const char* name, int pixelSize, int rangeKind) {
    uint32_t size = 0;
    uint8_t* data = LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &size)
                    : LoadSave_BundleFileExists(name) ? LoadSave_ReadBundleFile(name, &size)
                                                      : nullptr;
    if (data == nullptr) return;
    if (size > static_cast<uint32_t>(INT32_MAX)) {
        MemoryManager::Free(data);
        return;
    }
    DebugOverlay_QueueFontRequest(data, static_cast<int>(size), pixelSize, rangeKind);
}
