// Fixture definitions and their table.
#include "Files/Physics/PhysicsFixture.h"

#include <map>
#include <memory>

#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Physics/PhysicsGuards.h"

namespace {
// The table owns the definitions: those still held at exit go with it.
std::map<int32_t, std::unique_ptr<CPhysicsFixture>>& Table() {
    // Made on the first call. Each definition sits behind its own pointer, so an address given out
    // by Create or Find stays good while others are added or deleted.
    static std::map<int32_t, std::unique_ptr<CPhysicsFixture>> table;
    return table;
}
int32_t s_lastId = 0;

// A polygon refuses a ninth point; for a chain, which may grow past it, this is only the room
// reserved at the start.
constexpr int32_t kPolygonPointLimit = 8;
}  // namespace

// By default a fixture accepts every category: the mask has all 16 bits set, and group 0 leaves
// the decision to the category and mask bits. Density 0 gives it no mass.
CPhysicsFixture::CPhysicsFixture(int32_t fixtureId) : id(fixtureId) {
    def.friction = 0.2f;
    def.restitution = 0;
    def.density = 0;
    def.isSensor = false;
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
}

CPhysicsFixture::~CPhysicsFixture() { ReplaceShape(nullptr); }

// Takes ownership of the new shape and frees the old one, keeping def.shape in step so that it
// never names a freed shape. The point list is emptied too, so a setter must fill points after
// this call, not before.
void CPhysicsFixture::ReplaceShape(b2Shape* replacement) {
    delete shape;
    shape = replacement;
    def.shape = replacement;
    points.clear();
    hasPointList = false;
}

void CPhysicsFixture::SetCircleShape(float radius) {
    auto* circle = new b2CircleShape();
    circle->m_radius = radius;
    circle->m_p.SetZero();
    ReplaceShape(circle);
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight) {
    auto* box = new b2PolygonShape();
    // The library refuses a box without area; the smallest it keeps is used instead.
    const float minimum = b2_linearSlop;
    // The comparisons are negated so that NaN counts as too small. Each side is corrected alone:
    // half sizes of NaN and 2 become the minimum and 2.
    if (!(halfWidth > minimum) || !(halfHeight > minimum) || !Physics_Finite(halfWidth) || !Physics_Finite(halfHeight)) {
        PhysicsGuard_Refuse("physics_fixture_set_box_shape: a box needs a finite size above 0");
        if (!(halfWidth > minimum) || !Physics_Finite(halfWidth)) halfWidth = minimum;
        if (!(halfHeight > minimum) || !Physics_Finite(halfHeight)) halfHeight = minimum;
    }
    box->SetAsBox(halfWidth, halfHeight);
    ReplaceShape(box);
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2) {
    auto* edge = new b2EdgeShape();
    edge->SetTwoSided(b2Vec2(x1, y1), b2Vec2(x2, y2));
    ReplaceShape(edge);
    points = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
    hasPointList = true;
}

void CPhysicsFixture::SetPolygonShape() {
    ReplaceShape(new b2PolygonShape());
    points.reserve(kPolygonPointLimit);
    hasPointList = true;
}

void CPhysicsFixture::SetChainShape(bool loop) {
    ReplaceShape(new b2ChainShape());
    closedLoop = loop;
    points.reserve(kPolygonPointLimit);
    hasPointList = true;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
    if (shape == nullptr) {
        ErrorHook_Report("physics_fixture_add_point called without shape having been set");
        return false;
    }
    switch (shape->GetType()) {
    case b2Shape::e_chain: points.emplace_back(x, y); return true;
    case b2Shape::e_polygon: {
        if (static_cast<int32_t>(points.size()) >= kPolygonPointLimit) return false;
        points.emplace_back(x, y);
        const int32_t count = static_cast<int32_t>(points.size());
        if (count < 3) return true;
        // Every other point must lie on the positive side of each edge, with 0.00001 allowed for
        // rounding. For (0,0), (1,0), (1,1) the first edge gives 1 * 1 - 0 * 1 = 1 and passes;
        // with the last two exchanged it gives 1 * 0 - 1 * 1 = -1 and is reported.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t n = (i + 1) % count;
            const b2Vec2 e = points[n] - points[i];
            for (int32_t j = 0; j < count; ++j) {
                if (j == i || j == n) continue;
                const b2Vec2 r = points[j] - points[i];
                if (!(e.x * r.y - e.y * r.x > -0.00001f)) {
                    ErrorHook_Report("ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise", id);
                    return false;
                }
            }
        }
        return true;
    }
    default: return false;
    }
}

