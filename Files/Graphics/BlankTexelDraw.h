#pragma once
// Whether drawing a texel of alpha 0 under the pending draw state leaves the
// target exactly as it was, whatever the texel's colour and the vertex
// colour: true only for the built-in programs (no user shader, no fog, no
// lighting), blending on with an adding or reverse-subtracting equation
// whose source colour factor is zero for a source alpha of 0 and whose
// destination factors are one for it, no depth writes, no stencil test and
// no mipmaps for the texture on stage 0 (a smaller level spreads ink over
// blank texels).
// Text runs use it to trim glyph quads to their inked texels; anything it
// does not recognise draws whole. `texture` is the one drawn on stage 0.
struct GraphicsTexture;

bool GR_BlankTexelsChangeNothing(const GraphicsTexture* texture);
// Bilinear filtering on stage 0, magnified and minified.
bool GR_BilinearSampled();
// Point sampling on stage 0 under matrices that move the drawing space by
// whole pixels only (Graphics::DrawSpaceOnWholePixels): a quad on whole
// positions, one texel a unit, then samples every texel at a pixel centre,
// and a pixel reaches no texel but its own, so nothing beyond a glyph's
// inked texels needs drawing.
bool GR_PointSamplesOnWholePixels();
