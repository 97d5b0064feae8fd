// The movement built-ins that act through the movement commands and the
// instance's motion setters, with the room-wide ones (a random free place,
// wrapping round the edges) and the distances from the instance's box.
// Each reports a self that is not an instance and then does nothing.
#include "Files/Function/Function_Movement.h"

#include <cmath>
#include <cstdint>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/MovementCommands.h"
#include "Files/Instance/PlacementQueries.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_Random.h"

namespace {

// Places move_random draws before it gives up and leaves the instance.
constexpr int RANDOM_ATTEMPTS = 100;
constexpr float NO_OBJECT_DISTANCE = 1000000;

CInstance* MovingSelf(CInstance* self) {
    if (IsInstanceObject(ObjectOf(self))) return self;
    RuntimeError_Report("current self is not an instance");
    return nullptr;
}

// Nearest whole number, halves to even (NaN and overflow as the processor's
// conversion gives them).
int64_t RoundHalfEven(double v) { return Double_TruncToInt64(std::nearbyint(v)); }

// The position snapped down to a multiple of the snap, when it is above 0.
int64_t SnapDownTo(int64_t v, int32_t snap) {
    if (snap <= 0) return v;
    return Double_TruncToInt64(static_cast<double>(snap) * std::floor(static_cast<double>(v) / snap));
}

// low + a draw below the range's size (the range 0 gives low).
int64_t DrawInRange(int64_t low, int64_t high) { return low + Random_Int(static_cast<int32_t>(high - low)); }

}  // namespace

// Draws x before y on every attempt, so a seeded game places the same.
void F_MoveRandom(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    const int32_t hsnap = Arg_GetInt32(args, 0), vsnap = Arg_GetInt32(args, 1);
    CInstance* me = MovingSelf(self);
    if (me == nullptr || Run_Room == nullptr) return;
    const int64_t width = Run_Room->m_width, height = Run_Room->m_height;
    int64_t xlo = 0, xhi = width, ylo = 0, yhi = height;
    if (Sprite_Exists(me->i_spriteindex) || Sprite_Exists(me->i_maskindex)) {
        // The whole box stays inside the room.
        me->EnsureBoundingBox(true);
        xlo = RoundHalfEven(me->i_x - me->i_bbox[0]);
        xhi = RoundHalfEven(width + me->i_x - me->i_bbox[2]);
        ylo = RoundHalfEven(me->i_y - me->i_bbox[1]);
        yhi = RoundHalfEven(height + me->i_y - me->i_bbox[3]);
    }
    for (int attempt = 0; attempt < RANDOM_ATTEMPTS; ++attempt) {
        const int64_t x = SnapDownTo(DrawInRange(xlo, xhi), hsnap);
        const int64_t y = SnapDownTo(DrawInRange(ylo, yhi), vsnap);
        if (Command_PlaceFree(me, static_cast<float>(x), static_cast<float>(y))) {
            me->SetPosition(static_cast<float>(x), static_cast<float>(y));
            return;
        }
    }
}

void F_MoveSnap(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    const float hsnap = Arg_GetFloat(args, 0), vsnap = Arg_GetFloat(args, 1);
    Command_MoveSnap(self, hsnap, vsnap);
}

void F_MoveTowardsPoint(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), speed = Arg_GetFloat(args, 2);
    if (MovingSelf(self) != nullptr) Command_MoveTowardsPoint(self, x, y, speed);
}

namespace {
void ContactForm(CInstance* self, RValue* args, bool all) {
    const float direction = Arg_GetFloat(args, 0), maximum = Arg_GetFloat(args, 1);
    Command_MoveContact(self, all, direction, maximum);
}
void OutsideForm(CInstance* self, RValue* args, bool all) {
    const float direction = Arg_GetFloat(args, 0), maximum = Arg_GetFloat(args, 1);
    Command_MoveOutside(self, all, direction, maximum);
}
}  // namespace

