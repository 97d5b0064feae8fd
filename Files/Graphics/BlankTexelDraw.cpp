// The draw states under which a blank (alpha 0) texel is a no-op. With the
// source alpha 0, source x factor is 0 for ZERO, SRC_ALPHA and
// SRC_ALPHA_SATURATE (min(0, 1 - Ad)); the destination keeps its value for
// ONE and INV_SRC_ALPHA, and in the alpha channel also for INV_SRC_COLOR,
// which blends alpha as INV_SRC_ALPHA there. The alpha test needs no check:
// it can only drop such a fragment, which changes nothing either.
#include "Files/Graphics/BlankTexelDraw.h"

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"

namespace {

// Factor and equation numbers as the render states hold them.
bool BlankSourceColourFactorIsZero(uint32_t f) { return f == 0 || f == 1 || f == 5 || f == 11; }
bool BlankDestColourFactorIsOne(uint32_t f) { return f == 2 || f == 6; }
bool BlankDestAlphaFactorIsOne(uint32_t f) { return f == 2 || f == 4 || f == 6; }
// Add (0, and every value past the table, which the back end draws as add)
// or reverse subtract (destination minus source); subtract, min and max
// change the destination.
bool BlankEquationKeepsDest(uint32_t op) { return op == 0 || op == 1 || op > 4; }

}  // namespace

bool GR_BlankTexelsChangeNothing(const GraphicsTexture* texture) {
    if (Shader_Pending() != nullptr || Shader_Current() != nullptr) return false;
    const RenderStateManager& m = g_RenderStateManager;
    if (m.GetRenderState(rs::BLENDENABLE) == 0) return false;
    if (m.GetRenderState(rs::FOGENABLE) != 0 || m.GetRenderState(rs::LIGHTINGENABLE) != 0) return false;
    if (m.GetRenderState(rs::STENCILENABLE) != 0) return false;
    if (m.GetRenderState(rs::ZTESTENABLE) != 0 && m.GetRenderState(rs::ZWRITEENABLE) != 0) return false;
    // Mipmaps off, or left to the texture (2) and it has none.
    const uint32_t mips = m.GetSamplerState(0, rs::MIPENABLE);
    if (mips != 0 && (mips != 2 || texture == nullptr || Graphics::TextureHasMipmaps(texture))) return false;
    return BlankEquationKeepsDest(m.GetRenderState(rs::BLENDOP)) &&
           BlankEquationKeepsDest(m.GetRenderState(rs::BLENDOPALPHA)) &&
           BlankSourceColourFactorIsZero(m.GetRenderState(rs::SRCBLEND)) &&
           BlankDestColourFactorIsOne(m.GetRenderState(rs::DESTBLEND)) &&
           BlankDestAlphaFactorIsOne(m.GetRenderState(rs::DESTBLENDALPHA));
}

bool GR_BilinearSampled() {
    const RenderStateManager& m = g_RenderStateManager;
    return m.GetSamplerState(0, rs::MAGFILTER) == 1 && m.GetSamplerState(0, rs::MINFILTER) == 1;
}

bool GR_PointSamplesOnWholePixels() {
    const RenderStateManager& m = g_RenderStateManager;
    return m.GetSamplerState(0, rs::MAGFILTER) == 0 && m.GetSamplerState(0, rs::MINFILTER) == 0 &&
           Graphics::DrawSpaceOnWholePixels();
}
