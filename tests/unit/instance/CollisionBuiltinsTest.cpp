// The collision, position and place built-ins called as the VM calls them,
// over a loaded game whose objects share one 16 x 16 box sprite with its
// origin at the top-left corner: how each reads its target (objects, ids,
// refs, -1 and -2, -3, arrays, tilemaps, handles of other kinds), what the
// list forms append and in which order, the placement rules (self left out,
// position restored, only live instances block), and bad input (NaN,
// missing ids and objects, degenerate shapes, missing lists) that must
// answer "nothing" without harm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Option/Options.h"
#include "Files/Room/Layer.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"
#include "InstanceTestEnv.h"
#include "Platform/MemoryManager.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"

namespace {

// Widening to double in Num keeps it not a number, so it reaches the built-ins as such.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

RValue Num(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}
// What the index means depends on the kind: an instance id for instances, an object index for
// objects, an element id for tilemaps.
RValue Ref(uint32_t kind, int32_t index) {
    RValue v;
    RValue_InitRef(&v, kind, index);
    return v;
}

// What a built-in answered: -4 / 0 / 1 / a count as a number, or a ref.
std::string Text(const RValue& v) {
    // Refs are told apart before plain numbers, so an instance reads "inst 100001" and a bare
    // number with the same value reads "100001". A value that is neither, such as undefined,
    // yields the name of its kind.
    if (RValue_IsRef(&v)) {
        const char* kind = RValue_RefKindOf(&v) == REFKIND_INSTANCE  ? "inst "
                           : RValue_RefKindOf(&v) == REFKIND_TILEMAP ? "tilemap "
                                                                     : "ref ";
        return kind + std::to_string(RValue_RefIndexOf(&v));
    }
    if (RValue_IsNumber(&v)) return std::to_string(static_cast<int64_t>(v.real));
    return RValue_KindName(&v);
}

// A test places instances with Add, calls built-ins by name through Call or CallText, and compares
// the text of the answer. The sprite table, the collision index and the error flags are global, so
// SetUp and TearDown both reset them. Arrays made for arguments stay in a member until TearDown.
class CollisionBuiltins : public InstanceTest {
protected:
    void SetUp() override {
        // Four objects cover the target rules: a and b are plain, wall is the one declared solid,
        // and child descends from a, so a query for a must find it too.
        ASSERT_TRUE(Load("[object a]\nsprite = 0\n[object b]\nsprite = 0\n[object wall]\nsprite = 0\nsolid = on\n"
                         "[object child]\nsprite = 0\nparent = a\n"))
            << output;
        // The table is emptied first so that the new sprite takes index 0, the one the objects
        // above refer to.
        Sprite_Init();
        CSprite* sprite = Sprite_Get(Sprite_New());
        sprite->width = sprite->height = 16;
        // The sprite's box names its last pixel, 15, while an instance's box in the room ends one
        // further: placed at 0 it spans 0 to 16.
        sprite->bbox = {0, 0, 15, 15};
        sprite->frameCount = 1;
        sprite->collisionKind = COLLISION_BBOX;
        world = new InstanceWorld(true);
        Collision_Reset();
        savedSuppress = SuppressErrors;
        // With errors suppressed a test goes on after one is raised, and ErrorRaised tells whether
        // that happened.
        SuppressErrors = true;
        ErrorRaised = false;
    }
    // Puts back the saved error setting and empties the shared tables, so a later test does not
    // meet this one's instances or sprite. The base class comes last, after everything built on
    // the loaded game has gone.
    void TearDown() override {
        SuppressErrors = savedSuppress;
        ErrorRaised = false;
        for (RValue& v : arrays) RValue_Free(&v);
        delete world;
        Collision_Reset();
        // Queries over every instance set the all-objects flag; later tests
        // start without it.
        Collision_SetKeepAll(false);
        Option_WholePixelCollisions = false;
        Sprite_Init();
        InstanceTest::TearDown();
    }
    CInstance* Add(const char* object, float x, float y) {
        // Ids count up in the order of the Add calls, from 100001, so a test can name its third
        // instance as 100003.
        CInstance* instance = world->AddInstance(nextId++, ObjectIndex(object));
        instance->SetPosition(x, y);
        // The previous position is set to the current one, so a new instance does not look as if
        // it had just moved.
        instance->i_xprevious = x;
        instance->i_yprevious = y;
        // Comes after the position is set, so the instance is handed over where it will stand.
        Collision_AddInstance(instance);
        return instance;
    }
    // Without an explicit other the caller takes that role as well. The arguments are taken by
    // value, so a case table can be used again after the call.
    RValue Call(const char* name, CInstance* self, std::vector<RValue> args, CInstance* other = nullptr) {
        return CallBuiltinNamed(name, static_cast<int>(args.size()), args.data(), self, other != nullptr ? other : self);
    }
    std::string CallText(const char* name, CInstance* self, std::vector<RValue> args, CInstance* other = nullptr) {
        return Text(Call(name, self, std::move(args), other));
    }
    // The returned value refers to the same array as the copy kept in the member, which TearDown
    // frees. Callers must not free it themselves.
    RValue Array(std::vector<RValue> items) {
        RValue v;
        RValue_NewArray(&v);
        for (size_t i = 0; i < items.size(); ++i) Array_WriteSlot(&v, &items[i], nullptr, static_cast<int32_t>(i));
        arrays.push_back(v);
        return v;
    }
    RValue Obj(const char* name) { return Num(ObjectIndex(name)); }
    static std::string Inst(const CInstance* i) { return "inst " + std::to_string(i->i_id); }
    // The entries of a ds list as text.
    static std::vector<std::string> Entries(int32_t list) {
        std::vector<std::string> out;
        // A list that does not exist reads as empty instead of being dereferenced.
        CDS_List* l = DS_GetList(list);
        for (int32_t i = 0; l != nullptr && i < l->count; ++i) out.push_back(Text(l->items[i]));
        return out;
    }
    // Accepts the new list as a ref or as a plain number and returns the bare index, which the
    // tests pass on as a number.
    int32_t NewList() {
        const RValue list = Call("ds_list_create", nullptr, {});
        return RValue_IsRef(&list) ? RValue_RefIndexOf(&list) : static_cast<int32_t>(list.real);
    }

