// The debug font's text, outlined text and filled rectangles, batched as the
// GUI's renderer batches, under the same 2D view of the window.
#include "Files/Debug/DebugClassicDraw.h"

#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugWindowPixels.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Support/Support_EmbeddedArt.h"
#include "Files/Support/Support_EmbeddedImages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFontImage = 15;
constexpr int kTabStop = 64;

GraphicsTexture* s_fontTexture = nullptr;
float s_lineHeight = 0.0f;

// There is one saved record, so Begin and End must alternate: a second Begin before the End would
// overwrite the state to restore.
struct ClassicSaved {
    Matrix44 view, projection;
    uint32_t depth, cull, lighting, fog;
} s_classicSaved;

}  // namespace

// Loads the texture once and keeps it, but measures the line height on each call: the height of
// '@' plus 2 pixels.
void DebugOverlay_ResetClassic() {
    if (s_fontTexture == nullptr) s_fontTexture = EmbeddedImages_LoadTexture(kFontImage);
    EmbeddedGlyph at{};
    EmbeddedArt_FontGlyph('@', &at);
    s_lineHeight = static_cast<float>(at.height) + 2.0f;
}

float DebugOverlay_LineHeight() {
    // 0 means not measured yet, which lets the height be asked for before
    // DebugOverlay_ResetClassic has run.
    if (s_lineHeight == 0.0f) {
        EmbeddedGlyph at{};
        EmbeddedArt_FontGlyph('@', &at);
        s_lineHeight = static_cast<float>(at.height) + 2.0f;
    }
    return s_lineHeight;
}

void DebugOverlay_BeginClassicDraw() {
    g_RenderStateManager.PushState();
    s_classicSaved.depth = g_RenderStateManager.GetRenderState(rs::ZTESTENABLE);
    s_classicSaved.cull = g_RenderStateManager.GetRenderState(rs::CULLMODE);
    s_classicSaved.lighting = g_RenderStateManager.GetRenderState(rs::LIGHTINGENABLE);
    s_classicSaved.fog = g_RenderStateManager.GetRenderState(rs::FOGENABLE);
    // The matrices and states are read before DebugWindow_UsePixelSpace switches to the window's
    // 2D view; read later, End would restore the overlay's own view.
    s_classicSaved.view = Graphics::GetMatrix(MATRIX_VIEW);
    s_classicSaved.projection = Graphics::GetMatrix(MATRIX_PROJECTION);
    DebugWindow_UsePixelSpace();
    DebugOverlay_BindFont();
}

void DebugOverlay_EndClassicDraw() {
    Graphics::SetTexture(0, nullptr);
    g_RenderStateManager.SetRenderState(rs::CULLMODE, s_classicSaved.cull);
    g_RenderStateManager.SetRenderState(rs::ZTESTENABLE, s_classicSaved.depth);
    g_RenderStateManager.SetRenderState(rs::LIGHTINGENABLE, s_classicSaved.lighting);
    g_RenderStateManager.SetRenderState(rs::FOGENABLE, s_classicSaved.fog);
    g_RenderStateManager.SetRenderState(rs::BLENDENABLE, 1);
    Graphics::SetMatrix(MATRIX_VIEW, &s_classicSaved.view);
    Graphics::SetMatrix(MATRIX_PROJECTION, &s_classicSaved.projection);
    g_RenderStateManager.PopState(false);
}

void DebugOverlay_BindFont() { Graphics::SetTexture(0, s_fontTexture); }