// Circles and boxes have no point list and return at once; an edge has one but is already
// complete, so neither branch touches it. The list is kept, so the same definition can be finished
// again for the next bind.
void CPhysicsFixture::FinishShape(CInstance* instance) {
    if (!hasPointList || shape == nullptr) return;
    const int32_t count = static_cast<int32_t>(points.size());
    if (shape->GetType() == b2Shape::e_chain) {
        auto* chain = static_cast<b2ChainShape*>(shape);
        if (!PhysicsGuard_ChainPointsValid(points.data(), count, closedLoop)) {
            PhysicsGuard_Refuse("A chain shape needs 2 or more distinct points (3 for a closed loop)");
            chain->Clear();
            return;
        }
        // CreateLoop and CreateChain need an empty chain, and an earlier bind may have filled this
        // one.
        chain->Clear();
        if (closedLoop) {
            chain->CreateLoop(points.data(), count);
        } else {
            // The ends continue the first and last edges straight on.
            const b2Vec2 before = points[0] + (points[0] - points[1]);
            // For points (0,0) and (2,0) the two neighbours are (-2,0) and (4,0).
            const b2Vec2 after = points[count - 1] + (points[count - 1] - points[count - 2]);
            chain->CreateChain(points.data(), count, before, after);
        }
    } else if (shape->GetType() == b2Shape::e_polygon) {
        if (count <= 2) {
            ErrorHook_Report("Too few vertices in polygon shape fixture for %s", Object_GetDisplayName(instance));
            return;
        }
        auto* polygon = static_cast<b2PolygonShape*>(shape);
        if (!PhysicsGuard_PolygonPointsValid(points.data(), count)) {
            // The library's own fallback for a degenerate outline.
            PhysicsGuard_Refuse("A polygon shape's points enclose no area");
            polygon->SetAsBox(1.0f, 1.0f);
            return;
        }
        polygon->Set(points.data(), count);
    }
}

// The move is made in place and adds up over calls. FinishShape rebuilds a polygon or chain from
// its unmoved points, but a circle, box or edge stays moved until it is shifted back.
void CPhysicsFixture::ShiftShape(float dx, float dy) {
    if (shape == nullptr || (dx == 0 && dy == 0)) return;
    const b2Vec2 d(dx, dy);
    switch (shape->GetType()) {
    case b2Shape::e_circle: static_cast<b2CircleShape*>(shape)->m_p += d; break;
    case b2Shape::e_edge: {
        auto* edge = static_cast<b2EdgeShape*>(shape);
        edge->m_vertex0 += d;
        edge->m_vertex1 += d;
        edge->m_vertex2 += d;
        edge->m_vertex3 += d;
        break;
    }
    case b2Shape::e_polygon: {
        auto* polygon = static_cast<b2PolygonShape*>(shape);
        for (int32_t i = 0; i < polygon->m_count; ++i) polygon->m_vertices[i] += d;
        break;
    }
    case b2Shape::e_chain: {
        auto* chain = static_cast<b2ChainShape*>(shape);
        for (int32_t i = 0; i < chain->m_count; ++i) chain->m_vertices[i] += d;
        chain->m_prevVertex += d;
        chain->m_nextVertex += d;
        break;
    }
    default: break;
    }
}

// The count goes up before use, so the first id is 1. The table keeps ownership: the returned
// pointer ends with CPhysicsFixture_Delete or CPhysicsFixture_FreeTable.
CPhysicsFixture* CPhysicsFixture_Create() {
    const int32_t id = ++s_lastId;
    return (Table()[id] = std::make_unique<CPhysicsFixture>(id)).get();
}

CPhysicsFixture* CPhysicsFixture_Find(int32_t id) {
    auto found = Table().find(id);
    return found != Table().end() ? found->second.get() : nullptr;
}

// False for an unknown id. Fixtures already bound are not affected, since the library clones the
// shape when it creates a fixture.
bool CPhysicsFixture_Delete(int32_t id) { return Table().erase(id) != 0; }

void CPhysicsFixture_FreeTable() { Table().clear(); }
