// Vector sprite drawing: a frame's display list walked with its masks kept
// in the stencil buffer (a mask adds 1 where it covers, objects under n
// masks pass where the stencil is n, a mask that ends subtracts itself),
// and each shape turned into triangles in the batch: fills solid, gradient
// or bitmap, outlines, and anti-alias fringes fading every edge out.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Sprite/VectorData.h"

// Draws one frame of a vector sprite as batched triangles. DrawVector saves the render states it
// changes, builds the sprite matrix and walks the frame's objects in list order, opening and
// closing stencil masks between them. Each object goes through DrawVectorObject, which combines
// matrices and sizes the anti-alias fringe, and then DrawVectorShape, which transforms each mesh
// into shared work tables and has a VectorEmitter copy it into the batch. Because vertices are
// queued and states apply only at a flush, state changes go through helpers that flush first. The
// masks count from a stencil of 0 and are subtracted again at the end.
bool VectorSpriteAAEnabled = false;
// Multiplies the fringe width worked out in DrawVectorObject; at 1 the fringe is about one pixel
// wide, at 2 about two.
float VectorSpriteAALevel = 1.0f;

// What one placed object's shape is drawn with.
struct VectorShapeInputs {
    Matrix44 m;               // model to batch coordinates
    bool antiAlias;
    float fringeWidth;        // model units
    const uint8_t* draw;      // red, green, blue, alpha
    const uint8_t* fringe;    // red, green, blue, 0
    const int32_t* multiply;  // the object's colour transform
    const int32_t* add;
    const int32_t* fringeAdd;
    const Matrix44* gradientBase;
    GraphicsTexture* pageTexture;  // the sprite's first page entry's, or null
    float pageU, pageV;
    bool shaderActive;
};

namespace {

constexpr float kPixelsPerTwip = 0.05f;
// Mesh indices are 16-bit, so they run from 0 to 65535 and cannot reach past a table of this size.
constexpr int kMaxPoints = 65536;
constexpr int kStencilAlways = 8, kStencilEqual = 3;
constexpr int kStencilKeep = 1, kStencilIncrement = 7, kStencilDecrement = 8;
constexpr uint32_t kAddressRepeat = 0, kAddressClamp = 1;

// The vertex of the 16-byte untextured layout.
struct VectorColourVertex {
    float x, y, z;
    uint32_t colour;
};

// The shared work tables: transformed fill and line points and their fringes.
struct WorkTables {
    VectorPoint fill[kMaxPoints], fillFringe[kMaxPoints], line[kMaxPoints], lineFringe[kMaxPoints];
};
// Built on first use and kept for the rest of the run. Each mesh overwrites the tables, so their
// contents hold only until the next mesh is transformed; Emit has copied the points into the batch
// by then.
WorkTables& VectorWorkTables() {
    static WorkTables* tables = new WorkTables();
    return *tables;
}

// A state change takes effect at the next draw: what the batch holds is
// drawn first under the states it was made for.
void SetVectorState(int id, uint32_t value) {
    // Leaving an equal value alone avoids a needless flush, so neighbouring objects with the same
    // states can share a batch.
    if (g_RenderStateManager.GetRenderState(id) == value) return;
    Graphics::Flush();
    g_RenderStateManager.SetRenderState(id, value);
}

// Sets both axes of sampler 0 to one mode. A caller that needs different modes for U and V has to
// set one of them itself, as the end of DrawVector does.
void SetVectorAddressing(uint32_t mode) {
    for (int state : {rs::ADDRESSU, rs::ADDRESSV}) {
        if (g_RenderStateManager.GetSamplerState(0, state) == mode) continue;
        Graphics::Flush();
        g_RenderStateManager.SetSamplerState(0, state, mode);
    }
}

// Points are row vectors: the translation sits in elements 12 and 13. In a product such as object
// times sprite matrix, the left factor is therefore the one applied first.
VectorPoint TransformPoint(const Matrix44& m, float x, float y) {
    return {m.m[0] * x + m.m[4] * y + m.m[12], m.m[1] * x + m.m[5] * y + m.m[13]};
}

// Leaves the translation out because fringe offsets are directions, not positions; adding it would
// move the fringe away from its edge.
VectorPoint ApplyLinear(const Matrix44& m, float x, float y) { return {m.m[0] * x + m.m[4] * y, m.m[1] * x + m.m[5] * y}; }

// The object's add terms can push a channel below 0 or above 255, so each is clamped before
// packing; otherwise it would spill into its neighbour's byte. Channel 0, red, lands in the lowest
// byte.
uint32_t PackColour(const int32_t* c) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) out |= static_cast<uint32_t>(std::clamp(c[k], 0, 255)) << (8 * k);
    return out;
}

