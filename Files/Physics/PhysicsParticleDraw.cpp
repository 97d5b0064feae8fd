// Particles drawn with a sprite frame: one unscaled quad per matching
// particle in its own colour, or scaled and turned quads in one colour.
// The quads go straight into the vertex batch (six 24-byte vertices each,
// corners top-left, top-right, bottom-right, bottom-right, bottom-left,
// top-left), reading the particle buffers directly.
#include <cmath>
#include <cstdint>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

// The four corners' offsets from a particle and the region's texture
// coordinates, in corner order top-left, top-right, bottom-right,
// bottom-left.
struct ParticleQuad {
    GraphicsTexture* texture = nullptr;
    float dx[4] = {};
    float dy[4] = {};
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// Corner ids in bits 0 and 16 of the colour, for shaders that tell the
// corners apart.
constexpr uint32_t kParticleCornerIds[4] = {0, 1, 0x10000, 0x10001};

// The frame's quad around a particle, unscaled; false when the sprite, the
// frame or its texture is missing. A crop of 0 is drawn 1 texel wide (or
// high) and kept so in the entry, as every sprite draw does.
bool ParticleFrameQuad(int32_t spriteIndex, int32_t subimage, ParticleQuad* quad) {
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite == nullptr || sprite->frameCount <= 0 || sprite->pageEntries == nullptr) return false;
    int32_t frame = subimage % sprite->frameCount;
    if (frame < 0) frame += sprite->frameCount;
    TPE* tpe = sprite->pageEntries[frame];
    if (tpe == nullptr) return false;
    const TexturePage* page = GR_Texture_Get(tpe->textureId, false, false, false, true);
    if (page == nullptr || page->texture == nullptr) return false;
    if (tpe->cropWidth == 0) tpe->cropWidth = 1;
    if (tpe->cropHeight == 0) tpe->cropHeight = 1;
    const float left = static_cast<float>(tpe->xOffset) - static_cast<float>(sprite->xOrigin);
    const float top = static_cast<float>(tpe->yOffset) - static_cast<float>(sprite->yOrigin);
    const float right = left + tpe->cropWidth, bottom = top + tpe->cropHeight;
    quad->texture = page->texture;
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    for (int k = 0; k < 4; ++k) quad->dx[k] = dx[k], quad->dy[k] = dy[k];
    quad->u0 = tpe->x * page->invTextureWidth;
    quad->v0 = tpe->y * page->invTextureHeight;
    quad->u1 = (tpe->x + tpe->width) * page->invTextureWidth;
    quad->v1 = (tpe->y + tpe->height) * page->invTextureHeight;
    return true;
}

bool ParticleMatches(uint32_t flags, intptr_t userData, uint32_t typeMask, int32_t category) {
    return (flags == 0 || (flags & typeMask) != 0) &&
           (category == 0 || static_cast<int32_t>(static_cast<uint32_t>(userData)) == category);
}

int32_t CountMatching(const CPhysicsParticles& p, uint32_t typeMask, int32_t category) {
    int32_t n = 0;
    for (int32_t i = 0; i < p.Count(); ++i) n += ParticleMatches(p.Flags()[i], p.UserData()[i], typeMask, category);
    return n;
}

void WriteParticleQuad(SplashVertex* v, const ParticleQuad& q, float x, float y, const uint32_t* colours) {
    const float z = GR_Depth;
    v[0] = {q.u0, q.v0, colours[0], x + q.dx[0], y + q.dy[0], z};
    v[1] = {q.u1, q.v0, colours[1], x + q.dx[1], y + q.dy[1], z};
    v[2] = {q.u1, q.v1, colours[2], x + q.dx[2], y + q.dy[2], z};
    v[3] = v[2];
    v[4] = {q.u0, q.v1, colours[3], x + q.dx[3], y + q.dy[3], z};
    v[5] = v[0];
}

// Writes the matching particles in chunks of at most `chunk` quads; each
// chunk goes on with the particle after the last one written. `colour`
// gives a particle's four corner colours.
template <typename Colours>
void EmitParticleQuads(const CPhysicsParticles& p, const ParticleQuad& quad, float inverseScale, uint32_t typeMask,
                       int32_t category, int32_t matching, int32_t chunk, Colours colour) {
    int32_t next = 0;
    for (int32_t left = matching; left > 0;) {
        const int32_t quads = left < chunk ? left : chunk;
        auto* v = static_cast<SplashVertex*>(
            Graphics::AllocVerts(PRIM_TRIANGLES, quad.texture, sizeof(SplashVertex), quads * 6));
        if (v == nullptr) return;
        for (int32_t written = 0; written < quads; ++next) {
            if (!ParticleMatches(p.Flags()[next], p.UserData()[next], typeMask, category)) continue;
            const b2Vec2 at = p.Positions()[next];
            uint32_t colours[4];
            colour(next, colours);
            WriteParticleQuad(v + written * 6, quad, at.x * inverseScale, at.y * inverseScale, colours);
            ++written;
        }
        left -= quads;
    }
}

// The most quads one reservation of the batch can hold in its byte range.
constexpr int32_t kParticleMostQuads = 0x7FFFFFFF / (6 * static_cast<int32_t>(sizeof(SplashVertex)));

}  // namespace

void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage) {
    ParticleQuad quad;
    if (particles == nullptr || !(scale > 0) || !ParticleFrameQuad(sprite, subimage, &quad)) return;
    const int32_t matching = CountMatching(*particles, typeMask, category);
    if (matching == 0) return;
    const CPhysicsParticles& p = *particles;
    const bool cornerIds = CornerIdFlag;
    EmitParticleQuads(p, quad, 1.0f / scale, typeMask, category, matching, Graphics::MaxBatchVertices() / 6,
                      [&](int32_t i, uint32_t* out) {
                          const ParticleColour c = p.Colours()[i];
                          const uint32_t word = static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
                                                static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24;
                          for (int k = 0; k < 4; ++k)
                              out[k] = cornerIds ? (word & ~0x10001u) | kParticleCornerIds[k] : word;
                      });
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage,
                                     float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    ParticleQuad quad;
    if (particles == nullptr || !(scale > 0) || !ParticleFrameQuad(sprite, subimage, &quad)) return;
    const int32_t matching = CountMatching(*particles, typeMask, category);
    if (matching == 0) return;
    const uint32_t* made = GR_MakeQuadColours(colour, alpha);
    const uint32_t colours[4] = {made[0], made[1], made[2], made[3]};
    const float radians = angle * kPhysicsPi / 180.0f;
    const bool turned = !(std::fabs(radians) < 0.001f);
    const float cs = turned ? std::cos(radians) : 1.0f, sn = turned ? std::sin(radians) : 0.0f;
    for (int k = 0; k < 4; ++k) {
        const float dx = quad.dx[k] * xScale, dy = quad.dy[k] * yScale;
        quad.dx[k] = turned ? dx * cs + dy * sn : dx;
        quad.dy[k] = turned ? -dx * sn + dy * cs : dy;
    }
    // One reservation for every quad, unless that many would not fit the
    // batch's byte range at all.
    EmitParticleQuads(*particles, quad, 1.0f / scale, typeMask, category, matching, kParticleMostQuads,
                      [&](int32_t, uint32_t* out) {
                          for (int k = 0; k < 4; ++k) out[k] = colours[k];
                      });
}