    InstanceWorld* world = nullptr;
    std::vector<RValue> arrays;
    int32_t nextId = 100001;
    bool savedSuppress = false;
};

// Each shape's single-answer form over the ways a target can be named.
TEST_F(CollisionBuiltins, ShapesFindTheirTargetsByObjectIdRefAllAndArray) {
    CInstance* a = Add("a", 0, 0);       // box 0..16
    CInstance* b = Add("b", 40, 0);      // box 40..56
    CInstance* kid = Add("child", 80, 0);  // a child of a
    struct Case {
        const char* name;
        std::vector<RValue> shape;  // the arguments before the target
        RValue target;
        std::string expected;
    };
    // The last two arguments of a shape query. The second is notme; with it off, the caller's own
    // box would count as a hit, so the shapes aimed at all objects are placed clear of a.
    const RValue noFlags[2] = {Num(0), Num(0)};
    // Hits and misses lie close to the box edges. The circle at x 28 with radius 10 covers 18 to
    // 38, between a, which ends at 16, and b, which starts at 40. The ellipse reaches 41 at its
    // right tip, at y 8, and so just touches b. The line at y 30 passes below the boxes, which end
    // at 16.
    const std::vector<Case> cases = {
        {"collision_point", {Num(45), Num(5)}, Obj("b"), Inst(b)},
        {"collision_point", {Num(45), Num(5)}, Obj("a"), "-4"},
        {"collision_point", {Num(85), Num(5)}, Obj("a"), Inst(kid)},  // descendants count
        {"collision_point", {Num(45), Num(5)}, Ref(REFKIND_INSTANCE, b->i_id), Inst(b)},
        {"collision_point", {Num(45), Num(5)}, Num(b->i_id), Inst(b)},
        {"collision_point", {Num(45), Num(5)}, Num(TARGET_ALL), Inst(b)},
        {"collision_point", {Num(45), Num(5)}, Ref(REFKIND_OBJECT, ObjectIndex("b")), Inst(b)},
        {"collision_point", {Num(45), Num(5)}, Array({Obj("a"), Obj("b")}), Inst(b)},
        {"collision_point", {Num(5), Num(5)}, Num(TARGET_SELF), "-4"},  // -1 names no object here
        {"collision_rectangle", {Num(10), Num(10), Num(45), Num(12)}, Obj("b"), Inst(b)},
        {"collision_rectangle", {Num(45), Num(12), Num(10), Num(10)}, Obj("b"), Inst(b)},  // corners given backwards
        {"collision_rectangle", {Num(17), Num(0), Num(39), Num(20)}, Num(TARGET_ALL), "-4"},
        {"collision_circle", {Num(48), Num(8), Num(3)}, Num(TARGET_ALL), Inst(b)},
        {"collision_circle", {Num(28), Num(8), Num(10)}, Num(TARGET_ALL), "-4"},
        {"collision_ellipse", {Num(20), Num(0), Num(41), Num(16)}, Obj("b"), Inst(b)},
        {"collision_line", {Num(20), Num(8), Num(60), Num(8)}, Num(TARGET_ALL), Inst(b)},
        {"collision_line", {Num(20), Num(30), Num(60), Num(30)}, Num(TARGET_ALL), "-4"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args = c.shape;
        // The target goes between the shape and the flags, whatever number of arguments the shape
        // takes.
        args.push_back(c.target);
        args.insert(args.end(), noFlags, noFlags + 2);
        EXPECT_EQ(CallText(c.name, a, args), c.expected) << c.name << " with target " << Text(c.target);
    }
    // None of these ways to name a target, -1 included, may count as an error.
    EXPECT_FALSE(ErrorRaised);
}

TEST_F(CollisionBuiltins, NotmeLeavesOutTheCallerOnlyWhenItIsAnInstance) {
    CInstance* a = Add("a", 0, 0);
    // The circle lies around the centre of a's box, and a is the sole instance, so the answer
    // depends on notme alone.
    const auto circle = [&](CInstance* self, bool notme) {
        return CallText("collision_circle", self, {Num(8), Num(8), Num(2), Num(TARGET_ALL), Num(0), Num(notme)});
    };
    EXPECT_EQ(circle(a, false), Inst(a));
    EXPECT_EQ(circle(a, true), "-4");
    EXPECT_EQ(circle(nullptr, true), Inst(a)) << "a self that is not an instance excludes nothing";
    // Naming the caller by its own id does not override notme.
    EXPECT_EQ(CallText("collision_rectangle", a,
                       {Num(0), Num(0), Num(20), Num(20), Num(a->i_id), Num(0), Num(1)}),
              "-4")
        << "notme with the caller's own id";
}

TEST_F(CollisionBuiltins, ListFormsAppendNearestFirstOrInHitOrderWithoutClearing) {
    // The instances are created in an order that differs from the expected one, so creation order
    // cannot pass for sorting.
    CInstance* far = Add("a", 90, 90);
    CInstance* near = Add("b", 40, 40);  // its position is nearest the centre (50, 50)
    CInstance* mid = Add("wall", 20, 50);
    const int32_t list = NewList();
    // The final 1 asks for nearest first. From the centre (50, 50) the squared distances to the
    // instance positions are 200 for near, 900 for mid and 3200 for far.
    const std::vector<RValue> rect = {Num(0),          Num(0), Num(100), Num(100), Num(TARGET_ALL),
                                      Num(0),          Num(0), Num(list), Num(1)};
    EXPECT_EQ(CallText("collision_rectangle_list", nullptr, rect), "3");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{Inst(near), Inst(mid), Inst(far)}));
    EXPECT_EQ(CallText("collision_rectangle_list", nullptr, rect), "3");
    EXPECT_EQ(Entries(list).size(), 6u) << "a second call appends again";