// Solid fills and outlines: the style's colour tinted by the draw colour,
// then the object's colour transform.
void SolidColours(uint32_t colour, const VectorShapeInputs& in, uint32_t* inner, uint32_t* outer) {
    int32_t a[4], b[4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t c = (colour >> (8 * k)) & 0xFF;
        // A multiplier of 256 leaves a channel unchanged. With style 255, draw 128 and multiply
        // 256: 255 * 128 >> 8 is 127, 127 * 256 >> 8 is 127, then the add term follows. The cast
        // to signed comes before the multiply so that a negative multiplier works.
        a[k] = (static_cast<int32_t>((c * in.draw[k]) >> 8) * in.multiply[k] >> 8) + in.add[k];
        // The fringe alpha is 0, so the product drops out and the outer edge's alpha is just
        // fringeAdd[3], clamped later.
        b[k] = (static_cast<int32_t>((c * in.fringe[k]) >> 8) * in.multiply[k] >> 8) + in.fringeAdd[k];
    }
    *inner = PackColour(a);
    *outer = PackColour(b);
}

// The same transform without a style colour, since gradients and bitmaps bring their colour from
// the texture. With one shift fewer, draw 255 and multiply 256 stay 255.
void TexturedColours(const VectorShapeInputs& in, uint32_t* inner, uint32_t* outer) {
    int32_t a[4], b[4];
    for (int k = 0; k < 4; ++k) {
        a[k] = (in.draw[k] * in.multiply[k] >> 8) + in.add[k];
        b[k] = (in.fringe[k] * in.multiply[k] >> 8) + in.fringeAdd[k];
    }
    *inner = PackColour(a);
    *outer = PackColour(b);
}

// Where a vertex's texture coordinate comes from: none (untextured), one
// constant coordinate, or a matrix applied to the model position.
struct VectorTexturing {
    // A null texture also selects the smaller vertex layout in Begin and Put, so the two must test
    // the same field.
    GraphicsTexture* texture = nullptr;
    bool constant = false;
    float u = 0, v = 0;
    const Matrix44* uv = nullptr;
};

// The triangles of one mesh part (fill or outline) with its fringe.
struct VectorMeshPart {
    // The point and fringe lists run in parallel: index i names a point in model and points, and
    // its outward offset in fringeModel and fringePoints.
    const std::vector<VectorPoint>* model;  // untransformed points
    const VectorPoint* points;              // transformed
    const std::vector<uint16_t>* triangles;
    const std::vector<uint16_t>* fringePairs;
    const std::vector<VectorPoint>* fringeModel;
    const VectorPoint* fringePoints;  // transformed, null without fringe
};

class VectorEmitter {
public:
    VectorEmitter(const VectorTexturing& t, float fringeWidth) : m_tex(t), m_width(fringeWidth) {}

