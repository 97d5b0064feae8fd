// The collision and position built-ins: which instances or tilemaps lie at
// a point, in a rectangle, circle or ellipse, or on a line; which instance
// is nearest to or furthest from a point; whether a position is empty; what
// the caller would meet placed elsewhere. The single-answer forms give the
// first hit as a ref (-4 for none); the list forms append every hit to a ds
// list and give their number.
#include <cstddef>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/Function_Collision.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/CollisionQueries.h"
#include "Files/Instance/PlacementQueries.h"
#include "Files/Room/TilemapCollision.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr double NO_INSTANCE = -4;
constexpr const char* kShapeTest = "Collision test";

CInstance* InstanceSelf(CInstance* self) { return IsInstanceObject(ObjectOf(self)) ? self : nullptr; }

// The hits of one list form; kept between calls so that a query does not
// allocate once it has grown.
CollisionHits g_scratchHits;
CollisionHitList g_scratchInstances;

// `query` (instance target, hit list or null) -> first instance or null;
// `tile` (tilemap id) -> hit.
template <typename Query, typename Tile>
void AnswerFirst(RValue& result, const char* what, RValue* target, Query query, Tile tile) {
    RValue_InitReal(&result, NO_INSTANCE);
    CollisionTarget_ForEach(what, target, [&](const CollisionTargetItem& item) {
        if (item.tilemap) {
            if (!tile(item.value)) return false;
            RValue_InitRef(&result, REFKIND_TILEMAP, item.value);
            return true;
        }
        CInstance* hit = query(item.value, nullptr);
        if (hit == nullptr) return false;
        RValue_InitRef(&result, REFKIND_INSTANCE, hit->i_id);
        return true;
    });
}

// The destination list of a list form, looked up before anything else;
// null (the error reported) when it does not exist. Nothing a query does
// destroys a list, so the list found here takes the hits.
CDS_List* Destination(RValue* args, int index) { return DS_GetList(Arg_GetInt32(args, index)); }

// The instance hits gather in one list, and go to the ds list straight
// from there; only a tilemap hit among them moves those before it into the
// mixed list, so that the hits keep the target's order.
template <typename Query, typename Tile>
void AnswerList(RValue& result, const char* what, RValue* target, CDS_List* destination, bool ordered, float originX,
                float originY, Query query, Tile tile) {
    CollisionHits& hits = g_scratchHits;
    CollisionHitList& found = g_scratchInstances;
    hits.clear();
    found.clear();
    auto moveFound = [&] {
        for (CInstance* instance : found) hits.push_back({instance, -1});
        found.clear();
    };
    RValue_InitReal(&result, NO_INSTANCE);
    CollisionTarget_ForEach(what, target, [&](const CollisionTargetItem& item) {
        if (item.tilemap) {
            if (tile(item.value)) {
                moveFound();
                hits.push_back({nullptr, item.value});
            }
            return false;
        }
        query(item.value, &found);
        return false;
    });
    RValue_InitReal(&result, static_cast<double>(hits.size() + found.size()));
    if (hits.empty()) {
        CollisionList_OutputInstances(found, destination, ordered, originX, originY);
    } else {
        moveFound();
        CollisionList_Output(hits, destination, ordered, originX, originY);
    }
    hits.clear();
    found.clear();
}

// The arguments every shape form shares after its coordinates.
struct ShapeFlags {
    CInstance* self;  // null when self is not an instance: notme is then off
    bool precise;
    bool notme;
};

// Inlined into each form: read on every query, it is a few compares once
// the argument getters' common case is inline too.
[[gnu::always_inline]] inline ShapeFlags ReadFlags(CInstance* self, RValue* args, int preciseIndex) {
    CInstance* me = InstanceSelf(self);
    const bool precise = Arg_GetBool(args, preciseIndex);
    const bool notme = Arg_GetBool(args, preciseIndex + 1);
    return {me, precise, notme && me != nullptr};
}

// ---- Points ----

