// Two-touch gestures: a pinch when two touches move apart or together along
// the line between them, a rotation when that line turns far enough within
// the rotate time. Both report the touches' positions with a centre fixed
// when they began.
#include <cmath>
#include <numbers>
#include <string>

#include "Files/Graphics/WindowToGUI.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/GestureEvents.h"
#include "Files/IO/GestureSettings.h"
#include "Files/IO/TouchTracks.h"
#include "Files/Graphics/View.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr float kGestureTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr double kGestureDegreesPerRadian = 57.295776;
// A touch that has moved less than this counts as still, since so short a movement gives no
// dependable direction.
constexpr float kTouchStillInches = 0.001f;

float GestureDegreesToRadians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

float VectorLength(float x, float y) { return std::sqrt(x * x + y * y); }

// A pair is left alone while a gesture of `kind` holds both its touches, or
// any two-touch gesture holds one of them.
bool TouchPairTaken(int32_t kind, int32_t p, int32_t q) {
    for (const auto& gesture : Gesture_List()) {
        const bool usesP = gesture->UsesTouch(p), usesQ = gesture->UsesTouch(q);
        // The same two touches may carry a pinch and a rotation at once, but not two gestures of
        // one kind.
        if (gesture->kind == kind && usesP && usesQ) return true;
        // With a pinch on touches 1 and 2, the pair 1 and 2 passes this test, while 2 and 3 is
        // refused because just one of them is in use.
        if (gesture->GetTouchCount() == 2 && usesP != usesQ) return true;
    }
    return false;
}

// Every pair of touches still held, earlier track first.
template <typename Visit>
void ForEachLiveTouchPair(Visit visit) {
    const std::vector<TouchTrack>& tracks = Touch_Tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].released) continue;
        // Starting at i + 1 yields each pair once and never a touch with itself: tracks A, B, C
        // give AB, AC, BC.
        for (size_t j = i + 1; j < tracks.size(); ++j)
            if (!tracks[j].released) visit(tracks[i], tracks[j]);
    }
}

// How far a touch has come from where it was first seen, in inches.
void TouchMovedSinceFirst(const TouchTrack& track, float* x, float* y) {
    // A track without samples counts as not having moved.
    const TouchSample* latest = track.Latest();
    *x = latest != nullptr ? latest->inchX - track.first.inchX : 0.0f;
    *y = latest != nullptr ? latest->inchY - track.first.inchY : 0.0f;
}

// Compares each touch's movement since it was first seen with the line now joining the two. If p
// has moved 0.2 inches straight towards a still q, then lp is 0.2 and passes the default 0.1, a is
// 1 and exceeds cos 45 degrees, about 0.707, so the pair pinches.
bool TouchesPinch(const TouchTrack& p, const TouchTrack& q) {
    const GestureSettings& s = g_GestureSettings;
    float mpx, mpy, mqx, mqy;
    TouchMovedSinceFirst(p, &mpx, &mpy);
    TouchMovedSinceFirst(q, &mqx, &mqy);
    const float lp = VectorLength(mpx, mpy), lq = VectorLength(mqx, mqy);
    // One touch beyond the distance is enough, so a pinch with one finger resting is recognised.
    if (!(lp > s.pinchDistance) && !(lq > s.pinchDistance)) return false;
    // Both tracks have samples here: one of them moved.
    const TouchSample* sp = p.Latest();
    const TouchSample* sq = q.Latest();
    float nx = sq->inchX - sp->inchX, ny = sq->inchY - sp->inchY;
    const float ln = VectorLength(nx, ny);
    // Touches on the same spot have no line between them; the zero vector then makes both a and b
    // zero instead of dividing by zero.
    nx = ln > 0 ? nx / ln : 0.0f;
    ny = ln > 0 ? ny / ln : 0.0f;
    const float upx = lp > 0 ? mpx / lp : 0.0f, upy = lp > 0 ? mpy / lp : 0.0f;
    const float uqx = lq > 0 ? mqx / lq : 0.0f, uqy = lq > 0 ? mqy / lq : 0.0f;
    const float a = upx * nx + upy * ny;       // p moving towards q
    const float b = -(uqx * nx + uqy * ny);    // q moving towards p
    const float towards = std::cos(GestureDegreesToRadians(s.pinchAngleTowards));
    const float away = std::cos(GestureDegreesToRadians(s.pinchAngleAway));
    // The value is the cosine between a movement and the line. Above `towards` the touch is
    // closing in, below -away it is moving off, and anything between is sideways movement.
    const auto along = [towards, away](float v) { return v > towards || v < -away; };
    // A still touch has no direction to oppose, so the other one decides alone.
    if (lp < kTouchStillInches || lq < kTouchStillInches) return along(lq < kTouchStillInches ? a : b);
    // Both touches moved, so their directions must be nearly opposite: at 45 degrees the dot
    // product has to be below about -0.707. Two fingers sliding side by side give 1 and are
    // refused.
    if (!(upx * uqx + upy * uqy < -std::cos(GestureDegreesToRadians(s.pinchOppositionAngle)))) return false;
    return along(a) || along(b);
}