    // Emits the fringe first, then the body, both in chunks of whole primitives so that no
    // triangle is split across two allocations. With a limit of 1000 vertices a chunk holds 166
    // edges (996 vertices) or 333 triangles (999). The limit must be at least 6, or the fringe
    // loop would not advance. The count returned covers the triangles requested, even where the
    // allocation gave no memory.
    int Emit(const VectorMeshPart& part, uint32_t inner, uint32_t outer) {
        int triangles = 0;
        if (part.fringePoints != nullptr) {
            const std::vector<uint16_t>& pairs = *part.fringePairs;
            const size_t pairCount = pairs.size() / 2;
            const size_t chunk = Graphics::MaxBatchVertices() / 6;
            for (size_t first = 0; first < pairCount; first += chunk) {
                const size_t n = std::min(chunk, pairCount - first);
                Begin(static_cast<int>(6 * n));
                for (size_t p = first; p < first + n; ++p) {
                    // Each pair is an edge i-j widened to a quad: triangles (i inner, j inner, i
                    // outer) and (i outer, j inner, j outer). Colour is interpolated from inner to
                    // outer across it, which makes the fade.
                    const uint16_t i = pairs[2 * p], j = pairs[2 * p + 1];
                    Put(part, i, false, inner);
                    Put(part, j, false, inner);
                    Put(part, i, true, outer);
                    Put(part, i, true, outer);
                    Put(part, j, false, inner);
                    Put(part, j, true, outer);
                }
                triangles += static_cast<int>(2 * n);
            }
        }
        const std::vector<uint16_t>& tri = *part.triangles;
        const size_t triCount = tri.size() / 3;
        const size_t chunk = Graphics::MaxBatchVertices() / 3;
        for (size_t first = 0; first < triCount; first += chunk) {
            const size_t n = std::min(chunk, triCount - first);
            Begin(static_cast<int>(3 * n));
            for (size_t k = 3 * first; k < 3 * (first + n); ++k) Put(part, tri[k], false, inner);
            triangles += static_cast<int>(n);
        }
        return triangles;
    }

private:
    void Begin(int vertices) {
        const bool textured = m_tex.texture != nullptr;
        m_out = static_cast<uint8_t*>(Graphics::AllocVerts(PRIM_TRIANGLES, m_tex.texture,
                                                           textured ? sizeof(SplashVertex) : sizeof(VectorColourVertex),
                                                           vertices));
    }
    void Put(const VectorMeshPart& part, uint16_t index, bool outerEdge, uint32_t colour) {
        // With no vertex memory from Begin the chunk's vertices are dropped and the walk goes on.
        if (m_out == nullptr) return;
        const VectorPoint& p = outerEdge ? part.fringePoints[index] : part.points[index];
        const float z = GR_Depth;
        if (m_tex.texture == nullptr) {
            *reinterpret_cast<VectorColourVertex*>(m_out) = {p.x, p.y, z, colour};
            m_out += sizeof(VectorColourVertex);
            return;
        }
        float u = m_tex.u, v = m_tex.v;
        if (!m_tex.constant) {
            VectorPoint model = (*part.model)[index];
            if (outerEdge) {
                // The outer vertex takes its coordinate from the displaced model position, with
                // the same offset and width as in TransformMeshPoints. The texture thus continues
                // into the fringe at the same scale instead of smearing.
                const VectorPoint& f = (*part.fringeModel)[index];
                model.x += f.x * m_width, model.y += f.y * m_width;
            }
            const VectorPoint t = TransformPoint(*m_tex.uv, model.x, model.y);
            u = t.x, v = t.y;
        }
        *reinterpret_cast<SplashVertex*>(m_out) = {u, v, colour, p.x, p.y, z};
        m_out += sizeof(SplashVertex);
    }

    VectorTexturing m_tex;
    float m_width;
    uint8_t* m_out = nullptr;
};

// Transforms count points, and their fringe offsets when wanted.
void TransformMeshPoints(const VectorShapeInputs& in, const std::vector<VectorPoint>& points,
                     const std::vector<VectorPoint>& fringe, bool withFringe, VectorPoint* out, VectorPoint* outFringe) {
    // The clamp keeps writes inside the work tables. Points beyond it could not be drawn anyway,
    // as no 16-bit index reaches them.
    const size_t n = std::min<size_t>(points.size(), kMaxPoints);
    for (size_t i = 0; i < n; ++i) out[i] = TransformPoint(in.m, points[i].x, points[i].y);
    if (!withFringe) return;
    const size_t f = std::min<size_t>(fringe.size(), kMaxPoints);
    for (size_t i = 0; i < f; ++i) {
        // The offset is scaled in model units and then turned and stretched by the matrix, so it
        // is added to out[i], which the loop above must have filled first.
        const VectorPoint d = ApplyLinear(in.m, fringe[i].x * in.fringeWidth, fringe[i].y * in.fringeWidth);
        outFringe[i] = {out[i].x + d.x, out[i].y + d.y};
    }
}

