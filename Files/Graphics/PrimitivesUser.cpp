// The clears of the current target and the primitive a script builds vertex
// by vertex (draw_primitive_begin ... draw_primitive_end).
#include "Files/Base/ErrorHook.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/Surface.h"

namespace {

// One more than the 1000 the append test lets through.
constexpr int kMaxUserVertices = 1001;

// Collects vertices on the CPU until GR_Primitive_End copies them into the batch. A textureId of
// -1 means untextured.
struct UserPrimitive {
    int kind = PRIM_TRIANGLES;
    int textureId = -1;
    int count = 0;
    SplashVertex vertices[kMaxUserVertices];
};
// There is a single buffer, so a second Begin before End discards the vertices gathered so far.
UserPrimitive s_primitive;

// Colour and depth are fixed when the vertex is added, not when the primitive ends. Once 1001
// vertices are held, further ones are dropped without a message.
void Append(float x, float y, float u, float v, uint32_t colour) {
    if (s_primitive.count > kMaxUserVertices - 1) return;
    s_primitive.vertices[s_primitive.count++] = {u, v, colour, x, y, GR_Depth};
}

// Can be negative for strips and fans: an empty line strip gives -1. Callers therefore test for <=
// 0. Incomplete groups do not count, so 7 vertices of a triangle list give 2, and an unknown kind
// gives 0.
int PrimitiveCount(int kind, int count) {
    switch (kind) {
        case PRIM_POINTS: return count;
        case PRIM_LINES: return count / 2;
        case PRIM_LINE_STRIP: return count - 1;
        case PRIM_TRIANGLES: return count / 3;
        case PRIM_TRIANGLE_STRIP:
        case PRIM_TRIANGLE_FAN: return count - 2;
        default: return 0;
    }
}

}  // namespace

void GR_Draw_Clear(uint32_t colour) {
    // Shapes drawn before the clear are still in the batch; sent later, they would appear on top
    // of the cleared target.
    Graphics::Flush();
    // A surface whose texture is larger than the surface (size rules of the
    // driver) gets one texel column and row beyond it cleared too, so that
    // filtering at its edges does not pick up old contents.
    const CSurface* surface = GR_Surface_Get(GR_Surface_GetTarget());
    const GRDisplay& d = g_GRDisplay;
    // The widening applies only when the viewport covers the whole surface, so a clear confined to
    // a smaller viewport keeps to it.
    if (surface != nullptr && d.viewportX == 0 && d.viewportY == 0 && d.viewportW == surface->width &&
        d.viewportH == surface->height) {
        const GraphicsTexture* texture = GR_Texture_GetHandle(surface->colourTexture);
        const int textureW = texture != nullptr ? Graphics::TextureWidth(texture) : 0;
        const int textureH = texture != nullptr ? Graphics::TextureHeight(texture) : 0;
        if (texture != nullptr && (textureW != surface->width || textureH != surface->height)) {
            // At most one texel beyond the surface, and never beyond the texture: a 100 x 100
            // surface on a 128 x 100 texture clears 101 x 100.
            const int w = textureW < surface->width + 1 ? textureW : surface->width + 1;
            const int h = textureH < surface->height + 1 ? textureH : surface->height + 1;
            GR_SetViewport(0, 0, w, h);
            Graphics::Clear(colour, 0, 7, 1.0f);
            // Puts the viewport back, so that later drawing is again mapped to the surface's own
            // size.
            GR_SetViewport(0, 0, surface->width, surface->height);
            return;
        }
    }
    Graphics::Clear(colour, 0, 7, 1.0f);
}

void GR_Draw_ClearAlpha(uint32_t colour, float alpha) { GR_Draw_Clear(GR_ColourWithAlpha(colour, Alpha_ToByte(alpha))); }

void GR_Draw_ClearStencil(int value) {
    Graphics::Flush();
    // Flag 4 selects stencil alone, so the colour and depth passed here are placeholders.
    Graphics::Clear(0, value, 4, 0);
}

void GR_Draw_ClearExt(bool hasColour, uint32_t colour, bool hasDepth, bool hasStencil, int stencil, float depth) {
    Graphics::Flush();
    // The bits add up to the mask for Clear: colour and stencil without depth give 1 | 4 = 5.
    const int flags = (hasColour ? 1 : 0) | (hasDepth ? 2 : 0) | (hasStencil ? 4 : 0);
    Graphics::Clear(colour, stencil, flags, depth);
}

// Resets the buffer before looking at the texture, so after an illegal id the script can still add
// vertices, and they are drawn untextured.
void GR_Primitive_Begin(int kind, int64_t texture) {
    s_primitive.count = 0;
    s_primitive.kind = kind;
    s_primitive.textureId = -1;
    if (texture == -1) return;
    // Texture ids only: a number is never followed as an address.
    if (texture >= 0 && texture <= 0x4000 && GR_Texture_EnsureLoaded(static_cast<int>(texture), false, false, false, true)) {
        // The id was checked to lie between 0 and 0x4000, so narrowing it from 64 bits loses
        // nothing.
        s_primitive.textureId = static_cast<int>(texture);
        return;
    }
    ErrorHook_Report("Illegal texture supplied.");
}

void GR_Primitive_Vertex(float x, float y) { Append(x, y, 0, 0, Draw_Colour); }

// The alpha argument takes the place of the draw alpha here, unlike in the shape functions that
// take only colours.
void GR_Primitive_VertexColour(uint32_t colour, float x, float y, float alpha) {
    Append(x, y, 0, 0, GR_ColourWithAlpha(colour, Alpha_ToByte(alpha)));
}

void GR_Primitive_VertexTexture(float x, float y, float u, float v) { Append(x, y, u, v, Draw_Colour); }

void GR_Primitive_VertexTextureColour(uint32_t colour, float x, float y, float u, float v, float alpha) {
    Append(x, y, u, v, GR_ColourWithAlpha(colour, Alpha_ToByte(alpha)));
}

// Submits the vertices if they make at least one whole primitive. The texture is looked up again
// by id instead of being kept as a pointer since Begin. The buffer is not emptied here; only Begin
// does that.
void GR_Primitive_End() {
    if (PrimitiveCount(s_primitive.kind, s_primitive.count) <= 0) return;
    const TexturePage* page =
        s_primitive.textureId >= 0 ? GR_Texture_Get(s_primitive.textureId, false, false, false, true) : nullptr;
    GraphicsTexture* texture = page != nullptr ? page->texture : nullptr;
    auto* out = static_cast<SplashVertex*>(
        Graphics::AllocVerts(s_primitive.kind, texture, sizeof(SplashVertex), s_primitive.count));
    if (out == nullptr) return;
    for (int i = 0; i < s_primitive.count; ++i) out[i] = s_primitive.vertices[i];
}