// Turns the line from p to q through the samples of the rotate time, newest
// first, and answers the turn accumulated before it changed direction;
// false when the histories do not reach back over the whole rotate time.
bool TouchesRecentTurn(const TouchTrack& p, const TouchTrack& q, int64_t now, float* turn) {
    const int64_t cutoff = now - g_GestureSettings.rotateTime;
    int32_t ageP = 0, ageQ = 0;
    const TouchSample* sp = p.Sample(ageP);
    const TouchSample* sq = q.Sample(ageQ);
    if (sp == nullptr || sq == nullptr) return false;
    float accumulated = 0, previousAngle = 0;
    bool haveAngle = false;
    for (;;) {
        // The walk goes on until both samples are older than the cutoff, so one track that is
        // already past it waits for the other.
        if (sp->time < cutoff && sq->time < cutoff) break;
        float angle = 0;
        // Samples where the touches coincide have no angle; they are skipped and the next angle is
        // compared with the last valid one.
        if (Gesture_AngleBetween(sp->inchX, sp->inchY, sq->inchX, sq->inchY, &angle)) {
            if (haveAngle) {
                // The walk runs back in time, so this is the older angle minus the newer one and
                // its sign is the reverse of the real turn. The caller uses only the size.
                const float d = Gesture_WrapAngle(angle - previousAngle);
                // The walk stops when the running total would change sign. From 0.10, a step of
                // -0.03 is accepted and leaves 0.07, but a step of -0.15 would give -0.05 and ends
                // it.
                if (accumulated * (accumulated + d) < 0) break;
                accumulated += d;
            }
            previousAngle = angle;
            haveAngle = true;
        }
        // The newer of the two samples steps back, or both when their times are equal, which keeps
        // the histories aligned in time. With p at 100 and q at 95, only p moves.
        const bool stepP = sp->time >= sq->time, stepQ = sq->time >= sp->time;
        const TouchSample* olderP = stepP ? p.Sample(ageP + 1) : sp;
        const TouchSample* olderQ = stepQ ? q.Sample(ageQ + 1) : sq;
        // Leaving before the ages advance keeps sp and sq on real samples for the test after the
        // loop.
        if (olderP == nullptr || olderQ == nullptr) break;
        ageP += stepP ? 1 : 0;
        ageQ += stepQ ? 1 : 0;
        sp = olderP;
        sq = olderQ;
    }
    // This also judges a walk that stopped at a reversal. With now at 1000000 and a rotate time of
    // 160000 the cutoff is 840000; if the older sample reached is at 900000, there is no turn to
    // report.
    const int64_t earliest = sp->time < sq->time ? sp->time : sq->time;
    if (earliest > cutoff) return false;
    *turn = accumulated;
    return true;
}

void GestureWindowToGUI(float wx, float wy, double* gx, double* gy) {
    float x = 0, y = 0;
    Display_WindowToGUI(wx, wy, &x, &y);
    *gx = x;
    *gy = y;
}

}  // namespace

// The angle is measured from the positive y axis towards positive x, in radians from 0 up to 2 pi.
// From p to q, (0, 1) gives 0, (1, 0) gives pi / 2 and (-1, 0) gives 3 pi / 2. When the points
// coincide it returns false and leaves `angle` untouched.
bool Gesture_AngleBetween(float px, float py, float qx, float qy, float* angle) {
    const float vx = qx - px, vy = qy - py;
    const float length = VectorLength(vx, vy);
    if (!(length > 0)) return false;
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, vy / length));
    *angle = std::acos(cosine);
    // acos covers only 0 to pi, so directions with negative x are mirrored into the other half.
    if (vx < 0) *angle = kGestureTwoPi - *angle;
    return true;
}

// Crossing the 0 / 2 pi seam either way is a small turn, not a whole one.
float Gesture_WrapAngle(float difference) {
    // Going from 6.2 to 0.1 gives -6.1, which becomes about 0.18. One correction is enough because
    // both angles lie within a single turn.
    if (difference > std::numbers::pi_v<float>) return difference - kGestureTwoPi;
    if (difference < -std::numbers::pi_v<float>) return difference + kGestureTwoPi;
    return difference;
}

