// The place built-ins: whether the calling instance, placed at (x, y),
// would meet a solid instance, any instance, an instance or tilemap of a
// target, and whether it stands on a grid; and Instance_PlaceValue, the
// target-value form of the placement test that instance_place and the
// movement built-ins share.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Collision.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/PlacementQueries.h"
#include "Files/Room/TilemapCollision.h"

namespace {

int64_t Payload(uint32_t refKind, int32_t index) {
    return static_cast<int64_t>(static_cast<uint64_t>(refKind) << 32 | static_cast<uint32_t>(index));
}

}  // namespace

void F_PlaceFree(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    RValue_InitReal(&result, Command_PlaceFree(self, x, y) ? 1 : 0);
}

// With an object it looks only at that target (tilemaps included); without
// one at every instance, solid or not.
void F_PlaceEmpty(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2, 3)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const bool empty =
        argc == 3 ? Instance_PlaceValue(self, &args[2], x, y) < 0 : Command_PlaceEmpty(self, TARGET_ALL, x, y);
    RValue_InitReal(&result, empty ? 1 : 0);
}

// A plain -1 or -2 names self or other, so place_meeting(x, y, other) tests
// that instance and place_meeting(x, y, self) meets nothing.
void F_PlaceMeeting(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 3)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    RValue* target = &args[2];
    if (RValue_IsNumber(target)) {
        if (target->real == TARGET_SELF && IsInstanceObject(ObjectOf(self))) RValue_InitReal(target, self->i_id);
        else if (target->real == TARGET_OTHER && IsInstanceObject(ObjectOf(other))) RValue_InitReal(target, other->i_id);
        // The usual call, an instance testing an object or instance number,
        // goes straight to the placement test that the target value's walk
        // would reach; the rest (and its messages) take the walk.
        if (IsInstanceObject(ObjectOf(self))) {
            RValue_InitReal(&result, Command_PlaceMeeting(self, Arg_GetInt32(args, 2), x, y) ? 1 : 0);
            return;
        }
    }
    RValue_InitReal(&result, Instance_PlaceValue(self, target, x, y) >= 0 ? 1 : 0);
}

// On the grid when each tested coordinate lies within 0.001 of a multiple
// of its snap; a snap of 0 or less is not tested.
void F_PlaceSnapped(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2)) return;
    const double hsnap = Arg_GetReal(args, 0), vsnap = Arg_GetReal(args, 1);
    if (!IsInstanceObject(ObjectOf(self))) {
        RuntimeError_Report("current self is not an instance");
        return;
    }
    auto onGrid = [](double position, double snap) {
        return !(snap > 0) || std::fabs(position - std::nearbyint(position / snap) * snap) < 0.001;
    };
    if (onGrid(self->i_x, hsnap) && onGrid(self->i_y, vsnap)) RValue_InitReal(&result, 1);
}

int64_t Instance_PlaceValue(CInstance* self, RValue* value, float x, float y) {
    if (!IsInstanceObject(ObjectOf(self))) {
        RuntimeError_Report("current self is not an instance");
        return -1;
    }
    int64_t payload = -1;
    CollisionTarget_ForEach("Collision test", value, [&](const CollisionTargetItem& item) {
        if (item.tilemap) {
            if (Tilemap_InstancePlace(self, item.value, true, x, y)) payload = Payload(REFKIND_TILEMAP, item.value);
        } else if (CInstance* found = Command_InstancePlace(self, item.value, nullptr, x, y)) {
            payload = Payload(REFKIND_INSTANCE, found->i_id);
        }
        return payload >= 0;
    });
    return payload;
}