// Null covers a bad index, an empty entry and a page whose texture is not available. The entry may
// already be stored in tpe when null is returned, so callers test the result, not tpe.
TexturePage* VectorPageOf(const CSprite& sprite, int32_t index, const TPE** tpe) {
    if (index < 0 || index >= sprite.vectorPageCount || sprite.vectorPages[index] == nullptr) return nullptr;
    *tpe = sprite.vectorPages[index];
    TexturePage* page = GR_Texture_Get((*tpe)->textureId, false, false, false, true);
    return page != nullptr && page->texture != nullptr ? page : nullptr;
}

Matrix44 ScaleMatrix(float sx, float sy) {
    Matrix44 m;
    Matrix_Identity(&m);
    m.m[0] = sx, m.m[5] = sy;
    return m;
}

Matrix44 TranslateMatrix(float tx, float ty) {
    Matrix44 m;
    Matrix_Identity(&m);
    m.m[12] = tx, m.m[13] = ty;
    return m;
}

Matrix44 MatrixProduct(const Matrix44& a, const Matrix44& b) {
    Matrix44 out;
    Matrix_Multiply(&out, &a, &b);
    return out;
}

enum class FillOutcome { Drawn, NoFill, SkipSubshape };

// VectorTexturing of a gradient or bitmap fill; NoFill leaves the outline to draw,
// SkipSubshape (a named page entry without texture) ends the subshape.
FillOutcome TexturedFill(const CSprite& sprite, const VectorFillStyle& style, const VectorShapeInputs& in,
                         Matrix44* uv, VectorTexturing* t) {
    const VectorData& data = *sprite.vectorData;
    if (style.kind == VECTOR_FILL_BITMAP) {
        if (style.bitmapItem < 0) return FillOutcome::NoFill;
        const VectorItem& bitmap = data.items[static_cast<size_t>(style.bitmapItem)];
        if (bitmap.pageEntry >= 0) {
            const TPE* tpe = nullptr;
            TexturePage* page = VectorPageOf(sprite, bitmap.pageEntry, &tpe);
            if (page == nullptr) return FillOutcome::SkipSubshape;
            // Ratio of stored to untrimmed size, for entries kept smaller than their bitmap. With
            // a stored width of 100 for 200 and x = 40, rx is 0.5 and bitmap position p maps to (p
            // + 40 / 0.5) * 0.5 = p * 0.5 + 40, so 0 to 200 lands on page pixels 40 to 140. A zero
            // untrimmed size falls back to 1 to avoid dividing by it.
            const float rx = tpe->untrimmedWidth != 0 ? float(tpe->width) / tpe->untrimmedWidth : 1.0f;
            const float ry = tpe->untrimmedHeight != 0 ? float(tpe->height) / tpe->untrimmedHeight : 1.0f;
            *uv = MatrixProduct(MatrixProduct(style.transform, TranslateMatrix(tpe->x / rx, tpe->y / ry)),
                        ScaleMatrix(rx * page->invTextureWidth, ry * page->invTextureHeight));
            t->texture = page->texture;
        } else {
            TexturePage* page = bitmap.texture >= 0 ? GR_Texture_Get(bitmap.texture, false, false, false, true) : nullptr;
            // The size test must come before the divisions below. A bitmap with its own texture
            // needs only its pixels scaled to 0 to 1, with no page offset.
            if (page == nullptr || page->texture == nullptr || bitmap.width <= 0 || bitmap.height <= 0)
                return FillOutcome::NoFill;
            *uv = MatrixProduct(style.transform, ScaleMatrix(1.0f / bitmap.width, 1.0f / bitmap.height));
            t->texture = page->texture;
        }
        SetVectorAddressing(style.fillMode == 1 || style.fillMode == 3 ? kAddressClamp : kAddressRepeat);
    } else {
        Matrix44 base = *in.gradientBase;
        if (style.pageEntry >= 0) {
            const TPE* tpe = nullptr;
            TexturePage* page = VectorPageOf(sprite, style.pageEntry, &tpe);
            if (page == nullptr) return FillOutcome::SkipSubshape;
            // Uses width - 1 so the gradient ends on the entry's last pixel step rather than on
            // its neighbour: at x = 10 and width 256, 0 maps to 10 and 1 maps to 265.
            base = MatrixProduct(MatrixProduct(base, ScaleMatrix((tpe->width - 1) * page->invTextureWidth,
                                           (tpe->height - 1) * page->invTextureHeight)),
                         TranslateMatrix(tpe->x * page->invTextureWidth, tpe->y * page->invTextureHeight));
            t->texture = page->texture;
        } else {
            TexturePage* page =
                style.rampTexture >= 0 ? GR_Texture_Get(style.rampTexture, false, false, false, true) : nullptr;
            if (page == nullptr || page->texture == nullptr) return FillOutcome::NoFill;
            t->texture = page->texture;
        }
        *uv = MatrixProduct(style.transform, base);
        // For a ramp with its own texture, positions beyond the gradient's ends keep the end
        // texels; repeating would start the ramp again.
        SetVectorAddressing(kAddressClamp);
    }
    // Points into the caller's matrix, which therefore has to outlive t and the emitter built from
    // it.
    t->uv = uv;
    return FillOutcome::Drawn;
}

}  // namespace