void Gesture_DetectPinches(int64_t now) {
    ForEachLiveTouchPair([now](const TouchTrack& p, const TouchTrack& q) {
        // The gesture list is read again for each pair, so a pinch just added on A and B already
        // blocks A with C and B with C.
        if (TouchPairTaken(GESTURE_KIND_PINCH, p.id, q.id) || !TouchesPinch(p, q)) return;
        // Detection runs after the frame's updates and delivery, so the start event is queued by
        // the first update in the next frame.
        Gesture_Add(std::make_unique<CGesturePinch>(now, p.id, q.id));
    });
}

void Gesture_DetectRotations(int64_t now) {
    ForEachLiveTouchPair([now](const TouchTrack& p, const TouchTrack& q) {
        if (TouchPairTaken(GESTURE_KIND_ROTATE, p.id, q.id)) return;
        float turn = 0;
        if (!TouchesRecentTurn(p, q, now, &turn)) return;
        // The turn may go either way; the default of 5 degrees is about 0.087 radians.
        if (std::fabs(turn) > GestureDegreesToRadians(g_GestureSettings.rotateAngle))
            Gesture_Add(std::make_unique<CGestureRotate>(now, p.id, q.id));
    });
}

// Devices are looked up through the tracks, so a touch whose track no longer exists claims none.
// Gesture_RunFrame relies on this to avoid starting a one-finger gesture on a device already in
// use here.
bool CTwoTouchGesture::UsesDevice(int32_t device) const {
    const TouchTrack* first = Touch_FindTrack(touch1);
    const TouchTrack* second = Touch_FindTrack(touch2);
    return (first != nullptr && first->device == device) || (second != nullptr && second->device == device);
}

// A touch without a track or sample reads as position 0, 0. `gone` is set as soon as either touch
// is released or missing, and while it is unset both track pointers are non-null.
CTwoTouchGesture::Pair CTwoTouchGesture::ReadTouches() const {
    Pair pair{};
    const int32_t ids[2] = {touch1, touch2};
    for (int i = 0; i < 2; ++i) {
        const TouchTrack* track = Touch_FindTrack(ids[i]);
        pair.track[i] = track;
        const TouchSample* latest = track != nullptr ? track->Latest() : nullptr;
        pair.x[i] = latest != nullptr ? static_cast<float>(latest->x) : 0.0f;
        pair.y[i] = latest != nullptr ? static_cast<float>(latest->y) : 0.0f;
        if (track == nullptr || track->released) pair.gone = true;
    }
    return pair;
}

int32_t CTwoTouchGesture::MakeEventMap(const Pair& pair, const char* centreKey, float centreX, float centreY,
                                       const char* key1, double value1, const char* key2, double value2) const {
    double room[2][2], gui[2][2], centreRoom[2], centreGui[2];
    for (int i = 0; i < 2; ++i) {
        Gesture_WindowToRoom(view, pair.x[i], pair.y[i], &room[i][0], &room[i][1]);
        GestureWindowToGUI(pair.x[i], pair.y[i], &gui[i][0], &gui[i][1]);
    }
    Gesture_WindowToRoom(view, centreX, centreY, &centreRoom[0], &centreRoom[1]);
    GestureWindowToGUI(centreX, centreY, &centreGui[0], &centreGui[1]);
    // These strings must outlive the map call below, which is given pointers into them. With
    // "midpoint" the keys are midpointX, rawmidpointX, guimidpointX and the same for Y.
    const std::string centre(centreKey);
    const std::string keys[6] = {centre + "X", centre + "Y", "raw" + centre + "X", "raw" + centre + "Y",
                                 "gui" + centre + "X", "gui" + centre + "Y"};
    const auto device = [](const TouchTrack* track) { return track != nullptr ? double(track->device) : -1.0; };
    const char* none = nullptr;
    // The count is 23 entries: 3 ids, 6 positions for each touch, 6 for the centre and the
    // caller's 2.
    return DS_CreateMapWithPairs(
        23, "gesture", static_cast<double>(id), none, "touch1", device(pair.track[0]), none,  //
        "touch2", device(pair.track[1]), none,                                                //
        "posX1", room[0][0], none, "posY1", room[0][1], none,                                 //
        "rawposX1", double(pair.x[0]), none, "rawposY1", double(pair.y[0]), none,             //
        "guiposX1", gui[0][0], none, "guiposY1", gui[0][1], none,                             //
        "posX2", room[1][0], none, "posY2", room[1][1], none,                                  //
        "rawposX2", double(pair.x[1]), none, "rawposY2", double(pair.y[1]), none,             //
        "guiposX2", gui[1][0], none, "guiposY2", gui[1][1], none,                             //
        keys[0].c_str(), centreRoom[0], none, keys[1].c_str(), centreRoom[1], none,           //
        keys[2].c_str(), double(centreX), none, keys[3].c_str(), double(centreY), none,       //
        keys[4].c_str(), centreGui[0], none, keys[5].c_str(), centreGui[1], none,             //
        key1, value1, none, key2, value2, none);
}