void PointForm(RValue& result, CInstance* self, RValue* args, int argc, bool list) {
    if (!Arg_CheckCount(argc, list ? 7 : 5)) return;
    CDS_List* destination = list ? Destination(args, 5) : nullptr;
    if (list && destination == nullptr) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const ShapeFlags f = ReadFlags(self, args, 3);
    auto query = [&](int32_t target, CollisionHitList* hits) {
        return Command_CollisionPoint(f.self, target, f.precise, f.notme, hits, x, y);
    };
    auto tile = [&](int32_t id) { return Tilemap_PointPlace(id, x, y); };
    if (list)
        AnswerList(result, "collision_point_list", &args[2], destination, Arg_GetBool(args, 6), x, y, query, tile);
    else
        AnswerFirst(result, "collision_point", &args[2], query, tile);
}

}  // namespace

void F_CollisionPoint(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    PointForm(result, self, args, argc, false);
}
void F_CollisionPointList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    PointForm(result, self, args, argc, true);
}

// ---- Rectangles, ellipses and lines over (x1, y1, x2, y2) ----

namespace {

enum class Box { Rectangle, Ellipse, Line };

// One routine per shape and form, so that neither is decided at run time.
template <Box shape, bool list>
void BoxForm(RValue& result, CInstance* self, RValue* args, int argc) {
    if (!Arg_CheckCount(argc, list ? 9 : 7)) return;
    CDS_List* destination = nullptr;
    if constexpr (list) {
        destination = Destination(args, 7);
        if (destination == nullptr) return;
    }
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const ShapeFlags f = ReadFlags(self, args, 5);
    const int32_t treeClass = shape == Box::Ellipse ? 0 : Collision_GetTreeClass(self);
    auto query = [&](int32_t target, CollisionHitList* hits) -> CInstance* {
        if constexpr (shape == Box::Rectangle)
            return Command_CollisionRectangle(f.self, treeClass, target, f.precise, f.notme, hits, x1, y1, x2, y2);
        else if constexpr (shape == Box::Ellipse)
            return Command_CollisionEllipse(f.self, target, f.precise, f.notme, hits, x1, y1, x2, y2);
        else
            return Command_CollisionLine(f.self, treeClass, target, f.precise, f.notme, hits, x1, y1, x2, y2);
    };
    auto tile = [&](int32_t id) {
        if constexpr (shape == Box::Rectangle) return Tilemap_CollisionRect(id, true, x1, y1, x2, y2);
        else if constexpr (shape == Box::Ellipse) return Tilemap_CollisionEllipse(id, true, x1, y1, x2, y2);
        else return Tilemap_CollisionLine(id, true, x1, y1, x2, y2);
    };
    static constexpr const char* kNames[3][2] = {{"collision_rectangle", "collision_rectangle_list"},
                                                 {kShapeTest, kShapeTest},
                                                 {"collision_line", "collision_line_list"}};
    const char* what = kNames[static_cast<int>(shape)][list ? 1 : 0];
    if constexpr (!list) {
        AnswerFirst(result, what, &args[4], query, tile);
    } else {
        // Lines order their hits from the first point, the others from the centre.
        const bool fromStart = shape == Box::Line;
        AnswerList(result, what, &args[4], destination, Arg_GetBool(args, 8), fromStart ? x1 : (x1 + x2) / 2,
                   fromStart ? y1 : (y1 + y2) / 2, query, tile);
    }
}

}  // namespace

void F_CollisionRectangle(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    BoxForm<Box::Rectangle, false>(result, self, args, argc);
}
void F_CollisionRectangleList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    BoxForm<Box::Rectangle, true>(result, self, args, argc);
}
void F_CollisionEllipse(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    BoxForm<Box::Ellipse, false>(result, self, args, argc);
}
void F_CollisionEllipseList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    BoxForm<Box::Ellipse, true>(result, self, args, argc);
}
void F_CollisionLine(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    BoxForm<Box::Line, false>(result, self, args, argc);
}
void F_CollisionLineList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    BoxForm<Box::Line, true>(result, self, args, argc);
}

// ---- Circles: the ellipse in (x - r, y - r, x + r, y + r) ----

namespace {

void CircleForm(RValue& result, CInstance* self, RValue* args, int argc, bool list) {
    if (!Arg_CheckCount(argc, list ? 8 : 6)) return;
    CDS_List* destination = list ? Destination(args, 6) : nullptr;
    if (list && destination == nullptr) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), r = Arg_GetFloat(args, 2);
    const ShapeFlags f = ReadFlags(self, args, 4);
    auto query = [&](int32_t target, CollisionHitList* hits) {
        return Command_CollisionEllipse(f.self, target, f.precise, f.notme, hits, x - r, y - r, x + r, y + r);
    };
    auto tile = [&](int32_t id) { return Tilemap_CollisionEllipse(id, true, x - r, y - r, x + r, y + r); };
    if (list)
        AnswerList(result, kShapeTest, &args[3], destination, Arg_GetBool(args, 7), x, y, query, tile);
    else
        AnswerFirst(result, kShapeTest, &args[3], query, tile);
}

}  // namespace