int CSprite::DrawVectorShape(const VectorItem& item, const VectorShapeInputs& in) {
    if (item.kind != VECTOR_ITEM_SHAPE || item.subshapes.empty()) return 0;
    WorkTables& w = VectorWorkTables();
    VectorTexturing page;
    // With a shader pending, solid fills and outlines are sent as textured vertices that share one
    // coordinate, the corner of the first page entry, so they have the same vertex layout as
    // textured fills.
    if (in.shaderActive && in.pageTexture != nullptr) page = {in.pageTexture, true, in.pageU, in.pageV, nullptr};
    int triangles = 0;
    for (const VectorSubshape& sub : item.subshapes) {
        for (const VectorMesh& mesh : sub.meshes) {
            const bool fillFringe = in.antiAlias && !mesh.fillFringePoints.empty();
            if (mesh.fillStyle >= 0 && !mesh.fillTriangles.empty()) {
                // An oversized fill skips the whole mesh, outline included, and the loop goes on
                // with the next mesh.
                if (mesh.fillPoints.size() > kMaxPoints) {
                    g_RunnerConsole->Output("SWF subshape has too many verts!!");
                    continue;
                }
                if (fillFringe && mesh.fillFringePoints.size() > kMaxPoints) {
                    g_RunnerConsole->Output("SWF subshape has too many aa verts!!");
                    continue;
                }
                TransformMeshPoints(in, mesh.fillPoints, mesh.fillFringePoints, fillFringe, w.fill, w.fillFringe);
                // An index past the subshape's styles gives null: the fill is left out but the
                // outline below is still drawn.
                const VectorFillStyle* style = static_cast<size_t>(mesh.fillStyle) < sub.fillStyles.size()
                                                   ? sub.fillStyles[static_cast<size_t>(mesh.fillStyle)].get()
                                                   : nullptr;
                const VectorMeshPart part{&mesh.fillPoints, w.fill, &mesh.fillTriangles, &mesh.fillFringePairs,
                                    &mesh.fillFringePoints, fillFringe ? w.fillFringe : nullptr};
                uint32_t inner, outer;
                if (style != nullptr && style->kind == VECTOR_FILL_SOLID) {
                    SolidColours(style->colour, in, &inner, &outer);
                    triangles += VectorEmitter(page, in.fringeWidth).Emit(part, inner, outer);
                } else if (style != nullptr) {
                    Matrix44 uv;
                    VectorTexturing t;
                    const FillOutcome outcome = TexturedFill(*this, *style, in, &uv, &t);
                    // Leaves the mesh loop, so this mesh's outline and the subshape's remaining
                    // meshes are skipped; the next subshape is still drawn.
                    if (outcome == FillOutcome::SkipSubshape) break;
                    if (outcome == FillOutcome::Drawn) {
                        TexturedColours(in, &inner, &outer);
                        triangles += VectorEmitter(t, in.fringeWidth).Emit(part, inner, outer);
                    }
                }
            }
            if (mesh.lineStyle >= 0 && !mesh.lineTriangles.empty() &&
                static_cast<size_t>(mesh.lineStyle) < sub.lineStyles.size()) {
                const bool lineFringe = in.antiAlias && !mesh.lineFringePoints.empty();
                // Outlines come after the same mesh's fill and so lie on top of it. They have no
                // size message; the clamp in TransformMeshPoints bounds them.
                TransformMeshPoints(in, mesh.linePoints, mesh.lineFringePoints, lineFringe, w.line, w.lineFringe);
                const VectorMeshPart part{&mesh.linePoints, w.line, &mesh.lineTriangles, &mesh.lineFringePairs,
                                    &mesh.lineFringePoints, lineFringe ? w.lineFringe : nullptr};
                uint32_t inner, outer;
                SolidColours(sub.lineStyles[static_cast<size_t>(mesh.lineStyle)], in, &inner, &outer);
                triangles += VectorEmitter(page, in.fringeWidth).Emit(part, inner, outer);
            }
        }
    }
    return triangles;
}

