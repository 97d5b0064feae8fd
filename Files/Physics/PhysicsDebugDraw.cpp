// Debug drawing of the world and of one instance's body in room units.
#include "Files/Physics/PhysicsDebugDraw.h"

#include <algorithm>

#include "Files/Graphics/Graphics.h"
#include "Files/Physics/PhysicsJoint.h"
#include "Files/Physics/PhysicsObject.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
// Each drawing leaves the draw colour as it found it.
class SavedColour {
public:
    // Restoring in the destructor covers early returns too, such as the one in DrawSolidPolygon.
    SavedColour() : m_colour(GR_GetDrawColour()) {}
    ~SavedColour() { GR_SetDrawColour(m_colour); }
    // A copy would set the colour back a second time, at the end of its own scope.
    SavedColour(const SavedColour&) = delete;
    SavedColour& operator=(const SavedColour&) = delete;

private:
    uint32_t m_colour;
};

// 0.5 gives 128, while 1.0 gives 256 and is held at 255 so that it cannot spill into the next
// channel.
uint32_t Channel(float value) {
    const float scaled = value * 256.0f;
    // Written as a negation so that NaN also ends up as 0 and never reaches the integer
    // conversion.
    if (!(scaled > 0)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}
}  // namespace

// Red sits in the lowest byte: (1, 0.5, 0) becomes 0x0080FF. The colour's alpha is not used and
// the top byte stays 0.
uint32_t CPhysicsDebugRender_MakeColour(const b2Color& colour) {
    return Channel(colour.r) | Channel(colour.g) << 8 | Channel(colour.b) << 16;
}

// The script's bits are numbered differently from the library's, so each is translated: 4 is the
// centre of mass and 8 the bounding boxes. Bits without a counterpart here are dropped, so 16
// alone gives 0 and DrawDebug draws nothing.
uint32_t Physics_DebugFlagsFor(uint32_t scriptFlags) {
    uint32_t flags = 0;
    if (scriptFlags & 1) flags |= b2Draw::e_shapeBit;
    if (scriptFlags & 2) flags |= b2Draw::e_jointBit;
    if (scriptFlags & 4) flags |= b2Draw::e_centerOfMassBit;
    if (scriptFlags & 8) flags |= b2Draw::e_aabbBit;
    if (scriptFlags & 64) flags |= b2Draw::e_pairBit;
    return flags;
}