// Writes six vertices per visible character and returns how far the pen moved in whole pixels. It
// does not check the size of out, so the caller must provide room for 6 * maxChars vertices.
int DebugOverlay_TextVertices(uint32_t colour, const char* text, int maxChars, float x, float y, float scaleX,
                              float scaleY, SplashVertex* out, int* written) {
    *written = 0;
    if (text == nullptr) return 0;
    // Truncated as the pen's integer start; out-of-range positions start at 0.
    const int start = std::isfinite(x) && std::fabs(x) < 1e9f ? static_cast<int>(x) : 0;
    const float top = std::isfinite(y) && std::fabs(y) < 1e9f ? static_cast<float>(static_cast<int>(y)) : 0.0f;
    float pen = static_cast<float>(start);
    for (int i = 0; i < maxChars && text[i] != '\0'; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code == '\t') {
            // Tab stops are fixed columns of the window, not counted from the text's start: a pen
            // at 70 moves to 128, while one exactly at 64 stays there.
            pen = std::floor((pen + kTabStop - 1) / kTabStop) * kTabStop;
            continue;
        }
        EmbeddedGlyph glyph{};
        // A character without a glyph is dropped and does not move the pen.
        if (!EmbeddedArt_FontGlyph(code, &glyph)) continue;
        const float right = pen + glyph.width * scaleX;
        // A space advances the pen but needs no vertices.
        if (code != ' ') {
            const float bottom = top + glyph.height * scaleY;
            // Glyph positions are in pixels of a 256 by 128 texture: x 16 and width 8 give u from
            // 0.0625 to 0.09375.
            const float u0 = glyph.x / 256.0f, v0 = glyph.y / 128.0f;
            const float u1 = (glyph.x + glyph.width) / 256.0f, v1 = (glyph.y + glyph.height) / 128.0f;
            SplashVertex* v = out + *written;
            v[0] = {u0, v0, colour, pen, top, 0.7f};
            v[1] = {u1, v0, colour, right, top, 0.7f};
            v[2] = {u1, v1, colour, right, bottom, 0.7f};
            // The second triangle reuses the bottom right and top left corners, so both run in the
            // same direction round the quad.
            v[3] = v[2];
            v[4] = {u0, v1, colour, pen, bottom, 0.7f};
            v[5] = v[0];
            *written += 6;
        }
        pen = right;
    }
    return static_cast<int>(pen) - start;
}

int DebugOverlay_DrawText(uint32_t colour, const char* text, int maxChars, float x, float y, float scaleX,
                          float scaleY) {
    if (text == nullptr || maxChars <= 0) return 0;
    const int length = static_cast<int>(strnlen(text, static_cast<size_t>(maxChars)));
    // A batch holds whole characters up to its vertex limit.
    const int room = Graphics::MaxBatchVertices() / 6;
    int travel = 0;
    float pen = x;
    for (int first = 0; first < length; first += room) {
        const int count = length - first < room ? length - first : room;
        auto* out = static_cast<SplashVertex*>(
            Graphics::AllocVerts(PRIM_TRIANGLES, s_fontTexture, sizeof(SplashVertex), 6 * count));
        if (out == nullptr) break;
        int written = 0;
        const int moved = DebugOverlay_TextVertices(colour, text + first, count, pen, y, scaleX, scaleY, out, &written);
        // Space was reserved as if every character were visible. For "ab c" that is 24 vertices,
        // of which 18 are written and 6 given back.
        Graphics::ReturnVerts(6 * count - written);
        travel += moved;
        // The next batch starts where this one stopped, which also keeps its tabs on the same
        // window columns.
        pen += static_cast<float>(moved);
    }
    return travel;
}

// Adds up glyph widths at scale 1 and knows no tab stops, so text with tabs can measure
// differently from what DebugOverlay_DrawText travels.
int DebugOverlay_TextWidth(const char* text, int maxChars) {
    if (text == nullptr || maxChars <= 0) return 0;
    int width = 0;
    for (int i = 0; i < maxChars && text[i] != '\0'; ++i) {
        EmbeddedGlyph glyph{};
        if (EmbeddedArt_FontGlyph(static_cast<unsigned char>(text[i]), &glyph)) width += glyph.width;
    }
    return width;
}

int DebugOverlay_PrintOutlined(uint32_t outline, uint32_t colour, float x, float y, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 characters and stays terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const int n = static_cast<int>(sizeof text);
    // Four copies shifted one pixel diagonally form the outline; the coloured text must come last
    // to lie on top of them.
    DebugOverlay_DrawText(outline, text, n, x - 1, y - 1, 1, 1);
    DebugOverlay_DrawText(outline, text, n, x + 1, y - 1, 1, 1);
    DebugOverlay_DrawText(outline, text, n, x - 1, y + 1, 1, 1);
    DebugOverlay_DrawText(outline, text, n, x + 1, y + 1, 1, 1);
    // The extra 2 covers the outline's pixel on either side: text 20 wide returns 22.
    return DebugOverlay_DrawText(colour, text, n, x, y, 1, 1) + 2;
}

void DebugOverlay_FillRect(uint32_t colour, float x, float y, float w, float h) {
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLE_STRIP, nullptr, sizeof(SplashVertex), 4));
    if (v == nullptr) return;
    // The strip order is bottom left, top left, bottom right, top right; changing it would twist
    // the two triangles. No texture is bound to the batch, so the texture coordinates stay 0.
    v[0] = {0, 0, colour, x, y + h, 0};
    v[1] = {0, 0, colour, x, y, 0};
    v[2] = {0, 0, colour, x + w, y + h, 0};
    v[3] = {0, 0, colour, x + w, y, 0};
}