void CSprite::DrawVectorObject(const VectorObject& object, const Matrix44& spriteMatrix, const uint8_t* drawColour,
                               const uint8_t* fringeColour, bool antiAlias) {
    if (object.drawn == 0 || object.item < 0 || static_cast<size_t>(object.item) >= vectorData->items.size()) return;
    VectorShapeInputs in{};
    in.m = MatrixProduct(object.transform, spriteMatrix);
    in.antiAlias = antiAlias;
    // Without anti-aliasing no fringe is emitted, so this value has no visible effect.
    in.fringeWidth = 1;
    if (antiAlias) {
        Matrix44 n = MatrixProduct(in.m, Graphics::GetMatrix(MATRIX_WORLD_VIEW_PROJECTION));
        int vx, vy, vw, vh;
        Graphics::GetScissor(&vx, &vy, &vw, &vh);
        const float z = GR_Depth;
        auto project = [&](float x, float y) -> VectorPoint {
            const float* m = n.m;
            // The homogeneous divisor; dividing by it keeps the measure right under a perspective
            // projection.
            const float q = m[3] * x + m[7] * y + m[11] * z + m[15];
            return {(m[0] * x + m[4] * y + m[8] * z + m[12]) / q * vw, (m[1] * x + m[5] * y + m[9] * z + m[13]) / q * vh};
        };
        const VectorPoint o = project(0, 0), px = project(1, 0), py = project(0, 1);
        // Lengths of one model unit along x and y on screen; subtracting the projected origin
        // removes the translation.
        const float lx = std::hypot(px.x - o.x, px.y - o.y), ly = std::hypot(py.x - o.x, py.y - o.y);
        // Clip space spans 2 across the view, so multiplying by the full width doubles the pixel
        // length and the 0.5 undoes that. The larger axis is used. A model unit covering 0.05
        // pixel gives h = 0.05 and a fringe 20 units, or one pixel, wide. A shape collapsed to
        // nothing gives h = 0 and falls back to 1.
        const float h = 0.5f * std::max(lx, ly);
        in.fringeWidth = (h > 0 ? 1 / h : 1) * VectorSpriteAALevel;
    }
    // These are borrowed pointers, valid for the DrawVectorShape call below.
    in.draw = drawColour;
    in.fringe = fringeColour;
    in.multiply = object.colourMultiply;
    in.add = object.colourAdd;
    in.fringeAdd = object.fringeAdd;
    static const Matrix44 kGradientBase = [] {
        Matrix44 g{};
        // Maps gradient space to 0 to 1: -16384 gives 0, 0 gives 0.5 and 16384 gives 1.
        g.m[0] = g.m[5] = 1.0f / 32768;
        g.m[12] = g.m[13] = 0.5f;
        g.m[10] = g.m[15] = 1;
        return g;
    }();
    in.gradientBase = &kGradientBase;
    const TPE* first = vectorPageCount > 0 ? vectorPages[0] : nullptr;
    TexturePage* page = first != nullptr ? GR_Texture_Get(first->textureId, false, false, false, true) : nullptr;
    if (page != nullptr && page->texture != nullptr) {
        in.pageTexture = page->texture;
        in.pageU = first->x * page->invTextureWidth;
        in.pageV = first->y * page->invTextureHeight;
        // Set only when a page texture exists, because the constant coordinate needs a texture to
        // refer to.
        in.shaderActive = Shader_Pending() != nullptr;
    }
    DrawVectorShape(vectorData->items[static_cast<size_t>(object.item)], in);
}