    const int32_t byHit = NewList();
    // The line climbs 0.9 pixels per pixel: at x 45 it is at y 45.5, inside near's box, and at x
    // 95 at y 90.5, inside far's. The final 0 leaves the hits unsorted.
    EXPECT_EQ(CallText("collision_line_list", nullptr,
                       {Num(0), Num(5), Num(100), Num(95), Array({Obj("b"), Obj("a")}), Num(0), Num(0), Num(byHit),
                        Num(0)}),
              "2");
    EXPECT_EQ(Entries(byHit), (std::vector<std::string>{Inst(near), Inst(far)})) << "array order, not distance";

    // Without a hit the answer is 0, and the list stays as it was.
    const int32_t none = NewList();
    EXPECT_EQ(CallText("collision_point_list", nullptr,
                       {Num(500), Num(500), Num(TARGET_ALL), Num(0), Num(0), Num(none), Num(1)}),
              "0");
    EXPECT_TRUE(Entries(none).empty());
}

// Ordered calls one after another, with more hits, then fewer, then more
// again: each appends exactly its own hits, nearest first, whatever the
// calls before it sorted.
TEST_F(CollisionBuiltins, OrderedListCallsInTurnSortOnlyTheirOwnHits) {
    CInstance* a = Add("a", 10, 10);
    CInstance* b = Add("b", 30, 30);
    CInstance* w = Add("wall", 60, 60);
    struct Case {
        float x1, y1, x2, y2;
        std::vector<std::string> expected;
    };
    // Distance runs from the rectangle's centre to the instance position. In the first row w is
    // 200 away squared, b 800 and a 3200; around (30, 30) b is at 0, a at 800 and w at 1800. The
    // small rectangles reach one box each, so leftovers from the larger call before them would
    // show.
    const Case cases[] = {
        {0, 0, 100, 100, {Inst(w), Inst(b), Inst(a)}},  // centre (50, 50)
        {0, 0, 20, 20, {Inst(a)}},
        {55, 55, 75, 75, {Inst(w)}},
        {0, 0, 44, 44, {Inst(b), Inst(a)}},               // centre (22, 22)
        {-40, -40, 100, 100, {Inst(b), Inst(a), Inst(w)}},  // centre (30, 30)
    };
    for (const Case& c : cases) {
        // A fresh list for each call, so its entries are that call's hits alone.
        const int32_t list = NewList();
        EXPECT_EQ(CallText("collision_rectangle_list", nullptr,
                           {Num(c.x1), Num(c.y1), Num(c.x2), Num(c.y2), Num(TARGET_ALL), Num(0), Num(0), Num(list),
                            Num(1)}),
                  std::to_string(c.expected.size()));
        EXPECT_EQ(Entries(list), c.expected) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
}

TEST_F(CollisionBuiltins, AListThatDoesNotExistStopsTheCallBeforeAnyQuery) {
    // The point asked for below lies inside this box, so a call that went ahead would have
    // something to find.
    Add("a", 0, 0);
    const int32_t list = NewList();
    Call("ds_list_destroy", nullptr, {Num(list)});
    // Cleared after the destroy, so an error seen later comes from the query itself.
    ErrorRaised = false;
    const RValue result = Call("collision_point_list",
                               nullptr, {Num(5), Num(5), Num(TARGET_ALL), Num(0), Num(0), Num(list), Num(1)});
    EXPECT_TRUE(RValue_IsUndefined(&result)) << "the result is left untouched";
    EXPECT_TRUE(ErrorRaised) << "the missing list is reported";
    // A query that reaches the object leaves this flag on it, so its absence shows the call
    // stopped earlier.
    EXPECT_FALSE(ObjectMap_Find(ObjectIndex("a"))->m_Flags & OBJFLAG_COLLISION_CHILD) << "nothing was queried";
}

TEST_F(CollisionBuiltins, PositionsPlacesAndNearest) {
    // The gaps matter: moved to x 30, a covers 30 to 46 and meets b, which starts at 40; moved to
    // 90 it covers 90 to 106 and meets b2, which starts at 100. From x 60 the distances are 20 to
    // b and 40 to b2.
    CInstance* a = Add("a", 0, 0);
    CInstance* b = Add("b", 40, 0);
    CInstance* b2 = Add("b", 100, 0);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        CInstance* other;
        std::string expected;
    };
    // Position queries and placements treat the caller differently. A point inside a counts as
    // occupied even when a asks, while a placement leaves a out, so TARGET_SELF meets something in
    // the first group and nothing in the second. TARGET_OTHER stands for one instance: with b as
    // other, a point inside b2 is a miss although both are of the same object.
    const std::vector<Case> cases = {
        {"instance_position", {Num(45), Num(5), Obj("b")}, nullptr, Inst(b)},
        {"instance_position", {Num(30), Num(5), Obj("b")}, nullptr, "-4"},
        {"position_empty", {Num(5), Num(5)}, nullptr, "0"},  // the caller's own shape counts
        {"position_empty", {Num(30), Num(5)}, nullptr, "1"},
        {"position_meeting", {Num(45), Num(5), Num(TARGET_OTHER)}, b, "1"},
        {"position_meeting", {Num(105), Num(5), Num(TARGET_OTHER)}, b, "0"},  // other, not its object
        {"position_meeting", {Num(5), Num(5), Num(TARGET_SELF)}, nullptr, "1"},
        {"instance_nearest", {Num(60), Num(0), Obj("b")}, nullptr, Inst(b)},
        {"instance_furthest", {Num(60), Num(0), Obj("b")}, nullptr, Inst(b2)},
        {"instance_nearest", {Num(60), Num(0), Obj("wall")}, nullptr, "-4"},
        {"instance_place", {Num(30), Num(0), Obj("b")}, nullptr, Inst(b)},
        {"instance_place", {Num(0), Num(0), Num(TARGET_SELF)}, nullptr, "-4"},
        {"instance_place", {Num(0), Num(0), Obj("a")}, nullptr, "-4"},  // never the caller
        {"place_meeting", {Num(30), Num(0), Obj("b")}, nullptr, "1"},
        {"place_meeting", {Num(0), Num(0), Num(TARGET_SELF)}, nullptr, "0"},
        {"place_meeting", {Num(30), Num(0), Num(TARGET_OTHER)}, b, "1"},
        {"place_meeting", {Num(30), Num(0), Num(TARGET_OTHER)}, b2, "0"},  // only that instance
        {"place_meeting", {Num(90), Num(0), Num(TARGET_OTHER)}, b2, "1"},
        {"place_empty", {Num(30), Num(0)}, nullptr, "0"},
        {"place_empty", {Num(30), Num(0), Obj("wall")}, nullptr, "1"},
        {"place_empty", {Num(30), Num(0), Obj("b")}, nullptr, "0"},
        {"place_free", {Num(30), Num(0)}, nullptr, "1"},  // b is not solid
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallText(c.name, a, c.args, c.other), c.expected) << c.name << " " << Text(c.args[0]) << ","
                                                                   << Text(c.args[1]);
        // A placement works by moving the caller and putting it back; a row that left it moved
        // would also spoil the rows after it.
        EXPECT_EQ(a->i_x, 0) << c.name << " leaves the caller where it was";
        EXPECT_EQ(a->i_y, 0) << c.name;
    }
    const int32_t list = NewList();
    // At x 40 the caller's box covers b exactly and is itself left out, so the count is 1.
    EXPECT_EQ(CallText("instance_place_list", a, {Num(40), Num(0), Num(TARGET_ALL), Num(list), Num(1)}), "1");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{Inst(b)}));
    // A point query counts the caller, and its hit is added behind the one already in the list.
    EXPECT_EQ(CallText("instance_position_list", a, {Num(5), Num(5), Num(TARGET_ALL), Num(list), Num(0)}), "1");
    EXPECT_EQ(Entries(list), (std::vector<std::string>{Inst(b), Inst(a)}));
    EXPECT_FALSE(ErrorRaised);
}