// From physics units to room units: scale 0.1 gives 10. DrawDebug checks that the scale is above 0
// before it starts the drawing.
float CPhysicsDebugRender::Factor() const { return 1.0f / m_world->scale; }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    SavedColour saved;
    GR_SetDrawColour(CPhysicsDebugRender_MakeColour(colour));
    const float k = Factor();
    for (int32 i = 0; i < count; ++i) {
        const b2Vec2& a = v[i];
        // The remainder closes the outline: 4 vertices give the edges 0-1, 1-2, 2-3 and 3-0.
        const b2Vec2& b = v[(i + 1) % count];
        GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
    }
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    SavedColour saved;
    if (count < 3) return;
    GR_SetDrawColour(CPhysicsDebugRender_MakeColour(colour));
    const float k = Factor();
    // A fan around v[0], which fills the shape correctly because the library's polygons are
    // convex. Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int32 i = 1; i + 1 < count; ++i)
        GR_Draw_Triangle(false, v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& c, float r, const b2Color& colour) {
    SavedColour saved;
    GR_SetDrawColour(CPhysicsDebugRender_MakeColour(colour));
    const float k = Factor();
    // The ellipse is given by the corners of its box: centre 3 and radius 1 at factor 10 span 20
    // to 40.
    GR_Draw_Ellipse(true, (c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k);
}

// The axis is ignored, so a solid circle does not show how far its body has turned.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& c, float r, const b2Vec2&, const b2Color& colour) {
    SavedColour saved;
    GR_SetDrawColour(CPhysicsDebugRender_MakeColour(colour));
    const float k = Factor();
    GR_Draw_Ellipse(false, (c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    SavedColour saved;
    GR_SetDrawColour(CPhysicsDebugRender_MakeColour(colour));
    const float k = Factor();
    GR_Draw_Line(p1.x * k, p1.y * k, p2.x * k, p2.y * k);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
    SavedColour saved;
    const float k = Factor();
    const b2Vec2 p = xf.p;
    // The rotation's cosine and sine give the body's x axis as (c, s) and its y axis as (-s, c).
    // Each is drawn 0.4 physics units long, x in red and y in blue.
    const float c = xf.q.c, s = xf.q.s;
    GR_SetDrawColour(0xFF);
    GR_Draw_Line(p.x * k, p.y * k, (p.x + 0.4f * c) * k, (p.y + 0.4f * s) * k);
    GR_SetDrawColour(0xFF0000);
    GR_Draw_Line(p.x * k, p.y * k, (p.x - 0.4f * s) * k, (p.y + 0.4f * c) * k);
}

// The library's point (the pair and contact drawing): a small square.
void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
    SavedColour saved;
    GR_SetDrawColour(CPhysicsDebugRender_MakeColour(colour));
    const float k = Factor();
    // The size is not multiplied by the factor, so a point keeps the same size in room units at
    // any scale: size 4 reaches 2 to each side.
    const float half = size * 0.5f;
    GR_Draw_Rectangle(false, p.x * k - half, p.y * k - half, p.x * k + half, p.y * k + half);
}

// Centres and colours are read in parallel, so both arrays must hold at least count entries.
void CPhysicsDebugRender::DrawParticles(const b2Vec2* centres, float radius, const ParticleColour* colours,
                                        int32 count) {
    SavedColour saved;
    const float k = Factor();
    for (int32 i = 0; i < count; ++i) {
        const ParticleColour& c = colours[i];
        // Unlike MakeColour this fills the top byte with alpha. The casts come before the shifts
        // so that a shift by 24 works on an unsigned value and cannot run into a sign bit.
        GR_SetDrawColour(static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
                         static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24);
        const b2Vec2& p = centres[i];
        GR_Draw_Ellipse(true, (p.x - radius) * k, (p.y - radius) * k, (p.x + radius) * k, (p.y + radius) * k);
    }
}

void CPhysicsWorld::DrawDebug(uint32_t scriptFlags) {
    const uint32_t flags = Physics_DebugFlagsFor(scriptFlags);
    // The factor divides by the scale, so zero, a negative value or NaN stops here.
    if (flags == 0 || !(scale > 0)) return;
    debugRender->SetFlags(flags);
    world->DebugDraw();
    // The particles are the world's own, drawn under the shape bit after
    // the bodies' shapes.
    if ((flags & b2Draw::e_shapeBit) != 0 && particles != nullptr && particles->Count() > 0)
        debugRender->DrawParticles(particles->Positions().data(), particles->Radius(), particles->Colours().data(),
                                   particles->Count());
    // Between calls the renderer asks for nothing, so the flags of one call do not carry over into
    // the next.
    debugRender->SetFlags(0);
}

// Here k plays the part of Factor(), turning physics units into room units. No colour is set, so
// the lines come out in the current draw colour. Edge and chain fixtures are not drawn.
void CPhysicsObject::DrawDebug(float k) const {
    if (body == nullptr) return;
    const b2Transform& xf = body->GetTransform();
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < polygon->m_count; ++i) {
                // Vertices are stored relative to the body; the transform turns and moves them
                // into the world before scaling.
                const b2Vec2 a = b2Mul(xf, polygon->m_vertices[i]);
                const b2Vec2 b = b2Mul(xf, polygon->m_vertices[(i + 1) % polygon->m_count]);
                GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
            }
        } else if (shape->GetType() == b2Shape::e_circle) {
            const auto* circle = static_cast<const b2CircleShape*>(shape);
            const b2Vec2 c = b2Mul(xf, circle->m_p);
            const float r = circle->m_radius;
            GR_Draw_Ellipse(true, (c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k);
        }
    }
    // The list holds the joints attached to this body, on either end, so a joint between two
    // bodies is drawn for each of them.
    for (const b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const b2Vec2 a = joint->GetAnchorA(), b = joint->GetAnchorB();
        switch (joint->GetType()) {
        case e_revoluteJoint:
            // A cross at the anchor. The 2 is added after scaling, so its arms keep their size in
            // room units.
            GR_Draw_Line(a.x * k - 2, a.y * k - 2, a.x * k + 2, a.y * k + 2);
            GR_Draw_Line(a.x * k - 2, a.y * k + 2, a.x * k + 2, a.y * k - 2);
            break;
        case e_prismaticJoint:
            GR_Draw_Line(a.x * k, a.y * k, body->GetPosition().x * k, body->GetPosition().y * k);
            break;
        case e_distanceJoint: GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k); break;
        case e_pulleyJoint: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 ga = pulley->GetGroundAnchorA(), gb = pulley->GetGroundAnchorB();
            // Only this body's side of the rope is drawn, up to its own ground anchor; the line
            // between the two ground anchors follows in both cases.
            if (joint->GetBodyA() == body) GR_Draw_Line(a.x * k, a.y * k, ga.x * k, ga.y * k);
            else GR_Draw_Line(b.x * k, b.y * k, gb.x * k, gb.y * k);
            GR_Draw_Line(ga.x * k, ga.y * k, gb.x * k, gb.y * k);
            break;
        }
        default: break;
        }
    }
}
