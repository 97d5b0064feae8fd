#pragma once
// The world drawing itself for debugging: the library's debug drawing calls
// back here, and everything is drawn in room units with the runner's
// primitives, in the library's colours, leaving the draw colour as it was.
#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;
struct ParticleColour;

// A library colour as a colour word: each channel times 256, at most 255.
uint32_t CPhysicsDebugRender_MakeColour(const b2Color& colour);
// The library's drawing flags for a script's flag word (1 shapes, 2 joints,
// 4 centres of mass, 8 bounding boxes, 64 pairs; other bits ignored).
uint32_t Physics_DebugFlagsFor(uint32_t scriptFlags);

class CPhysicsDebugRender : public b2Draw {
public:
    explicit CPhysicsDebugRender(CPhysicsWorld* owner) : m_world(owner) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;
    // The particles as outlined circles of the given radius, each in its own
    // colour (red | green << 8 | blue << 16; the alpha byte has no effect).
    void DrawParticles(const b2Vec2* centres, float radius, const ParticleColour* colours, int32 count);

private:
    float Factor() const;
    CPhysicsWorld* m_world;
};