// The tree search and the list walk (an instance id, or an object with few
// instances) must agree, and only live instances of the mover's tree class
// may block it.
TEST_F(CollisionBuiltins, OnlyLiveInstancesOfTheSameTreeClassBlockAPlacement) {
    // At x 0 the mover's box ends at 16, short of the wall at 20. At the trial position x 10 it
    // covers 10 to 26, so the overlap exists there alone.
    CInstance* mover = Add("a", 0, 0);
    CInstance* wall = Add("wall", 20, 0);
    struct Case {
        const char* state;
        uint32_t flags;
        bool blocks;
    };
    const Case cases[] = {
        {"live", 0, true},
        {"deactivated", INSTFLAG_DEACTIVATED, false},
        {"destroyed", INSTFLAG_MARKED, false},
        {"destroy pending", INSTFLAG_DESTROY_PENDING, false},
        {"on a GUI layer", INSTFLAG_GUI_TREE_1, false},
    };
    for (const Case& c : cases) {
        // The state is set directly on the flags instead of through a destroy or deactivate call,
        // so the same wall can serve all rows.
        wall->m_Instflags |= c.flags;
        // Marks the box as out of date before the index is rebuilt, so the rebuild works from the
        // wall's present state and not from the row before.
        wall->m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_RebuildIndex(false);
        const std::string expected = c.blocks ? "1" : "0";
        // Asked by object here and by instance id in the next check; both must apply the same rule
        // about which instances block.
        EXPECT_EQ(CallText("place_meeting", mover, {Num(10), Num(0), Obj("wall")}), expected) << c.state;
        EXPECT_EQ(CallText("place_meeting", mover, {Num(10), Num(0), Num(wall->i_id)}), expected) << c.state;
        EXPECT_EQ(CallText("place_free", mover, {Num(10), Num(0)}), c.blocks ? "0" : "1") << c.state;
        EXPECT_EQ(CallText("place_empty", mover, {Num(10), Num(0)}), c.blocks ? "0" : "1") << c.state;
        // Takes the state off again, or the next row would test two at once.
        wall->m_Instflags &= ~c.flags;
    }
}

