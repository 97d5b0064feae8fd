// The collision pass and the collision queries over a loaded game whose
// objects share one 16 x 16 sprite with its origin at the top-left corner:
// pairs and their events, solids moved back, tree classes, the edge rules
// of the point, rectangle, ellipse and rotated-rectangle tests, and the
// counting and nearest queries. Also image animation with its event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/CollisionQueries.h"
#include "Files/Object/EventType.h"
#include "Files/Option/Options.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "InstanceTestEnv.h"
#include "tests/support/InstanceWorld.h"

namespace {

using Log = std::vector<std::string>;

std::string Logging(const char* object, const char* event, const char* text) {
    return std::string("[event ") + object + " " + event + "]\n    push.s \"" + text +
           "\"\n    conv.s.v\n    call.i test_log 1\n    popz.v\n";
}

class Collision : public InstanceTest {
protected:
    void SetUp() override {
        std::string source =
            "[object a]\nsprite = 0\n[object b]\nsprite = 0\n[object c]\nsprite = 0\n"
            "[object wall]\nsprite = 0\nsolid = on\n[object plain]\nsprite = 0\n";
        source += Logging("a", "collision b", "a hits b") + Logging("b", "collision a", "b hits a") +
                  Logging("c", "collision wall", "c hits wall") + Logging("a", "other animation_end", "end");
        ASSERT_TRUE(Load(source)) << output;
        Sprite_Init();
        sprite = Sprite_Get(Sprite_New());
        sprite->width = sprite->height = 16;
        sprite->bbox = {0, 0, 15, 15};
        sprite->frameCount = 1;
        sprite->collisionKind = COLLISION_BBOX;
        world = new InstanceWorld(true);
        Collision_Reset();
        // A query over every instance an earlier test made keeps every
        // object in the trees from then on, and a query of one object then
        // marks no object as a collision child.
        Collision_SetKeepAll(false);
    }
    void TearDown() override {
        delete world;
        Collision_Reset();
        Option_WholePixelCollisions = false;
        Sprite_Init();
        InstanceTest::TearDown();
    }
    CInstance* Add(const char* object, float x, float y) {
        CInstance* instance = world->AddInstance(nextId++, ObjectIndex(object));
        instance->SetPosition(x, y);
        instance->i_xprevious = x;
        instance->i_yprevious = y;
        Collision_AddInstance(instance);
        return instance;
    }
    std::string Event(const char* self, const char* text, const CInstance* instance) {
        (void)self;
        return std::string(self) + " 4 " + std::to_string(ObjectIndex(text)) + " self=" + std::to_string(instance->i_id);
    }
    InstanceWorld* world = nullptr;
    CSprite* sprite = nullptr;
    int32_t nextId = 100001;
};

TEST_F(Collision, MutualHandlersMakeOnePairAndEachEventRunsOncePerFrame) {
    CInstance* a = Add("a", 0, 0);
    CInstance* b = Add("b", 10, 0);
    Add("plain", 5, 0);  // overlaps both, handled by nobody
    for (int frame = 0; frame < 3; ++frame) {
        g_TestLog.clear();
        Collision_PerformEvents();
        EXPECT_EQ(Collision_LastPairCount(), 1) << "frame " << frame;
        // The most recently queued instance searches first: b, then a
        // (queued again as the found one of the pair), then b again.
        Log expected = {Event("b", "a", b) + " b hits a", Event("a", "b", a) + " a hits b"};
        if (frame % 2 == 1) std::swap(expected[0], expected[1]);
        EXPECT_EQ(g_TestLog, expected) << "frame " << frame;
    }
    b->SetPosition(17, 0);
    g_TestLog.clear();
    Collision_PerformEvents();
    EXPECT_TRUE(g_TestLog.empty()) << "a box from 17 misses one ending at 16";
}

TEST_F(Collision, OneSidedHandlerStillPairsAndSolidsGoBack) {
    CInstance* wall = Add("wall", 20, 0);
    CInstance* c = Add("c", 0, 0);
    c->SetPosition(8, 0);  // moved this frame into the wall
    Collision_PerformEvents();
    EXPECT_EQ(g_TestLog, (Log{Event("c", "wall", c) + " c hits wall"}));
    EXPECT_EQ(c->i_x, 0) << "back at its previous position";
    EXPECT_EQ(wall->i_x, 20);
}

TEST_F(Collision, WholePixelSolidsStepAgainAndGoBackOnlyWhenStillOverlapping) {
    Option_WholePixelCollisions = true;
    struct Case {
        float hspeed, endX;
    };
    const Case cases[] = {{2, 2}, {8, 0}};
    float y = 0;
    for (const Case& c : cases) {
        Add("wall", 20, y);
        CInstance* mover = Add("c", 0, y);
        mover->i_hspeed = c.hspeed;
        mover->SetPosition(8, y);  // moved into the wall this frame
        Collision_PerformEvents();
        EXPECT_EQ(mover->i_x, c.endX) << "hspeed " << c.hspeed;
        y += 100;
    }
}

// The step again takes a path step too: a follower sent back from the wall
// goes on along its path, as far as one step of it takes it.
TEST_F(Collision, WholePixelSolidsStepAgainAlongTheirPath) {
    Option_WholePixelCollisions = true;
    CPath* line = Path_Get(Path_Add());
    line->SetClosed(false);
    line->AddPoint(0, 0, 100);
    line->AddPoint(100, 0, 100);
    Add("wall", 20, 0);
    CInstance* mover = Add("c", 0, 0);
    mover->StartPath(0, false, 0, 2, 1, 0);
    mover->pPath->i_pathposition = 0.08f;  // moved along the path into the wall this frame
    mover->SetPosition(8, 0);
    Collision_PerformEvents();
    EXPECT_FLOAT_EQ(2, mover->i_x);
    EXPECT_FLOAT_EQ(0.02f, mover->pPath->i_pathposition);
}

TEST_F(Collision, OtherTreeClassesNeverMeet) {
    CInstance* a = world->AddInstance(nextId++, ObjectIndex("a"));
    a->m_Instflags |= INSTFLAG_GUI_TREE_1;
    Collision_AddInstance(a);
    Add("b", 4, 4);
    Collision_PerformEvents();
    EXPECT_TRUE(g_TestLog.empty());
}

TEST_F(Collision, AnEntryLeavesItsTreeAfterItsClassChanged) {
    CInstance* a = Add("a", 0, 0);
    ASSERT_TRUE(a->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
    a->m_Instflags |= INSTFLAG_GUI_TREE_1;  // its layer became a GUI layer
    Collision_RemoveInstance(a);
    int32_t count = 0;
    CollisionTree* tree = Collision_GetTree(0);
    tree->Search(tree->m_root, {-100, -100, 100, 100}, &count, nullptr, nullptr);
    EXPECT_EQ(count, 0) << "an entry left behind would outlive the instance";
}

// Removing more than 250 marked instances that are in the trees rebuilds
// the trees from the instances that stay instead of taking each entry out;
// instances that are in no tree (no collision event, not solid) take nothing
// out and leave the trees as they are. Either way the trees must hold exactly
// the survivors afterwards and the pass must still find their pairs.
TEST_F(Collision, MassRemovalLeavesTheSurvivorsInTheTrees) {
    struct Row {
        const char* object;  // of the removed instances
        int removed;
    };
    const Row rows[] = {{"a", 250}, {"a", 251}, {"a", 400}, {"wall", 400}, {"plain", 400}};
    for (const Row& row : rows) {
        std::vector<CInstance*> doomed;
        for (int i = 0; i < row.removed; ++i) doomed.push_back(Add(row.object, static_cast<float>(i % 40) * 20, 200));
        CInstance* a = Add("a", 0, 0);
        CInstance* b = Add("b", 8, 0);
        for (CInstance* instance : doomed) Instance_Destroy(instance, false, false);
        Run_Room->RemoveMarkedInstances(true);
        int32_t count = 0;
        CollisionTree* tree = Collision_GetTree(0);
        tree->Search(tree->m_root, {-1000, -1000, 2000, 2000}, &count, nullptr, nullptr);
        EXPECT_EQ(count, 2) << row.removed << " of " << row.object << " removed";
        g_TestLog.clear();
        Collision_PerformEvents();
        EXPECT_EQ(g_TestLog.size(), 2u) << row.removed << " of " << row.object << " removed: a and b still meet";
        Instance_Destroy(a, false, false);
        Instance_Destroy(b, false, false);
        Run_Room->RemoveMarkedInstances(true);
    }
}

TEST_F(Collision, MarkedInstancesAreSkipped) {
    Add("a", 0, 0);
    CInstance* b = Add("b", 4, 0);
    b->m_Instflags |= INSTFLAG_MARKED;
    Collision_PerformEvents();
    EXPECT_TRUE(g_TestLog.empty());
}

TEST_F(Collision, PointAndRectangleEdges) {
    CInstance* i = Add("plain", 10, 10);  // box 10..26 in float, 10..25 whole
    struct Case {
        bool whole;
        float x1, y1, x2, y2;  // x2 < 0: a point
        bool hit;
    };
    const Case cases[] = {
        {false, 10, 10, -1, -1, true},
        {false, 25.9f, 15, -1, -1, true},
        {false, 26, 15, -1, -1, false},          // the right edge misses
        {true, 25, 15, -1, -1, true},
        {true, 25.9f, 15, -1, -1, true},
        {true, 26, 15, -1, -1, false},
        {false, 25.7f, 12, 26.5f, 20, false},    // 0.3 wide, no pixel centre
        {false, 25.4f, 12, 26.5f, 20, true},     // covers the centre 25.5
        {true, 25.7f, 12, 26.5f, 20, true},
        {false, 0, 0, 10, 10, false},            // touches a corner only
        {true, 0, 0, 10, 10, true},
    };
    for (const Case& c : cases) {
        Option_WholePixelCollisions = c.whole;
        i->m_Instflags |= INSTFLAG_BBOX_DIRTY;
        const bool hit = c.x2 < 0 ? i->CollisionPoint(false, c.x1, c.y1)
                                  : i->CollisionRectangle(false, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(hit, c.hit) << c.whole << " " << c.x1 << "," << c.y1 << " " << c.x2;
    }
}

TEST_F(Collision, EllipsesLinesAndRotatedRectangles) {
    CInstance* i = Add("plain", 10, 10);
    EXPECT_EQ(i->CollisionEllipse(false, 25.7f, 12, 26.2f, 20), i->CollisionRectangle(false, 25.7f, 12, 26.2f, 20))
        << "x ends that round alike make a rectangle test";
    EXPECT_FALSE(i->CollisionEllipse(false, 0, 0, 11, 11)) << "the corner lies outside the ellipse";
    EXPECT_TRUE(i->CollisionEllipse(false, 0, 0, 24, 24));
    EXPECT_TRUE(i->CollisionLine(false, 0, 0, 30, 30));
    EXPECT_FALSE(i->CollisionLine(false, 0, 30, 9, 0));
    EXPECT_TRUE(i->CollisionLine(false, 18, 0, 18, 40)) << "vertical through the box";

    sprite->collisionKind = COLLISION_ROTATED_RECT;
    sprite->xOrigin = sprite->yOrigin = 8;
    i->SetPosition(100, 100);
    i->SetImageAngle(45);
    EXPECT_TRUE(i->CollisionPoint(false, 100, 100));
    EXPECT_FALSE(i->CollisionPoint(false, 89.5f, 89.5f)) << "inside the axis-aligned box, outside the rotated one";
    EXPECT_TRUE(i->CollisionPoint(false, 89.5f, 100));
}

// A precise shape whose mask has only its left half (columns 0..7) set:
// each test must reach the mask with the position, the shape and the
// rounding of its mode, so a hit in the box's clear half is a fault.
TEST_F(Collision, PreciseTestsReadTheMaskInBothModes) {
    static const uint8_t leftHalf[32] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
                                         0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    sprite->collisionKind = COLLISION_PRECISE;
    sprite->maskBlock = leftHalf;
    sprite->blockCount = 1;
    enum Shape { Point, Rect, Ellipse, Line, Instance };
    struct Case {
        bool whole;
        float x;  // the instance's x; its y is 40, its box 16 x 16
        Shape shape;
        float x1, y1, x2, y2;  // Instance: the other one's position
        bool hit;
    };
    const Case cases[] = {
        {false, 10, Point, 12, 45, 0, 0, true},
        {false, 10, Point, 20, 45, 0, 0, false},
        {true, 10, Point, 12, 45, 0, 0, true},
        {true, 10, Point, 20, 45, 0, 0, false},
        {false, 10.7f, Point, 18.2f, 45, 0, 0, false},  // x taken as 10: column 8
        {true, 10.7f, Point, 18.2f, 45, 0, 0, true},    // 18 against 11, a pixel centre in column 7
        {false, 10, Rect, 15, 42, 24, 50, true},
        {false, 10, Rect, 18, 42, 24, 50, false},
        {true, 10, Rect, 17, 42, 24, 50, true},
        {true, 10, Rect, 18, 42, 24, 50, false},
        {false, 10, Ellipse, 16, 42, 30, 50, true},     // its left end touches column 6
        {false, 10, Ellipse, 18, 42, 30, 50, false},
        {false, 10, Line, 17, 42, 30, 50, true},
        {false, 10, Line, 18, 42, 30, 50, false},
        {true, 10, Line, 17, 42, 30, 50, true},
        {true, 10, Line, 18, 42, 30, 50, false},
        {false, 10, Instance, 17, 40, 0, 0, true},      // our column 7 meets its column 0
        {false, 10, Instance, 18, 40, 0, 0, false},
        {true, 10, Instance, 17, 40, 0, 0, true},
        {true, 10, Instance, 18, 40, 0, 0, false},
    };
    for (const Case& c : cases) {
        Option_WholePixelCollisions = c.whole;
        CInstance* i = Add("plain", c.x, 40);
        bool hit = false;
        switch (c.shape) {
            case Point: hit = i->CollisionPoint(true, c.x1, c.y1); break;
            case Rect: hit = i->CollisionRectangle(true, c.x1, c.y1, c.x2, c.y2); break;
            case Ellipse: hit = i->CollisionEllipse(true, c.x1, c.y1, c.x2, c.y2); break;
            case Line: hit = i->CollisionLine(true, c.x1, c.y1, c.x2, c.y2); break;
            case Instance: hit = i->CollisionInstance(Add("plain", c.x1, c.y1), true); break;
        }
        EXPECT_TRUE(i->m_Instflags & INSTFLAG_PRECISE);
        EXPECT_EQ(hit, c.hit) << "shape " << c.shape << " whole " << c.whole << " at " << c.x << " with " << c.x1;
    }
}

TEST_F(Collision, QueriesOverTreesAndLists) {
    CInstance* p1 = Add("plain", 0, 0);
    CInstance* p2 = Add("plain", 40, 0);
    CInstance* a = Add("a", 80, 0);
    EXPECT_EQ(Command_CollisionRectangle(a, 0, ObjectIndex("plain"), false, false, nullptr, 45, 5, 50, 6), p2);
    EXPECT_EQ(ObjectMap_Find(ObjectIndex("plain"))->m_Flags & OBJFLAG_COLLISION_CHILD, OBJFLAG_COLLISION_CHILD)
        << "a query puts a non-colliding object into the trees";
    CollisionHitList hits;
    EXPECT_EQ(Command_CollisionRectangle(a, 0, TARGET_ALL, false, false, &hits, 0, 0, 100, 5), nullptr);
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(Command_CollisionRectangle(a, 0, a->i_id, false, true, nullptr, 0, 0, 100, 5), nullptr)
        << "notme with the caller's own id";
    hits.clear();
    EXPECT_EQ(Command_CollisionLine(a, 0, TARGET_ALL, false, true, &hits, 100, 8, 0, 8), nullptr);
    EXPECT_EQ(hits.size(), 2u) << "both plain instances, not the caller";
    EXPECT_EQ(Command_CollisionPoint(nullptr, TARGET_ALL, true, false, nullptr, 85, 5), a);
    EXPECT_EQ(Command_CollisionPoint(nullptr, ObjectIndex("b"), true, false, nullptr, 85, 5), nullptr);

    CInstance* p3 = Add("plain", 40, 40);  // p1 and p2 tie for nearest to (20, 0)
    EXPECT_EQ(Command_InstanceNearest(ObjectIndex("plain"), 20, 0), p1) << "the first of a tie wins";
    EXPECT_EQ(Command_InstanceFurthest(ObjectIndex("plain"), 20, 0), p3);
    EXPECT_EQ(Command_InstanceNearest(p1->i_id, 0, 0), nullptr);

    EXPECT_EQ(Command_InstanceNumber(ObjectIndex("b")), 0);
    a->ChangeObject(ObjectIndex("b"));
    EXPECT_EQ(Command_InstanceNumber(ObjectIndex("b")), 1) << "the change is counted before it is applied";
    EXPECT_EQ(Command_InstanceNumber(ObjectIndex("a")), 0);
    Run_ProcessDeferredChanges();
    EXPECT_EQ(Command_InstanceNumber(ObjectIndex("b")), 1);
    EXPECT_EQ(Command_InstanceNumber(TARGET_ALL), 4);
}

TEST_F(Collision, AnimationWrapsOncePerFrameWithItsEvent) {
    sprite->frameCount = 4;
    sprite->playbackSpeedType = 1;
    sprite->playbackSpeed = 1;
    CInstance* a = Add("a", 0, 0);
    struct Case {
        float index, speed;
        float after, carry;
        bool event;
    };
    const Case cases[] = {
        {3.5f, 1, 0.5f, 4, true},
        {3, 10, 9, 4, true},        // beyond the range until later frames
        {0.5f, -1, 3.5f, -4, true},
        {1, 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        g_TestLog.clear();
        a->i_imageindex = c.index;
        a->i_imagespeed = c.speed;
        a->i_framecarry = 0;
        a->StepAnimation();
        EXPECT_FLOAT_EQ(a->i_imageindex, c.after) << c.index << " " << c.speed;
        EXPECT_FLOAT_EQ(a->i_framecarry, c.carry) << c.index << " " << c.speed;
        EXPECT_EQ(g_TestLog.size(), c.event ? 1u : 0u) << c.index << " " << c.speed;
    }
    sprite->playbackSpeedType = 0;
    sprite->playbackSpeed = 15;
    FrameTimer::SetFPS(60);
    a->i_imageindex = 0;
    a->i_imagespeed = 1;
    a->StepAnimation();
    EXPECT_FLOAT_EQ(a->i_imageindex, 0.25f) << "15 frames per second in a 60 fps game";
}

}  // namespace
