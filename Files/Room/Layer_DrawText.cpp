// Drawing text: a text element of a layer, and the laid-out text item that
// text elements and the text tracks of sequences share. An item laid out
// wider or taller than its frame with wrapping on is clipped to the frame
// through the stencil buffer; clips nest, each level marking the stencil
// with its own reference value.
#include <vector>

#include "Files/Font/Text.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"

namespace {

// The render states a clip changes, in the order they are saved.
enum ClipState {
    CLIP_STENCILREF,
    CLIP_STENCILENABLE,
    CLIP_STENCILFUNC,
    CLIP_STENCILPASS,
    CLIP_COLORWRITEENABLE,
    CLIP_ZWRITEENABLE,
    CLIP_ALPHATESTENABLE,
    CLIP_ALPHATESTREF,
    CLIP_ALPHATESTFUNC,
    CLIP_STATE_COUNT
};
constexpr int kClipStateIds[CLIP_STATE_COUNT] = {rs::STENCILREF,       rs::STENCILENABLE, rs::STENCILFUNC,
                                                 rs::STENCILPASS,      rs::COLORWRITEENABLE, rs::ZWRITEENABLE,
                                                 rs::ALPHATESTENABLE,  rs::ALPHATESTREF,  rs::ALPHATESTFUNC};
// A clip record's value for a state it leaves alone.
constexpr uint32_t kLeaveState = 0xCAFEBABE;

// Compare functions and stencil operations as the render states take them.
constexpr uint32_t kCompareEqual = 3, kCompareLessEqual = 4, kCompareGreater = 5;
constexpr uint32_t kStencilZero = 2, kStencilReplace = 3, kStencilIncrement = 7;

struct ClipRecord {
    uint32_t value[CLIP_STATE_COUNT];
};

std::vector<ClipRecord> s_clips;
uint32_t s_savedStates[CLIP_STATE_COUNT];

void SetState(int state, uint32_t value) { g_RenderStateManager.SetRenderState(kClipStateIds[state], value); }

void ApplyRecord(const ClipRecord& record) {
    for (int i = 0; i < CLIP_STATE_COUNT; ++i)
        if (record.value[i] != kLeaveState) SetState(i, record.value[i]);
}

bool AlphaTestWasOff() { return s_savedStates[CLIP_ALPHATESTENABLE] == 0; }

// The frame, one texel wider and taller, as a white strip at the draw depth.
void DrawFrameStrip(float width, float height) {
    struct PlainVertex {
        float x, y, z;
        uint32_t colour;
    };
    auto* v = static_cast<PlainVertex*>(Graphics::AllocVerts(PRIM_TRIANGLE_STRIP, nullptr, sizeof(PlainVertex), 4));
    if (v != nullptr) {
        v[0] = {0, 0, GR_Depth, 0xFFFFFFFF};
        v[1] = {0, height + 1, GR_Depth, 0xFFFFFFFF};
        v[2] = {width + 1, 0, GR_Depth, 0xFFFFFFFF};
        v[3] = {width + 1, height + 1, GR_Depth, 0xFFFFFFFF};
    }
    Graphics::Flush();
}

// Marks the frame in the stencil, then sets the states that let the text
// through only where the frame was marked.
void ClipStart(float width, float height) {
    if (s_clips.empty()) {
        for (int i = 0; i < CLIP_STATE_COUNT; ++i)
            s_savedStates[i] = g_RenderStateManager.GetRenderState(kClipStateIds[i]);
        SetState(CLIP_STENCILENABLE, 1);
    }
    ClipRecord record;
    for (uint32_t& value : record.value) value = kLeaveState;
    record.value[CLIP_STENCILREF] = static_cast<uint32_t>(s_clips.size()) + 1;
    record.value[CLIP_STENCILFUNC] = kCompareGreater;
    record.value[CLIP_STENCILPASS] = kStencilReplace;
    record.value[CLIP_COLORWRITEENABLE] = 0;
    record.value[CLIP_ZWRITEENABLE] = 0;
    ApplyRecord(record);
    s_clips.push_back(record);
    // Transparent texels of the strip must not mark the stencil.
    if (AlphaTestWasOff()) {
        SetState(CLIP_ALPHATESTENABLE, 1);
        SetState(CLIP_ALPHATESTREF, 0);
        SetState(CLIP_ALPHATESTFUNC, kCompareGreater);
    }
    DrawFrameStrip(width, height);
    SetState(CLIP_STENCILPASS, kStencilIncrement);
    SetState(CLIP_STENCILFUNC, s_clips.size() < 2 ? kCompareLessEqual : kCompareEqual);
    const bool outermost = s_clips.size() <= 1;
    SetState(CLIP_COLORWRITEENABLE, outermost ? s_savedStates[CLIP_COLORWRITEENABLE] : 0);
    SetState(CLIP_ZWRITEENABLE, outermost ? s_savedStates[CLIP_ZWRITEENABLE] : 0);
    if (AlphaTestWasOff()) {
        SetState(CLIP_ALPHATESTENABLE, 0);
        SetState(CLIP_ALPHATESTREF, s_savedStates[CLIP_ALPHATESTREF]);
        SetState(CLIP_ALPHATESTFUNC, s_savedStates[CLIP_ALPHATESTFUNC]);
    }
}

// Clears the frame's mark and puts the states back.
void ClipEnd(float width, float height) {
    if (s_clips.empty()) return;
    if (AlphaTestWasOff()) {
        SetState(CLIP_ALPHATESTENABLE, 1);
        SetState(CLIP_ALPHATESTREF, 0);
        SetState(CLIP_ALPHATESTFUNC, kCompareGreater);
    }
    SetState(CLIP_STENCILPASS, kStencilZero);
    SetState(CLIP_STENCILFUNC, kCompareEqual);
    SetState(CLIP_COLORWRITEENABLE, 0);
    SetState(CLIP_ZWRITEENABLE, 0);
    DrawFrameStrip(width, height);
    const ClipRecord first = s_clips.front();
    s_clips.erase(s_clips.begin());
    ApplyRecord(first);
    if (s_clips.empty())
        for (int i = 0; i < CLIP_STATE_COUNT; ++i) SetState(i, s_savedStates[i]);
}

// A frame size from the file as whole pixels; sizes beyond any window are
// as good as no frame.
int32_t FramePixels(float size) { return size > -2.0e9f && size < 2.0e9f ? static_cast<int32_t>(size) : -1; }

}  // namespace