void CSprite::DrawVector(int frame, uint32_t colour, float originX, float originY, float x, float y, float xScale,
                         float yScale, float angle, float alpha) {
    if (vectorData == nullptr || vectorData->frames.empty()) return;
    static constexpr int kSaved[6] = {rs::STENCILREF, rs::STENCILENABLE, rs::STENCILFUNC,
                                      rs::STENCILPASS, rs::COLORWRITEENABLE, rs::ZWRITEENABLE};
    uint32_t saved[6];
    for (int i = 0; i < 6; ++i) saved[i] = g_RenderStateManager.GetRenderState(kSaved[i]);
    const uint32_t savedU = g_RenderStateManager.GetSamplerState(0, rs::ADDRESSU);
    const uint32_t savedV = g_RenderStateManager.GetSamplerState(0, rs::ADDRESSV);
    const uint32_t savedColourWrite = saved[4], savedZWrite = saved[5];

    const auto count = static_cast<int32_t>(vectorData->frames.size());
    // The remainder keeps the sign of frame, so negatives are moved up: with 5 frames, 7 becomes 2
    // and -1 becomes 4.
    frame %= count;
    if (frame < 0) frame += count;
    // The range is checked before narrowing, since converting an out-of-range value to a byte is
    // undefined. Alpha 0.5 gives 127, 2 gives 255, and negative or not-a-number gives 0.
    const double scaledAlpha = std::trunc(static_cast<double>(alpha) * 255.0);
    const uint8_t a = scaledAlpha > 255 ? 255 : scaledAlpha > 0 ? static_cast<uint8_t>(scaledAlpha) : 0;
    const uint8_t drawColour[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                   static_cast<uint8_t>(colour >> 16), a};
    const uint8_t fringeColour[4] = {drawColour[0], drawColour[1], drawColour[2], 0};
    Matrix44 rotation;
    Matrix_BuildRotationZ(&rotation, angle);
    // Applied left to right: origin to zero, scale, rotate, move to x, y. The origin is in pixels
    // and the model in twips, so an origin of 10 becomes 200 units before the scale brings it back
    // to pixels.
    const Matrix44 spriteMatrix =
        MatrixProduct(MatrixProduct(MatrixProduct(TranslateMatrix(-originX / kPixelsPerTwip, -originY / kPixelsPerTwip), ScaleMatrix(xScale * kPixelsPerTwip, yScale * kPixelsPerTwip)),
                    rotation),
              TranslateMatrix(x, y));

    // The open masks, bottom first. Kept between draws so that drawing
    // allocates only when a frame has more masks than any before it.
    static std::vector<const VectorObject*> stack;
    // Masks still open when the last draw ended are left in the list, so it has to be emptied
    // here; they point into that draw's frame.
    stack.clear();
    // A mask must be subtracted over exactly the pixels it was added to, so it uses the same
    // matrix and no fringe, as when it was opened.
    const auto drawMask = [&](const VectorObject& mask) {
        DrawVectorObject(mask, spriteMatrix, drawColour, fringeColour, false);
    };
    const auto startRemoving = [&] {
        SetVectorState(rs::STENCILFUNC, kStencilAlways);
        SetVectorState(rs::STENCILPASS, kStencilDecrement);
        SetVectorState(rs::COLORWRITEENABLE, 0);
        SetVectorState(rs::ZWRITEENABLE, 0);
    };
    bool fringeAllowed = true;
    for (const VectorObject& object : vectorData->frames[static_cast<size_t>(frame)].objects) {
        // A mask stays open up to and including its clipDepth: with 5, an object at depth 5 is
        // still masked and one at 6 ends it. After an erase the next mask moves into slot i, so i
        // stays put. Masks may end out of order, since each adds just 1 wherever it sits in the
        // list.
        for (size_t i = 0; i < stack.size();) {
            if (stack[i]->clipDepth >= object.depth) {
                ++i;
                continue;
            }
            const VectorObject* ended = stack[i];
            stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
            startRemoving();
            drawMask(*ended);
            // The count already excludes the ended mask: closing one of three leaves pixels under
            // both others at 2.
            SetVectorState(rs::STENCILREF, static_cast<uint32_t>(stack.size()));
            SetVectorState(rs::STENCILFUNC, kStencilEqual);
            SetVectorState(rs::STENCILPASS, kStencilKeep);
            // Restores the caller's value rather than switching writes on, so a caller that had
            // colour writes off keeps them off.
            SetVectorState(rs::COLORWRITEENABLE, savedColourWrite);
            SetVectorState(rs::ZWRITEENABLE, savedZWrite);
            fringeAllowed = true;
        }
        const bool isMask = object.clipDepth > 0;
        if (isMask) {
            stack.push_back(&object);
            SetVectorState(rs::STENCILENABLE, 1);
            // The mask is added everywhere it covers, also outside the masks around it. A pixel
            // under only the inner of two masks holds 1 and fails the later test for 2, so the
            // result is their intersection.
            SetVectorState(rs::STENCILFUNC, kStencilAlways);
            SetVectorState(rs::STENCILPASS, kStencilIncrement);
            fringeAllowed = false;
            SetVectorState(rs::COLORWRITEENABLE, 0);
            SetVectorState(rs::ZWRITEENABLE, 0);
        }
        // Reached with an empty list once the last mask has been closed above, or when none was
        // opened; the stencil test is then not needed.
        if (stack.empty()) {
            SetVectorState(rs::STENCILENABLE, 0);
            fringeAllowed = true;
        }
        DrawVectorObject(object, spriteMatrix, drawColour, fringeColour, VectorSpriteAAEnabled && fringeAllowed);
        if (isMask) {
            SetVectorState(rs::STENCILREF, static_cast<uint32_t>(stack.size()));
            SetVectorState(rs::STENCILFUNC, kStencilEqual);
            SetVectorState(rs::STENCILPASS, kStencilKeep);
            SetVectorState(rs::COLORWRITEENABLE, savedColourWrite);
            SetVectorState(rs::ZWRITEENABLE, savedZWrite);
            fringeAllowed = true;
        }
    }
    // Masks that no later object closed are subtracted here, bringing the stencil back to its
    // values before the draw.
    if (!stack.empty()) {
        startRemoving();
        for (const VectorObject* mask : stack) drawMask(*mask);
    }
    // This sets both axes to the saved U mode, so V is put right separately when the two differed.
    SetVectorAddressing(savedU);
    if (g_RenderStateManager.GetSamplerState(0, rs::ADDRESSV) != savedV) {
        Graphics::Flush();
        g_RenderStateManager.SetSamplerState(0, rs::ADDRESSV, savedV);
    }
    // Runs last, after the final masks are queued; each changed state flushes them first, so they
    // are drawn under the removal states and not the caller's.
    for (int i = 0; i < 6; ++i) SetVectorState(kSaved[i], saved[i]);
}