void F_CollisionCircle(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    CircleForm(result, self, args, argc, false);
}
void F_CollisionCircleList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    CircleForm(result, self, args, argc, true);
}

// ---- Positions ----

namespace {

void PositionForm(RValue& result, CInstance* self, RValue* args, int argc, bool list) {
    if (!Arg_CheckCount(argc, list ? 5 : 3)) return;
    CDS_List* destination = list ? Destination(args, 3) : nullptr;
    if (list && destination == nullptr) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t treeClass = Collision_GetTreeClass(self);
    auto query = [&](int32_t target, CollisionHitList* hits) {
        return Command_InstancePosition(treeClass, target, hits, x, y);
    };
    auto tile = [&](int32_t id) { return Tilemap_PointPlace(id, x, y); };
    if (list)
        AnswerList(result, "instance_position_list", &args[2], destination, Arg_GetBool(args, 4), x, y, query, tile);
    else
        AnswerFirst(result, "instance_position", &args[2], query, tile);
}

}  // namespace

void F_InstancePosition(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    PositionForm(result, self, args, argc, false);
}
void F_InstancePositionList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    PositionForm(result, self, args, argc, true);
}

// ---- The caller placed elsewhere ----

void F_InstancePlace(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, NO_INSTANCE);
    if (!Arg_CheckCount(argc, 3)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int64_t payload = Instance_PlaceValue(self, &args[2], x, y);
    if (payload >= 0)
        RValue_InitRef(&result, static_cast<uint32_t>(payload >> 32), static_cast<int32_t>(payload & 0xFFFFFFFF));
}

void F_InstancePlaceList(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 5)) return;
    CDS_List* destination = Destination(args, 3);
    if (destination == nullptr) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    CInstance* me = InstanceSelf(self);
    // Command_InstancePlace reports a self that is not an instance.
    auto query = [&](int32_t target, CollisionHitList* hits) { return Command_InstancePlace(self, target, hits, x, y); };
    auto tile = [&](int32_t id) { return me != nullptr && Tilemap_InstancePlace(me, id, true, x, y); };
    AnswerList(result, "instance_place_list", &args[2], destination, Arg_GetBool(args, 4), x, y, query, tile);
}

namespace {

void Extreme(RValue& result, int argc, RValue* args, CInstance* (*find)(int32_t, float, float)) {
    RValue_InitReal(&result, NO_INSTANCE);
    if (!Arg_CheckCount(argc, 3)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    if (CInstance* found = find(Arg_GetInt32(args, 2), x, y)) RValue_InitRef(&result, REFKIND_INSTANCE, found->i_id);
}

}  // namespace

void F_InstanceNearest(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Extreme(result, argc, args, Command_InstanceNearest);
}
void F_InstanceFurthest(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    Extreme(result, argc, args, Command_InstanceFurthest);
}

void F_PositionEmpty(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    RValue_InitReal(&result, Command_PositionOccupied(Collision_GetTreeClass(self), TARGET_ALL, x, y) ? 0 : 1);
}

// -1 and -2 name self and other here, so position_meeting(x, y, other)
// tests that one instance.
void F_PositionMeeting(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 3)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    CInstance* me = InstanceSelf(self);
    const bool met = CollisionTarget_ForEach("position_meeting", &args[2], [&](const CollisionTargetItem& item) {
        if (item.tilemap) return Tilemap_PointPlace(item.value, x, y);
        int32_t target = item.value;
        if (target == TARGET_SELF && me != nullptr) target = me->i_id;
        if (target == TARGET_OTHER && IsInstanceObject(ObjectOf(other))) target = other->i_id;
        return Command_CollisionPoint(me, target, true, false, nullptr, x, y) != nullptr;
    });
    RValue_InitReal(&result, met ? 1 : 0);
}

bool Command_PositionOccupied(int32_t treeClass, int32_t target, float x, float y) {
    return Command_InstancePosition(treeClass, target, nullptr, x, y) != nullptr;
}
