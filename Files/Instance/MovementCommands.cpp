// The step arithmetic is single precision with pi rounded to a float, as
// the instance's own motion is, so a step of direction 90 is exactly
// (0, -1) after the motion snapping and a contact move ends on whole pixels.
#include "Files/Instance/MovementCommands.h"

#include <cmath>
#include <cstdint>

#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/PlacementQueries.h"

namespace {

constexpr float MOVE_PI = 3.1415927f;
// Steps of a contact or outside move whose maximum is 0 or less.
constexpr int64_t DEFAULT_MOVE_STEPS = 1000;
// Steps past this many would only keep a script busy: a step is one pixel
// and no room is a million pixels across.
constexpr int64_t MAX_MOVE_STEPS = 1000000;
// Advanced bounce probes this many 10-degree turns to either side.
constexpr int BOUNCE_PROBES = 35;

bool MoverIsInstance(CInstance* self) {
    if (IsInstanceObject(ObjectOf(self))) return true;
    ErrorHook_Report("current self is not an instance");
    return false;
}

bool StandsFree(CInstance* self, bool all, float x, float y) {
    return all ? Command_PlaceEmpty(self, TARGET_ALL, x, y) : Command_PlaceFree(self, x, y);
}

// The maximum rounded to the nearest whole step, halves to even, so that
// a maximum of 0.5 allows none; NaN allows none.
int64_t MoveStepCount(float maximum) {
    if (maximum <= 0) return DEFAULT_MOVE_STEPS;
    const double steps = std::nearbyint(static_cast<double>(maximum));
    if (!(steps > 0)) return 0;
    return steps < static_cast<double>(MAX_MOVE_STEPS) ? static_cast<int64_t>(steps) : MAX_MOVE_STEPS;
}

struct PixelStep {
    float dx, dy;
};

// The one-pixel step of a direction; false for a direction that is not a
// number (or infinite), which moves nowhere.
bool PixelStepOf(float direction, PixelStep* step) {
    const float radians = direction * MOVE_PI / 180.0f;
    step->dx = cosf(radians);
    step->dy = -sinf(radians);
    return std::isfinite(step->dx) && std::isfinite(step->dy);
}

float SnappedCoordinate(float value, float snap) { return snap > 0 ? std::nearbyint(value / snap) * snap : value; }

}  // namespace

void Command_MoveSnap(CInstance* self, float hsnap, float vsnap) {
    if (!MoverIsInstance(self)) return;
    self->SetPosition(SnappedCoordinate(self->i_x, hsnap), SnappedCoordinate(self->i_y, vsnap));
}

// Reports nothing, but moves only instances: the other objects have no motion.
void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed) {
    if (!IsInstanceObject(ObjectOf(self))) return;
    self->SetHSpeed(x - self->i_x);
    self->SetVSpeed(y - self->i_y);
    self->SetSpeed(speed);
}

void Command_MoveContact(CInstance* self, bool all, float direction, float maximum) {
    if (!MoverIsInstance(self)) return;
    const int64_t steps = MoveStepCount(maximum);
    PixelStep step;
    if (!PixelStepOf(direction, &step)) return;
    if (!StandsFree(self, all, self->i_x, self->i_y)) return;
    for (int64_t i = 0; i < steps; ++i) {
        const float x = self->i_x + step.dx, y = self->i_y + step.dy;
        // Far out a pixel no longer changes a float: later steps would stand still too.
        if (x == self->i_x && y == self->i_y) break;
        if (!StandsFree(self, all, x, y)) break;
        self->SetPosition(x, y);
    }
}

void Command_MoveOutside(CInstance* self, bool all, float direction, float maximum) {
    if (!MoverIsInstance(self)) return;
    const int64_t steps = MoveStepCount(maximum);
    PixelStep step;
    if (!PixelStepOf(direction, &step)) return;
    for (int64_t i = 0; i < steps && !StandsFree(self, all, self->i_x, self->i_y); ++i) {
        const float x = self->i_x + step.dx, y = self->i_y + step.dy;
        if (x == self->i_x && y == self->i_y) break;
        self->SetPosition(x, y);
    }
}

void Command_MoveBounce(CInstance* self, bool advanced, bool all) {
    if (!MoverIsInstance(self)) return;
    bool bounced = false;
    if (!StandsFree(self, all, self->i_x, self->i_y)) {
        self->SetPosition(self->i_xprevious, self->i_yprevious);
        bounced = true;
    }
    const float x = self->i_x, y = self->i_y;
    if (!advanced) {
        const float h = self->i_hspeed, v = self->i_vspeed;
        const bool freeH = StandsFree(self, all, x + h, y);
        const bool freeV = StandsFree(self, all, x, y + v);
        const bool freeHV = StandsFree(self, all, x + h, y + v);
        if ((!freeH && !freeV) || (freeH && freeV && !freeHV)) {
            self->SetHSpeed(-h);
            self->SetVSpeed(-v);
        } else if (!freeH) {
            self->SetHSpeed(-h);
        } else if (!freeV) {
            self->SetVSpeed(-v);
        }
        return;
    }
    // The free directions nearest to the motion on either side, in steps of
    // 10 degrees from the direction rounded to a multiple of 10.
    const float speed = self->i_speed;
    const float d = std::nearbyint(self->i_direction / 10.0f) * 10.0f;
    auto freeToward = [&](float e) {
        const float radians = e * MOVE_PI / 180.0f;
        return StandsFree(self, all, x + cosf(radians) * speed, y - sinf(radians) * speed);
    };
    float e = d, g = d;
    for (int i = 0; i < BOUNCE_PROBES; ++i) {
        e -= 10;
        if (freeToward(e)) break;
        bounced = true;
    }
    for (int i = 0; i < BOUNCE_PROBES; ++i) {
        g += 10;
        if (freeToward(g)) break;
        bounced = true;
    }
    if (bounced) self->SetDirection(e + g + 180 - d);
}