TEST_F(CollisionBuiltins, PlaceFreeAtAnOverlappingPositionKeepsTheInstanceThere) {
    Add("wall", 0, 0);
    // The mover's box covers 8 to 24 by 4 to 20 and already overlaps the wall's 0 to 16. Asking
    // about the very position it stands at must still run the test and report the wall.
    CInstance* mover = Add("a", 8, 4);
    EXPECT_EQ(CallText("place_free", mover, {Num(8), Num(4)}), "0");
    EXPECT_EQ(CallText("place_free", mover, {Num(30), Num(4)}), "1");
    EXPECT_EQ(mover->i_x, 8);
    EXPECT_EQ(mover->i_y, 4);
    // Brings the box up to date before it is read, since a move may leave it to be computed later.
    mover->EnsureBoundingBox(true);
    EXPECT_EQ(mover->i_bbox[0], 8) << "the box follows the restored position";
    EXPECT_EQ(CallText("place_meeting", mover, {Num(8), Num(4), Obj("wall")}), "1")
        << "the index still finds it after the trials";
}

// A placement moves the caller to the trial position and back. Afterwards
// its box and, for an instance the index holds, its index entry must stand
// at the position it was put back to, not at the trial position, whether
// the caller is solid (always in the index) or not (put there only once a
// query over every instance fills the index, after the first round).
TEST_F(CollisionBuiltins, APlacementLeavesTheCallersBoxAndEntryWhereItStands) {
    // The looker stands far from both positions under test, so it can ask about them without being
    // found there. It is also the target of the placements, which therefore answer "0".
    CInstance* looker = Add("b", 300, 300);
    const RValue all = Num(TARGET_ALL);
    float y = 0;
    for (const char* object : {"a", "wall"}) {
        CInstance* mover = Add(object, 0, y);
        // Round 0 ends with queries over all instances, which fill the index. Round 1 repeats the
        // placement with the mover in it, so a stale entry would show there.
        for (int round = 0; round < 2; ++round) {
            const std::string what = std::string(object) + " round " + std::to_string(round);
            EXPECT_EQ(CallText("place_meeting", mover, {Num(100), Num(y), Obj("b")}), "0") << what;
            mover->EnsureBoundingBox(true);
            EXPECT_EQ(mover->i_bbox[0], 0) << what << ": the box stays at the instance";
            EXPECT_EQ(mover->i_bbox[1], y) << what;
            // The small rectangle, 4 to 8, lies well inside the box at the real position, 0 to 16.
            EXPECT_EQ(
                CallText("collision_rectangle", looker, {Num(4), Num(y + 4), Num(8), Num(y + 8), all, Num(0), Num(1)}),
                Inst(mover))
                << what << ": the index finds it where it stands";
            // The same rectangle shifted by 100 lies inside the box the mover had during the
            // trial, 100 to 116, and would hit an entry left behind.
            EXPECT_EQ(CallText("collision_rectangle", looker,
                               {Num(104), Num(y + 4), Num(108), Num(y + 8), all, Num(0), Num(1)}),
                      "-4")
                << what << ": and not at the trial position";
        }
        // Keeps the second mover's rows clear of the first, which stays in the room.
        y += 100;
    }
}

