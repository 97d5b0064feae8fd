#pragma once
// Fixture definitions: a shape and its material, made once by a script and
// bound to any number of instances. Ids start at 1 and are never reused.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

class CInstance;

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t id);
    ~CPhysicsFixture();
    CPhysicsFixture(const CPhysicsFixture&) = delete;
    CPhysicsFixture& operator=(const CPhysicsFixture&) = delete;

    // Shapes in metres; each replaces the shape and empties the point list.
    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool closedLoop);
    bool AddPoint(float x, float y);
    // Completes a polygon or chain from the point list before a bind.
    void FinishShape(CInstance* instance);
    // Moves the shape by (dx, dy) metres (binding at an offset).
    void ShiftShape(float dx, float dy);

    float linearDamping = 0;
    float angularDamping = 0;
    bool awake = true;
    std::vector<b2Vec2> points;
    bool hasPointList = false;
    bool kinematic = false;
    bool closedLoop = false;
    int32_t id = 0;
    // The owned shape, which def.shape (read-only to the library) names.
    b2Shape* shape = nullptr;
    b2FixtureDef def;

private:
    void ReplaceShape(b2Shape* shape);
};

CPhysicsFixture* CPhysicsFixture_Create();
CPhysicsFixture* CPhysicsFixture_Find(int32_t id);
bool CPhysicsFixture_Delete(int32_t id);
// At exit and restart: every definition goes (ids go on from where they were).
void CPhysicsFixture_FreeTable();
