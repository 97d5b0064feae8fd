// Drawing particle systems: each particle one by one, a sprite through the
// sprite drawing, a shape as a textured quad of its built-in 64 x 64 texture
// straight into the batch (or through the game's own image for that shape),
// additive types with the additive blend mode and the blend states put back
// as they were found. Also the shape textures themselves.
#include <cmath>
#include <cstring>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Sprite/EmbeddedImage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_Colour.h"
#include "Files/Support/Support_EmbeddedImages.h"

namespace {

// The position in this list is the shape number, and the same number indexes s_shapeTextures and
// s_gameShapes. The effects pass these numbers as literals, such as 6 for the ring and 13 for
// snow, so reordering the names changes what they draw.
constexpr const char* kShapeNames[PARTICLE_SHAPE_COUNT] = {
    "pt_shape_pixel", "pt_shape_disk",  "pt_shape_square", "pt_shape_line",      "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring", "pt_shape_sphere", "pt_shape_flare",     "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"};

// Slots 0..13 the shapes, 14 a plain white square no shape uses.
constexpr int kTextureSlots = PARTICLE_SHAPE_COUNT + 1;
GraphicsTexture* s_shapeTextures[kTextureSlots] = {};
// The game file's own image of each shape, when it has one.
const TPE* s_gameShapes[PARTICLE_SHAPE_COUNT] = {};

// The back end's texture format of 8-bit RGBA.
constexpr int kTextureFormatRGBA8 = 6;

// Triangle wave with a period of 16 that runs from -1 to 1 and back: k = 0 gives -1, 4 gives 0, 8
// gives 1 and 12 gives 0 again. The double modulo keeps negative k in range, so -1 becomes 15 and
// yields -0.75.
float Wiggle16(int64_t k) {
    const int64_t m = ((k % 16) + 16) % 16;
    const float f = static_cast<float>(m) / 4.0f;
    return (f > 2 ? 4 - f : f) - 1;
}

void PutShapeQuad(GraphicsTexture* texture, float px, float py, float sx, float sy, float angle, uint32_t colour,
                  float alpha) {
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, texture, sizeof(SplashVertex), 6));
    if (v == nullptr) return;
    // The centre is cut to whole pixels towards zero, so 10.7 becomes 10 and -10.7 becomes -10.
    // The corner offsets keep their fractions.
    const float cx = std::trunc(px), cy = std::trunc(py);
    // Half the 64-pixel texture times the scale: a scale of 0.5 gives 16 each way, a quad 32
    // pixels wide.
    const float hx = 32 * sx, hy = 32 * sy;
    const float dx[4] = {-hx, hx, hx, -hx}, dy[4] = {-hy, -hy, hy, hy};
    float x[4], y[4];
    if (std::fabs(angle) < 0.0001f) {
        for (int k = 0; k < 4; ++k) x[k] = cx + dx[k], y[k] = cy + dy[k];
    } else {
        const float a = angle * 0.017453292f, c = std::cos(a), s = std::sin(a);
        // Positive angles turn counter-clockwise on a screen whose y grows downwards: at 90
        // degrees the offset (32, 0) becomes (0, -32), straight up.
        for (int k = 0; k < 4; ++k) x[k] = cx + dx[k] * c + dy[k] * s, y[k] = cy - dx[k] * s + dy[k] * c;
    }
    const uint32_t* colours = GR_MakeQuadColours(colour, alpha);
    const float z = GR_Depth;
    // Two triangles, 0-1-2 and 2-3-0, share the diagonal, so corners 2 and 0 are repeated by
    // copying the vertices already written.
    v[0] = {0, 0, colours[0], x[0], y[0], z};
    v[1] = {1, 0, colours[1], x[1], y[1], z};
    v[2] = {1, 1, colours[2], x[2], y[2], z};
    v[3] = v[2];
    v[4] = {0, 1, colours[3], x[3], y[3], z};
    v[5] = v[0];
}

// Draws with the world matrix M = T(-x, -y) S R, moved on by (x, y) plus an offset.
void DrawWithMatrix(int32_t index, float xScale, float yScale, float angle, float xOffset, float yOffset,
                    int32_t colour, float alpha) {
    const CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    const Matrix44 saved = Graphics::GetMatrix(MATRIX_WORLD);
    Matrix44 t, scale, rotation, ts, m;
    Matrix_Identity(&t);
    // Moving the system's position to the origin first makes it the pivot for scaling and turning.
    // With the system at (100, 50), scale 2, no angle and offset (10, 0), the point (110, 50) goes
    // to (10, 0), then (20, 0), and ends at (130, 50).
    t.m[12] = -s->x, t.m[13] = -s->y;
    Matrix_Identity(&scale);
    scale.m[0] = xScale, scale.m[5] = yScale;
    Matrix_BuildRotationZ(&rotation, angle + s->angle);
    Matrix_Multiply(&ts, &t, &scale);
    Matrix_Multiply(&m, &ts, &rotation);
    m.m[12] += s->x + xOffset;
    m.m[13] += s->y + yOffset;
    Graphics::SetMatrix(MATRIX_WORLD, &m);
    GR_MarkWorldMatrixDirty();
    ParticleSystem_SetMatrix(index, m.m);
    ParticleSystem_Draw(index, colour, alpha);
    // The matrix was replaced for this one system only; without putting it back, whatever is drawn
    // next would inherit the transform.
    Graphics::SetMatrix(MATRIX_WORLD, &saved);
    GR_MarkWorldMatrixDirty();
}

}  // namespace