void CGesturePinch::QueuePinch(int32_t sub, const Pair& pair, double relative, double absolute) const {
    Queue(sub, MakeEventMap(pair, "midpoint", midX, midY, "relativescale", relative, "absolutescale", absolute));
}

void CGesturePinch::Update(int64_t) {
    const Pair pair = ReadTouches();
    const auto inchesApart = [&pair]() {
        return Touch_PixelsToInches(pair.x[1] - pair.x[0], pair.y[1] - pair.y[0]);
    };
    if (state == 0) {
        midX = (pair.x[0] + pair.x[1]) / 2;
        midY = (pair.y[0] + pair.y[1]) / 2;
        // Targets for all four pinch events are gathered once at the midpoint and stay fixed, as
        // the midpoint does, even when the fingers move elsewhere.
        Gesture_CollectTargets(targets, GESTURE_PINCH_IN, midX, midY, true);
        for (int32_t sub : {GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END})
            Gesture_CollectTargets(targets, sub, midX, midY, false);
        initialDistance = previousDistance = inchesApart();
        view = GR_View_FindAtWindowPoint(midX, midY);
        QueuePinch(GESTURE_PINCH_START, pair, 1, 1);
        state = 1;
        return;
    }
    // This must come before the loop below, which uses the track pointers without a null test.
    if (pair.gone) {
        QueuePinch(GESTURE_PINCH_END, pair, 1, 1);
        Finish();
        return;
    }
    bool moved = false;
    for (const TouchTrack* track : pair.track) {
        const TouchSample* before = track->Sample(1);
        const TouchSample* latest = track->Latest();
        moved = moved || (before != nullptr && latest != nullptr && (before->x != latest->x || before->y != latest->y));
    }
    if (!moved) return;
    const float distance = inchesApart();
    // The absolute scale is measured against the first distance, the relative one against the last
    // distance stored. Starting at 2 inches, with 2.5 stored and 3 now, they are 1.5 and 1.2, and
    // a pinch out is queued.
    const float absolute = initialDistance > 0 ? distance / initialDistance : 1.0f;
    if (!(previousDistance > 0)) return;
    const float relative = distance / previousDistance;
    previousDistance = distance;
    // A relative scale of exactly 1, as when both fingers slide together, queues neither event.
    if (relative > 1) QueuePinch(GESTURE_PINCH_OUT, pair, relative, absolute);
    if (relative < 1) QueuePinch(GESTURE_PINCH_IN, pair, relative, absolute);
}

void CGestureRotate::QueueRotate(int32_t sub, const Pair& pair, double relative, double absolute) const {
    Queue(sub, MakeEventMap(pair, "pivot", pivotX, pivotY, "relativeangle", relative, "absoluteangle", absolute));
}

void CGestureRotate::Update(int64_t) {
    const Pair pair = ReadTouches();
    float angle = 0;
    const auto currentAngle = [&pair, &angle]() {
        const TouchSample* p = pair.track[0] != nullptr ? pair.track[0]->Latest() : nullptr;
        const TouchSample* q = pair.track[1] != nullptr ? pair.track[1]->Latest() : nullptr;
        return p != nullptr && q != nullptr && Gesture_AngleBetween(p->inchX, p->inchY, q->inchX, q->inchY, &angle);
    };
    if (state == 0) {
        pivotX = (pair.x[0] + pair.x[1]) / 2;
        pivotY = (pair.y[0] + pair.y[1]) / 2;
        Gesture_CollectTargets(targets, GESTURE_ROTATING, pivotX, pivotY, true);
        for (int32_t sub : {GESTURE_ROTATE_START, GESTURE_ROTATE_END})
            Gesture_CollectTargets(targets, sub, pivotX, pivotY, false);
        if (currentAngle()) startAngle = lastAngle = angle;
        view = GR_View_FindAtWindowPoint(pivotX, pivotY);
        QueueRotate(GESTURE_ROTATE_START, pair, 0, 0);
        state = 1;
        return;
    }
    if (pair.gone) {
        // No further turn is reported at the end, only the total collected so far.
        QueueRotate(GESTURE_ROTATE_END, pair, 0, total * kGestureDegreesPerRadian);
        Finish();
        return;
    }
    if (!currentAngle() || angle == lastAngle) return;
    const float d = Gesture_WrapAngle(angle - lastAngle);
    // Wrapped steps are summed instead of subtracting the start angle, so the total can grow past
    // a full turn and keeps its direction.
    total += d;
    lastAngle = angle;
    QueueRotate(GESTURE_ROTATING, pair, d * kGestureDegreesPerRadian, total * kGestureDegreesPerRadian);
}