void F_MoveContactSolid(RValue&, CInstance* self, CInstance*, int, RValue* args) { ContactForm(self, args, false); }
void F_MoveContactAll(RValue&, CInstance* self, CInstance*, int, RValue* args) { ContactForm(self, args, true); }
void F_MoveOutsideSolid(RValue&, CInstance* self, CInstance*, int, RValue* args) { OutsideForm(self, args, false); }
void F_MoveOutsideAll(RValue&, CInstance* self, CInstance*, int, RValue* args) { OutsideForm(self, args, true); }

void F_MoveBounceSolid(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    Command_MoveBounce(self, Arg_GetBool(args, 0), false);
}
void F_MoveBounceAll(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    Command_MoveBounce(self, Arg_GetBool(args, 0), true);
}

// Only the position is tested, not the sprite: an instance wraps once its
// origin is more than the margin past an edge.
void F_MoveWrap(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    const bool horizontal = Arg_GetBool(args, 0), vertical = Arg_GetBool(args, 1);
    const float margin = Arg_GetFloat(args, 2);
    CInstance* me = MovingSelf(self);
    if (me == nullptr || Run_Room == nullptr) return;
    const float width = static_cast<float>(Run_Room->m_width), height = static_cast<float>(Run_Room->m_height);
    auto wrap = [margin](float v, float size) {
        if (v < -margin) v = v + size + 2 * margin;
        if (v > size + margin) v = v - size - 2 * margin;
        return v;
    };
    if (horizontal) me->SetPosition(wrap(me->i_x, width), me->i_y);
    if (vertical) me->SetPosition(me->i_x, wrap(me->i_y, height));
}

void F_MotionSet(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    const float direction = Arg_GetFloat(args, 0), speed = Arg_GetFloat(args, 1);
    CInstance* me = MovingSelf(self);
    if (me == nullptr) return;
    me->SetDirection(direction);
    me->SetSpeed(speed);
}

void F_MotionAdd(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    const float direction = Arg_GetFloat(args, 0), speed = Arg_GetFloat(args, 1);
    if (CInstance* me = MovingSelf(self)) me->AddMotion(direction, speed);
}

// From the nearest point of the box; 0 inside it. Double precision.
void F_DistanceToPoint(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    const double px = Arg_GetReal(args, 0), py = Arg_GetReal(args, 1);
    CInstance* me = MovingSelf(self);
    if (me == nullptr) return;
    me->EnsureBoundingBox(true);
    const double left = me->i_bbox[0], top = me->i_bbox[1], right = me->i_bbox[2], bottom = me->i_bbox[3];
    const double dx = px < left ? px - left : (px > right ? px - right : 0);
    const double dy = py < top ? py - top : (py > bottom ? py - bottom : 0);
    RValue_InitReal(&result, std::sqrt(dx * dx + dy * dy));
}

namespace {
// The gap between two boxes (0 along an axis where they overlap).
float BoxesGap(const float* a, const float* b) {
    const float dx = b[0] > a[2] ? b[0] - a[2] : (a[0] > b[2] ? a[0] - b[2] : 0);
    const float dy = b[1] > a[3] ? b[1] - a[3] : (a[1] > b[3] ? a[1] - b[3] : 0);
    return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

// The smallest gap to a live instance of the target other than self; a
// million when there is none (and never more).
void F_DistanceToObject(RValue& result, CInstance* self, CInstance* other, int, RValue* args) {
    const int32_t target = Arg_GetInt32(args, 0);
    CInstance* me = MovingSelf(self);
    if (me == nullptr) return;
    float nearest = NO_OBJECT_DISTANCE;
    me->EnsureBoundingBox(true);
    CInstanceIterator it;
    it.Init(target, self, other, false);
    while (ZZObjectBase* object = it.Current()) {
        it.Next();
        if (!IsInstanceObject(object)) continue;
        CInstance* candidate = AsCInstance(object);
        if (candidate == me || !Instance_FlagsActive(candidate->m_Instflags)) continue;
        candidate->EnsureBoundingBox(true);
        const float gap = BoxesGap(me->i_bbox, candidate->i_bbox);
        if (gap < nearest) nearest = gap;
    }
    RValue_InitReal(&result, nearest);
}