void Particle_CreateShapeTextures() {
    for (GraphicsTexture*& texture : s_shapeTextures) texture = nullptr;
    for (int s = 0; s < PARTICLE_SHAPE_COUNT; ++s) s_shapeTextures[s] = EmbeddedImages_LoadTexture(s + 1);
    // A 16-byte header (the tag and three 32-bit values) followed by 64 x 64 pixels of 4 bytes,
    // 16400 bytes in all.
    static uint8_t white[16 + 64 * 64 * 4];
    std::memcpy(white, "RAW ", 4);
    const uint32_t header[3] = {64, 64, 0};
    // Each value is written lowest byte first whatever the host's byte order, so 64 becomes the
    // bytes 64, 0, 0, 0.
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 4; ++b) white[4 + 4 * k + b] = static_cast<uint8_t>(header[k] >> (8 * b));
    std::memset(white + 16, 0xFF, sizeof white - 16);
    TextureSizeFormat info{};
    s_shapeTextures[PARTICLE_SHAPE_COUNT] =
        Graphics::CreateTextureFromImage(white, static_cast<int>(sizeof white), &info, kTextureFormatRGBA8, 0);
}

// A shape without an image of its own keeps a null entry, which makes ParticleEmitter_Draw fall
// back to the built-in texture.
void Particle_FindShapeImages() {
    for (int s = 0; s < PARTICLE_SHAPE_COUNT; ++s) {
        const EmbeddedImage* image = EmbeddedImage_Find(kShapeNames[s], true);
        s_gameShapes[s] = image != nullptr ? image->entry : nullptr;
    }
}

// At shutdown: every type (and with them every system), the assets, then
// the shape textures.
void Particle_FreeAll() {
    ParticleType_FreeAll();
    ParticleAssets_Free();
    for (GraphicsTexture*& texture : s_shapeTextures) {
        if (texture != nullptr) Graphics::DestroyTexture(texture);
        texture = nullptr;
    }
    // These pointers are only forgotten, not freed: they refer to entries that the embedded images
    // hold.
    for (const TPE*& image : s_gameShapes) image = nullptr;
}

void ParticleSystem_Draw(int32_t index, int32_t colour, float alpha) {
    const CParticleSystem* s = ParticleSystem_Get(index);
    if (s == nullptr) return;
    Matrix44 saved;
    // Particles of a global-space system hold room positions already, so the current world matrix,
    // including one set by DrawWithMatrix, is replaced by the identity while they are drawn.
    if (s->globalSpace) {
        saved = Graphics::GetMatrix(MATRIX_WORLD);
        Matrix44 identity;
        Matrix_Identity(&identity);
        Graphics::SetMatrix(MATRIX_WORLD, &identity);
        GR_MarkWorldMatrixDirty();
    }
    for (int32_t i = 0; i < s->emitterCount; ++i) {
        const CParticleEmitter* e = s->emitters[i];
        if (!e->enabled) continue;
        const int32_t n = e->liveCount;
        // The end index is exclusive in both directions. With 5 live particles the passes run 0 to
        // 4 or 4 down to 0; with none, the reverse pass starts at -1, equal to its end, and draws
        // nothing.
        if (s->oldToNew) ParticleEmitter_Draw(index, i, 0, n, 1, colour, alpha);
        else ParticleEmitter_Draw(index, i, n - 1, -1, -1, colour, alpha);
    }
    if (s->globalSpace) {
        Graphics::SetMatrix(MATRIX_WORLD, &saved);
        GR_MarkWorldMatrixDirty();
    }
}