TEST_F(CollisionBuiltins, PlaceSnapped) {
    CInstance* a = Add("a", 32, 48);
    struct Case {
        float x, y, hsnap, vsnap;
        const char* expected;
    };
    // A step of zero or less leaves its axis untested: x 40 is not a multiple of 16, yet it passes
    // with -16. With x left out, y 47 still fails. An error of 0.0005 counts as on the grid, a
    // whole pixel does not.
    const Case cases[] = {
        {32, 48, 16, 16, "1"}, {33, 48, 16, 16, "0"}, {33, 48, 0, 16, "1"},  // only y tested
        {33, 47, 0, 16, "0"},  {32.0005f, 48, 16, 16, "1"}, {40, 48, 16, 16, "0"}, {40, 48, -16, 16, "1"},
    };
    for (const Case& c : cases) {
        a->SetPosition(c.x, c.y);
        EXPECT_EQ(CallText("place_snapped", a, {Num(c.hsnap), Num(c.vsnap)}), c.expected)
            << c.x << "," << c.y << " on " << c.hsnap << "x" << c.vsnap;
    }
}

// Targets that name nothing and shapes that are not numbers find nothing,
// report nothing and leave the caller where it was.
TEST_F(CollisionBuiltins, BadTargetsAndShapesFindNothing) {
    CInstance* a = Add("a", 0, 0);
    CInstance* gone = Add("b", 10, 0);
    Add("b", 20, 0);
    // Copied now, because the pointer must not be used once the instance has been removed below.
    const int32_t goneId = gone->i_id;
    Call("instance_destroy", gone, {});
    // The destroy call marks the instance, and this step takes it out, after which its id must
    // resolve to nothing.
    Run_Room->RemoveMarkedInstances(true);
    ASSERT_EQ(InstanceIdMap_Find(goneId), nullptr);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        std::string expected;
    };
    const RValue all = Num(TARGET_ALL);
    // The first points lie where the removed instance's box was, 10 to 26, so a stale entry would
    // answer. Of object b just 100003 is left, at 20 to 36. A rectangle without area misses it
    // although its corner lies inside, while a line of no length acts as a point and hits. Where
    // the question is whether a place is free, a position that is not a number answers "1", as
    // nothing blocks it.
    const std::vector<Case> cases = {
        {"collision_point", {Num(12), Num(5), Num(goneId), Num(0), Num(0)}, "-4"},
        {"collision_point", {Num(12), Num(5), Num(999), Num(0), Num(0)}, "-4"},       // no such object
        {"collision_point", {Num(12), Num(5), Num(-7), Num(0), Num(0)}, "-4"},
        {"collision_point", {Num(12), Num(5), Num(2147483647.0), Num(0), Num(0)}, "-4"},
        {"collision_point", {Num(kNaN), Num(5), all, Num(0), Num(0)}, "-4"},
        {"collision_rectangle", {Num(kNaN), Num(0), Num(30), Num(30), all, Num(0), Num(0)}, "-4"},
        {"collision_rectangle", {Num(0), Num(0), Num(30), Num(kNaN), Num(ObjectIndex("b")), Num(0), Num(0)}, "-4"},
        {"collision_ellipse", {Num(kNaN), Num(0), Num(30), Num(30), all, Num(0), Num(0)}, "-4"},
        {"collision_line", {Num(0), Num(kNaN), Num(30), Num(30), all, Num(0), Num(0)}, "-4"},
        {"collision_circle", {Num(8), Num(8), Num(kNaN), all, Num(0), Num(0)}, "-4"},
        {"collision_rectangle", {Num(20), Num(5), Num(20), Num(5), all, Num(0), Num(0)}, "-4"},  // no area
        {"collision_line", {Num(25), Num(5), Num(25), Num(5), all, Num(0), Num(1)}, "inst 100003"},  // a point
        {"collision_rectangle", {Num(-1e30), Num(-1e30), Num(1e30), Num(1e30), Num(ObjectIndex("b")), Num(0),
                                 Num(0)}, "inst 100003"},
        {"instance_place", {Num(kNaN), Num(0), all}, "-4"},
        {"instance_place", {Num(1e30), Num(1e30), all}, "-4"},
        {"instance_place", {Num(10), Num(0), Num(goneId)}, "-4"},
        {"place_meeting", {Num(std::numeric_limits<float>::infinity()), Num(0), all}, "0"},
        {"place_free", {Num(kNaN), Num(kNaN)}, "1"},
        {"place_empty", {Num(kNaN), Num(0)}, "1"},
        {"position_meeting", {Num(kNaN), Num(5), all}, "0"},
        {"instance_nearest", {Num(kNaN), Num(0), Num(999)}, "-4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallText(c.name, a, c.args), c.expected) << c.name << " " << Text(c.args[0]) << ","
                                                           << Text(c.args[1]) << "," << Text(c.args[2]);
        EXPECT_EQ(a->i_x, 0) << c.name;
    }
    EXPECT_FALSE(ErrorRaised);
    // The trials above moved the caller to positions that are not numbers; its box has to come out
    // as 0 to 16 again.
    a->EnsureBoundingBox(true);
    EXPECT_EQ(a->i_bbox[2], 16) << "the caller's box is whole again";
}

