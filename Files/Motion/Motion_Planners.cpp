// The stepwise planners: a linear step goes straight toward the goal when
// the point one step ahead is free; a potential-field step turns away from
// obstacles, trying directions ever further from the goal's, within a
// limit on how far it may turn at once and with a look-ahead. Obstacles
// are the instance's placement tests. The path forms simulate the steps,
// record them into a path and put the instance back. All arithmetic is in
// 32-bit floats.
#include <cmath>

#include "Files/Instance/CInstance.h"
#include "Files/Instance/PlacementQueries.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Path/Path_Class.h"

namespace {

// Shared by every instance: MP_PotentialTryDirection reads the turn limit and look-ahead,
// MP_PotentialStep the step between directions and the turn on the spot.
PotentialSettings s_potential;

constexpr float kPlannerPi = 3.1415927f;

// Written as v >= 1 so that a NaN, which fails every comparison, also ends up as 1. A rotationStep
// of at least 1 is what keeps the offset loop in MP_PotentialStep advancing.
float AtLeastOne(float v) { return v >= 1.0f ? v : 1.0f; }

// An angle folded into [0, 360).
float FoldAngle(float a) {
    // fmod keeps the sign of its argument, so -30 stays -30 here and becomes 330 on the next line.
    float folded = std::fmod(a, 360.0f);
    if (folded < 0) folded += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float, which has to count as 0.
    return folded >= 360.0f ? folded - 360.0f : folded;
}

// How far apart two directions are, 0..180.
float AngleDifference(float a, float b) {
    const float d = std::fabs(FoldAngle(a) - FoldAngle(b));
    // Goes the short way round: 350 and 10 differ by 340, which gives 20.
    return d > 180.0f ? 360.0f - d : d;
}

void MoveTo(CInstance* instance, float x, float y) {
    // The direction is taken from the old position, so it must be set before the move; afterwards
    // the distance to (x, y) would be zero.
    instance->SetDirection(MotionPlan_PointDirection(instance, x, y));
    instance->SetPosition(x, y);
}

// Puts the instance back where a path form found it.
struct PlanRestore {
    // Must stay the first member: the initialisers below read through it, and members are
    // initialised in declaration order.
    CInstance* instance;
    float x = instance->i_x, y = instance->i_y, direction = instance->i_direction;
    ~PlanRestore() {
        instance->SetPosition(x, y);
        instance->SetDirection(direction);
    }
};

// An empty straight, open path.
void StartRoute(CPath* path) { path->SetPoints(PATH_KIND_STRAIGHT, false, nullptr, 0); }

}  // namespace

void MotionPlan_SetPotentialSettings(bool rotateOnSpot, float maxRotation, float rotationStep, float lookAhead) {
    s_potential.maxRotation = AtLeastOne(maxRotation);
    s_potential.rotationStep = AtLeastOne(rotationStep);
    s_potential.lookAhead = AtLeastOne(lookAhead);
    s_potential.rotateOnSpot = rotateOnSpot;
}

const PotentialSettings& MotionPlan_PotentialSettings() { return s_potential; }

bool MotionPlan_IsFree(CInstance* instance, int32_t target, bool checkAll, float x, float y) {
    // A single target is tested by a meeting with it, so the answer is negated; the -3 queries
    // below already answer whether the place is free.
    if (target != -3) return !Command_PlaceMeeting(instance, target, x, y);
    return checkAll ? Command_PlaceEmpty(instance, -3, x, y) : Command_PlaceFree(instance, x, y);
}

float MotionPlan_PointDirection(const CInstance* instance, float x, float y) {
    const float dx = x - instance->i_x, dy = y - instance->i_y;
    if (dx == 0) return dy > 0 ? 270.0f : dy < 0 ? 90.0f : 0.0f;
    const float a = std::atan2(dy, dx) * 180.0f / kPlannerPi;
    // Room y grows downwards while directions turn anticlockwise, so the sign flips: a point 10
    // right and 10 below has atan2 at 45 and gives 315, one 10 right and 10 above gives 45.
    return a <= 0 ? -a : 360.0f - a;
}

// True means the goal was within one step, not that the instance stands on it: if the goal spot is
// taken, the instance stays where it is and the result is still true.
bool CInstance::MP_LinearStep(int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize) {
    if (i_x == xGoal && i_y == yGoal) return true;
    const float dx = xGoal - i_x, dy = yGoal - i_y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const bool arrives = stepSize >= d;
    // From (0, 0) to (30, 40) with a step of 10, d is 50 and the step lands on (6, 8). A distance
    // of 0 counts as arriving for a positive step, so it is not divided by.
    const float x = arrives ? xGoal : stepSize * dx / d + i_x;
    const float y = arrives ? yGoal : stepSize * dy / d + i_y;
    if (!MotionPlan_IsFree(this, target, checkAll, x, y)) return arrives;
    MoveTo(this, x, y);
    return arrives;
}