void ParticleEmitter_Draw(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step, int32_t colour,
                          float alpha) {
    const CParticleSystem* s = ParticleSystem_Get(system);
    CParticleEmitter* e = ParticleEmitter_Get(system, emitter);
    if (s == nullptr || e == nullptr || step == 0) return;
    const float ox = s->globalSpace ? 0 : s->x, oy = s->globalSpace ? 0 : s->y;
    RenderStateManager& states = g_RenderStateManager;
    // Read before any particle is drawn, so that restore can bring back the caller's blending
    // rather than a fixed default.
    const uint32_t blend[4] = {states.GetRenderState(rs::SRCBLEND), states.GetRenderState(rs::DESTBLEND),
                               states.GetRenderState(rs::SRCBLENDALPHA), states.GetRenderState(rs::DESTBLENDALPHA)};
    auto restore = [&] {
        states.SetRenderState(rs::SRCBLEND, blend[0]);
        states.SetRenderState(rs::DESTBLEND, blend[1]);
        states.SetRenderState(rs::SRCBLENDALPHA, blend[2]);
        states.SetRenderState(rs::DESTBLENDALPHA, blend[3]);
    };
    bool additive = false;
    for (int32_t i = first; i != end && i >= 0 && i < e->liveCount; i += step) {
        CParticle& p = e->particles[i];
        // Ends the pass instead of skipping one particle. The stretched animation below divides by
        // life and relies on this test.
        if (p.life < 1) break;
        const CParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Get(t->sprite) : nullptr;
        // The shape number matters only without a sprite; this check keeps the two table lookups
        // further down within bounds.
        if (sprite == nullptr && (t->shape < 0 || t->shape >= PARTICLE_SHAPE_COUNT)) break;
        if (sprite != nullptr) {
            if (sprite->frameCount < 1) break;
            if (t->animate) {
                // Stretched animation spreads the frames over the lifetime: 8 frames, life 40 and
                // age 10 give 2 frames past the first. Otherwise the subimage moves on by one per
                // draw, so drawing a system twice in a frame animates it twice as fast.
                if (t->stretch)
                    p.subimage = static_cast<float>(p.firstSubimage) +
                                 static_cast<float>(p.age) * static_cast<float>(sprite->frameCount) / static_cast<float>(p.life);
                else
                    p.subimage += 1;
            }
        }
        const int64_t phase = p.wigglePhase;
        float angle = p.orientation + (t->orientationRelative ? p.direction : 0);
        // The angle uses twice the phase that the sizes use, so particles with a nonzero phase do
        // not turn and swell in step. Both sizes share one wave value.
        angle += Wiggle16(p.age + 2 * phase) * t->orientationWiggle;
        const float sizeX = p.sizeX + Wiggle16(p.age + phase) * t->sizeXWiggle;
        const float sizeY = p.sizeY + Wiggle16(p.age + phase) * t->sizeYWiggle;
        // The blend state changes only when neighbouring particles differ in kind, not for every
        // particle.
        if (t->additive && !additive) {
            GR_SetBlendMode(1);
            additive = true;
        } else if (!t->additive && additive) {
            restore();
            additive = false;
        }
        const uint32_t tint = Colour_Multiply(static_cast<uint32_t>(s->colour),
                                              Colour_Multiply(static_cast<uint32_t>(p.colour), static_cast<uint32_t>(colour)));
        const float a = p.alpha * s->alpha * alpha;
        const float px = p.x + ox, py = p.y + oy;
        const float sx = sizeX * t->xScale, sy = sizeY * t->yScale;
        if (sprite != nullptr) {
            sprite->Draw(tint, p.subimage, px, py, sx, sy, angle, a);
        } else if (const TPE* own = s_gameShapes[t->shape]) {
            // Origin (32, 32) centres the image as in PutShapeQuad. This call takes radians, while
            // the sprite and the quad take degrees.
            GR_Texture_DrawTPE(const_cast<TPE*>(own), tint, 32, 32, px, py, sx, sy, angle * 0.017453292f, a);
        } else if (GraphicsTexture* texture = s_shapeTextures[t->shape]) {
            PutShapeQuad(texture, px, py, sx, sy, angle, tint, a);
        }
    }
    // The breaks above leave only the loop, so they too pass through here after an additive
    // particle.
    if (additive) restore();
}

// Neutral scale, offset, colour and alpha; the system's own angle still applies, because
// DrawWithMatrix adds it.
void ParticleSystem_DrawIt(int32_t index) { DrawWithMatrix(index, 1, 1, 0, 0, 0, 0xFFFFFF, 1); }

void Layer_DrawParticleSystem(const CLayerParticleElement* element) {
    if (element == nullptr) return;
    const CParticleSystem* s = ParticleSystem_Get(element->m_systemId);
    // Systems with automatic drawing switched off are left out here and can still be drawn through
    // ParticleSystem_DrawIt.
    if (s == nullptr || !s->automaticDraw) return;
    DrawWithMatrix(element->m_systemId, element->m_xscale, element->m_yscale, element->m_angle, element->m_x,
                   element->m_y, element->m_blend, element->m_alpha);
}