// Instances whose boxes have no area, are turned inside out, are not
// numbers or run away at huge speeds: the collision pass and the queries
// go on without harm, and such an instance meets nothing it should not.
TEST_F(CollisionBuiltins, DegenerateAndRunawayInstancesStayHarmless) {
    struct Case {
        const char* what;
        float xscale, x, hspeed;
        int frames;
        bool meetsWall;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // With scale -1 the box extends left from x 24, giving 8 to 24, which overlaps the wall's 0 to
    // 16. At 3e38 a frame the first step is still finite; the second would reach 6e38, past the
    // largest float of about 3.4e38, and becomes infinite.
    const Case cases[] = {
        {"no width", 0, 8, 0, 1, false},
        {"mirrored", -1, 24, 0, 1, true},  // box 8..24, still over the wall
        {"x not a number", 1, kNaN, 0, 1, false},
        {"x infinite", 1, inf, 0, 1, false},
        {"huge speed", 1, 0, 3e38f, 3, false},  // x overflows to infinity
        {"speed not a number", 1, 0, kNaN, 2, false},
    };
    CInstance* wall = Add("wall", 0, 0);
    for (const Case& c : cases) {
        CInstance* mover = Add("a", 0, 0);
        mover->SetImageXScale(c.xscale);
        mover->SetPosition(c.x, 0);
        mover->i_hspeed = c.hspeed;
        for (int frame = 0; frame < c.frames; ++frame) {
            // Moves the instance by hand and then runs the collision pass, so the pass sees the
            // bad position in each frame.
            mover->SetPosition(mover->i_x + mover->i_hspeed, mover->i_y);
            Collision_PerformEvents();
        }
        // The mover is asked about the place where it ended up, so infinity and NaN also go in as
        // arguments.
        EXPECT_EQ(CallText("instance_place", mover, {Num(mover->i_x), Num(0), Obj("wall")}),
                  c.meetsWall ? Inst(wall) : "-4")
            << c.what;
        // The mover must drop out of index searches too: just the mirrored one has a proper box
        // within -10 to 40.
        EXPECT_EQ(CallText("collision_rectangle", mover, {Num(-10), Num(-10), Num(40), Num(40), Obj("a"), Num(0),
                                                          Num(0)}),
                  c.meetsWall ? Inst(mover) : "-4")
            << c.what;
        // The trial position is finite, so a mover whose own position is not a number gets a
        // usable box for the test: 4 to 20, or -12 to 4 when mirrored, both over the solid wall. A
        // mover without width has nothing to overlap with.
        EXPECT_EQ(CallText("place_free", mover, {Num(4), Num(0)}), c.xscale == 0 ? "1" : "0") << c.what;
        // Removed before the next row, so the search for object a has one candidate at a time.
        Call("instance_destroy", mover, {});
        Run_Room->RemoveMarkedInstances(true);
    }
}

TEST_F(CollisionBuiltins, HandlesOfOtherKindsAreReportedThenTakenAsNumbers) {
    CInstance* a = Add("a", 0, 0);
    // A sprite handle whose index happens to be the object index of b.
    CInstance* b = Add("b", 40, 0);
    // The index is picked to match b, so a hit on b shows that the number was used although the
    // kind was wrong.
    const RValue sprite = Ref(REFKIND_SPRITE, ObjectIndex("b"));
    struct Case {
        const char* name;
        std::vector<RValue> args;
    };
    const std::vector<Case> cases = {
        {"collision_point", {Num(45), Num(5), sprite, Num(0), Num(0)}},
        {"collision_circle", {Num(45), Num(5), Num(2), sprite, Num(0), Num(0)}},
        {"instance_place", {Num(30), Num(0), sprite}},
    };
    for (const Case& c : cases) {
        // Reset for each row, as the previous one has raised it.
        ErrorRaised = false;
        EXPECT_EQ(CallText(c.name, a, c.args), Inst(b)) << c.name;
        EXPECT_TRUE(ErrorRaised) << c.name;
    }
}

// Tilemaps in a target: a missing element meets nothing quietly and the
// instance targets of the same array are still asked; a map without its
// tileset is an error.
TEST_F(CollisionBuiltins, MissingTilemapsMeetNothing) {
    CInstance* a = Add("a", 0, 0);
    CInstance* b = Add("b", 40, 0);
    // No tilemap element has been created at this point, so the ref leads nowhere.
    const RValue map = Ref(REFKIND_TILEMAP, 12345);
    // The missing map comes first in the array, so b is found only if the search carries on past
    // it.
    EXPECT_EQ(CallText("collision_point", a, {Num(45), Num(5), Array({map, Obj("b")}), Num(1), Num(0)}), Inst(b));
    EXPECT_EQ(CallText("collision_point", a, {Num(45), Num(5), map, Num(1), Num(0)}), "-4");
    EXPECT_EQ(CallText("instance_place", a, {Num(40), Num(0), map}), "-4");
    EXPECT_EQ(CallText("place_meeting", a, {Num(40), Num(0), Array({map, Obj("b")})}), "1");
    EXPECT_EQ(CallText("position_meeting", a, {Num(45), Num(5), map}), "0");
    EXPECT_FALSE(ErrorRaised);

    // A map whose tileset does not exist is reported by the test that met it.
    CLayer* layer = Layer_Create(Run_Room, 0, "tiles");
    CLayerTilemapElement* tiles = Layer_NewTilemapElement();
    tiles->m_tilesetIndex = 77;
    tiles->m_width = tiles->m_height = 2;
    // One entry per cell: 2 by 2 needs 4, and the count has to match the width and height set
    // above.
    tiles->m_cells = static_cast<uint32_t*>(MemoryManager::Alloc(4 * sizeof(uint32_t), __FILE__, __LINE__, true));
    // The element's id, known once it has been added to the layer, becomes the index of the ref.
    const RValue real = Ref(REFKIND_TILEMAP, Layer_AddElement(Run_Room, layer, tiles, true));
    // The point lies outside b, which starts at 40, so the answer stays -4 and the error can come
    // only from the map.
    EXPECT_EQ(CallText("collision_point", a, {Num(5), Num(5), Array({real, Obj("b")}), Num(1), Num(0)}), "-4");
    EXPECT_TRUE(ErrorRaised);
}

}  // namespace
