// Following a path: starting at either end, and the per-step advance that
// places the instance on the path directly, with the path's end actions.
#include <cmath>

#include "Files/Instance/CInstance.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

constexpr int32_t kPathEndStop = 0;
constexpr int32_t kPathEndRestart = 1;
constexpr int32_t kPathEndContinue = 2;
constexpr int32_t kPathEndReverse = 3;

float ClampPathPosition(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The end action at an end of the path. The origin moves for continue.
void ApplyPathEnd(InstancePathTimeline& r, const CPath& path, float angle) {
    float& position = r.i_pathposition;
    const bool atStartGoingBack = position <= 0 && r.i_pathspeed < 0;
    const bool atEndGoingOn = position >= 1 && r.i_pathspeed > 0;
    switch (r.i_pathend) {
        case kPathEndRestart:
            if (atStartGoingBack) position += 1;
            else if (atEndGoingOn) position -= 1;
            return;
        case kPathEndContinue: {
            const float dx = path.GetX(1) - path.GetX(0), dy = path.GetY(1) - path.GetY(0);
            const float ox = (std::sin(angle) * dy + std::cos(angle) * dx) * r.i_pathscale;
            const float oy = (std::cos(angle) * dy - std::sin(angle) * dx) * r.i_pathscale;
            if (atStartGoingBack) {
                r.i_pathxstart -= ox;
                r.i_pathystart -= oy;
                position += 1;
            } else if (atEndGoingOn) {
                r.i_pathxstart += ox;
                r.i_pathystart += oy;
                position -= 1;
            }
            return;
        }
        case kPathEndReverse:
            if (atStartGoingBack) {
                position = -position;
                r.i_pathspeed = std::fabs(r.i_pathspeed);
            } else if (atEndGoingOn) {
                position = 2 - position;
                r.i_pathspeed = -std::fabs(r.i_pathspeed);
            }
            return;
        default:
            // Stop (any unknown action too): only an end the instance runs
            // into stops it; an unknown action stops on the last point.
            if (position < 0 || (position == 0 && r.i_pathspeed < 0)) {
                position = r.i_pathend == kPathEndStop ? 0 : 1;
            } else if (position > 1 || (position == 1 && r.i_pathspeed > 0)) {
                position = 1;
            } else {
                return;
            }
            r.i_pathindex = -1;
            return;
    }
}

}  // namespace

void CInstance::StartPath(int32_t pathIndex, bool relative, int32_t endAction, float speed, float scale,
                          float orientation) {
    InstancePathTimeline* r = PathTimeline();
    if (!r) return;
    r->i_pathindex = pathIndex;
    if (pathIndex < 0) return;
    const CPath* path = Path_Get(pathIndex);
    if (!path || !(path->GetLength() > 0)) {
        r->i_pathindex = -1;
        return;
    }
    r->i_pathspeed = speed;
    r->i_pathposition = speed >= 0 ? 0 : 1;
    r->i_pathpositionprevious = ClampPathPosition(r->i_pathposition);
    r->i_pathscale = scale;
    if (scale < 0) {
        r->i_pathindex = -1;
        return;
    }
    r->i_pathorientation = orientation;
    r->i_pathend = endAction;
    if (relative) {
        r->i_pathxstart = i_x;
        r->i_pathystart = i_y;
        return;
    }
    const float t = speed >= 0 ? 0 : 1;
    SetPosition(path->GetX(t), path->GetY(t));
    r->i_pathxstart = path->GetX(0);
    r->i_pathystart = path->GetY(0);
}

bool CInstance::StepPath() {
    InstancePathTimeline* r = pPath;
    if (!r || r->i_pathindex < 0) return false;
    const CPath* path = Path_Get(r->i_pathindex);
    if (!path) return false;
    const float length = path->GetLength();
    if (!(length > 0)) return false;
    const float angle = r->i_pathorientation * 3.1415927f / 180.0f;
    float pointSpeed, px, py, startX, startY, unused;
    path->GetPositionNear(r->i_pathposition, &r->i_pathsegment, &px, &py, &pointSpeed);
    r->i_pathposition = ClampPathPosition(r->i_pathposition + pointSpeed / (r->i_pathscale * 100.0f) * r->i_pathspeed / length);
    bool reachedEnd = false;
    if (r->i_pathposition >= 1 || r->i_pathposition <= 0) {
        reachedEnd = r->i_pathspeed != 0;
        ApplyPathEnd(*r, *path, angle);
    }
    path->GetPositionNear(r->i_pathposition, &r->i_pathsegment, &px, &py, &unused);
    path->GetStart(&startX, &startY);
    const float dx = px - startX, dy = py - startY;
    // Most paths are followed unturned: the sine and cosine of +0 are exactly
    // 0 and 1, so they are not worked out every step.
    const bool unturned = angle == 0 && !std::signbit(angle);
    const float sine = unturned ? 0.0f : std::sin(angle), cosine = unturned ? 1.0f : std::cos(angle);
    const float nx = (sine * dy + cosine * dx) * r->i_pathscale + r->i_pathxstart;
    const float ny = (cosine * dy - sine * dx) * r->i_pathscale + r->i_pathystart;
    // Direction follows the step along the path, while the instance itself
    // ends with no speed of its own.
    SetMoveDirectionThenStop(nx - i_x, ny - i_y);
    SetPosition(nx, ny);
    return reachedEnd;
}