bool CInstance::MP_PotentialTryDirection(int32_t target, bool checkAll, float direction, float stepSize) {
    // An infinite angle would turn into NaN in the folding below, and NaN would slip through the
    // turn limit's comparison.
    if (!std::isfinite(direction)) return false;
    if (AngleDifference(direction, i_direction) > s_potential.maxRotation) return false;
    const float r = kPlannerPi * direction / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    const float ahead = s_potential.lookAhead * stepSize;
    // Only the single point at the look-ahead distance is tested, not the way to it: with
    // lookAhead 3 and a step of 4, that is the spot 12 units ahead.
    if (!MotionPlan_IsFree(this, target, checkAll, i_x + c * ahead, i_y - s * ahead)) return false;
    const float x = i_x + c * stepSize, y = i_y - s * stepSize;
    if (!MotionPlan_IsFree(this, target, checkAll, x, y)) return false;
    SetDirection(direction);
    SetPosition(x, y);
    return true;
}

// Returns true once the goal is within one step, whether or not its spot was free; false covers a
// step taken, a turn on the spot and no change at all.
bool CInstance::MP_PotentialStep(int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize) {
    if (i_x == xGoal && i_y == yGoal) return true;
    const float dx = xGoal - i_x, dy = yGoal - i_y;
    if (stepSize >= std::sqrt(dx * dx + dy * dy)) {
        if (MotionPlan_IsFree(this, target, checkAll, xGoal, yGoal)) MoveTo(this, xGoal, yGoal);
        return true;
    }
    const float goal = MotionPlan_PointDirection(this, xGoal, yGoal);
    // The direct direction is tried twice (offset 0 on both sides).
    for (float offset = 0; offset < 180.0f; offset += s_potential.rotationStep) {
        // With a goal direction of 90 and a rotationStep of 10 the order is 90, 90, 80, 100, 70,
        // 110 and so on to -80 and 260; the first direction that can be stepped ends the search.
        if (MP_PotentialTryDirection(target, checkAll, goal - offset, stepSize)) return false;
        if (MP_PotentialTryDirection(target, checkAll, goal + offset, stepSize)) return false;
    }
    // Turning brings other directions within maxRotation, so the next call may succeed where this
    // one could not.
    if (s_potential.rotateOnSpot) SetDirection(i_direction + s_potential.maxRotation);
    return false;
}

bool CInstance::MP_LinearPath(CPath* path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize) {
    // The negated comparison also refuses a NaN step.
    if (path == nullptr || !(stepSize > 0)) return false;
    PlanRestore restore{this};
    StartRoute(path);
    for (int32_t step = 0; step < MOTION_PLAN_MAX_STEPS; ++step) {
        // Recorded before the step, so the path begins at the instance's own position.
        path->AddPoint(i_x, i_y, MOTION_ROUTE_SPEED);
        const float x = i_x, y = i_y;
        if (MP_LinearStep(target, checkAll, xGoal, yGoal, stepSize)) {
            path->AddPoint(xGoal, yGoal, MOTION_ROUTE_SPEED);
            return true;
        }
        // An unchanged position would give the same result on every later step, so the plan ends;
        // the path keeps the points recorded so far.
        if (i_x == x && i_y == y) return false;
    }
    return false;
}

bool CInstance::MP_PotentialPath(CPath* path, int32_t target, bool checkAll, float xGoal, float yGoal,
                                 float stepSize, float factor) {
    if (!(stepSize > 0) || path == nullptr || !(factor >= 1)) return false;
    const float dx = xGoal - i_x, dy = yGoal - i_y;
    // The longest path accepted: a goal 200 away with a factor of 2 allows 400.
    const float limit = std::sqrt(dx * dx + dy * dy) * factor;
    PlanRestore restore{this};
    StartRoute(path);
    path->AddPoint(i_x, i_y, MOTION_ROUTE_SPEED);
    int32_t stalled = 0;
    float lastLength = 0;
    for (int32_t step = 0; step < MOTION_PLAN_MAX_STEPS; ++step) {
        if (MP_PotentialStep(target, checkAll, xGoal, yGoal, stepSize)) {
            path->AddPoint(xGoal, yGoal, MOTION_ROUTE_SPEED);
            return true;
        }
        path->AddPoint(i_x, i_y, MOTION_ROUTE_SPEED);
        const float length = path->GetLength();
        if (length > limit) return false;
        if (length == lastLength) {
            // Steps that only turn on the spot leave the length unchanged. A hundred in a row are
            // allowed, enough to turn round and find a way out; the next one gives up.
            if (stalled > 99) return false;
            ++stalled;
        } else {
            stalled = 0;
        }
        lastLength = length;
    }
    return false;
}