void Text_DrawItem(const char* text, int32_t font, uint32_t colour, int32_t alignment, bool wrap,
                   const FontEffects* effects, float alpha, int32_t frameWidth, int32_t frameHeight, float charSpacing,
                   float lineSpacing, float paragraphSpacing, bool fromTrack) {
    const int32_t savedFont = GR_Text_GetFont();
    const uint32_t savedColour = GR_GetDrawColour();
    GR_Text_SetFont(font);
    GR_SetDrawColour(colour);
    GR_SetDrawAlpha(alpha);
    GR_Text_SelectFont();
    TStringList lines;
    float width = 0, height = 0;
    const float w = static_cast<float>(frameWidth), h = static_cast<float>(frameHeight);
    GR_Text_LayoutTextItem(text, &lines, w, h, alignment, wrap, charSpacing, lineSpacing, paragraphSpacing, &width,
                           &height);
    const bool clip = wrap && (width > w + 2 || height > h + 2);
    if (clip) ClipStart(w, h);
    GR_Text_DrawTextItem(0, 0, charSpacing, &lines, effects, fromTrack);
    if (clip) ClipEnd(w, h);
    GR_Text_SetFont(savedFont);
    Draw_Colour = savedColour;
    GR_Text_SelectFont();
}

void Layer_DrawText(const CLayerTextElement* element) {
    if (element->m_text == nullptr) return;
    // The steps that are not the identity, origin first: the element's own
    // transform in front of the world matrix in effect.
    Matrix44 transform, step, product;
    Matrix_Identity(&transform);
    bool any = false;
    auto append = [&](const Matrix44& m) {
        Matrix_Multiply(&product, &transform, &m);
        transform = product;
        any = true;
    };
    if (element->m_xorigin != 0 || element->m_yorigin != 0) {
        Matrix_Identity(&step);
        step.m[12] = -element->m_xorigin;
        step.m[13] = -element->m_yorigin;
        append(step);
    }
    if (element->m_xscale != 1 || element->m_yscale != 1) {
        Matrix_Identity(&step);
        step.m[0] = element->m_xscale;
        step.m[5] = element->m_yscale;
        append(step);
    }
    if (element->m_angle != 0) {
        Matrix_BuildRotationZ(&step, element->m_angle);
        append(step);
    }
    if (element->m_x != 0 || element->m_y != 0) {
        Matrix_Identity(&step);
        step.m[12] = element->m_x;
        step.m[13] = element->m_y;
        append(step);
    }
    const Matrix44 world = Graphics::GetMatrix(MATRIX_WORLD);
    if (any) {
        Matrix_Multiply(&product, &transform, &world);
        Graphics::SetMatrix(MATRIX_WORLD, &product);
        GR_MarkWorldMatrixDirty();
    }
    Text_DrawItem(element->m_text, element->m_fontIndex, static_cast<uint32_t>(element->m_blend),
                  element->m_alignment, element->m_wrap, nullptr, element->m_alpha,
                  FramePixels(element->m_frameWidth), FramePixels(element->m_frameHeight),
                  element->m_charSpacing, element->m_lineSpacing, 0, false);
    if (any) {
        Graphics::SetMatrix(MATRIX_WORLD, &world);
        GR_MarkWorldMatrixDirty();
    }
}
