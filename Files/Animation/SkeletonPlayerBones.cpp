// Bones through ds maps: setup values and the pose, the bone's world place
// given as drawn (rotated by -image_angle about the skeleton's root).
#include <cmath>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/CInstance.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// Multiplying by it turns degrees into radians; dividing by it turns the atan2 results in
// GetBoneState back into degrees.
constexpr double kDegRad = 3.14159265358979323846 / 180.0;

// The map's number under a text key; false when absent or not a number.
bool Number(const CDS_Map* map, const char* key, float& out) {
    RValue k;
    RValue_InitString(&k, key);
    const DsMapNode* node = map->Find(&k);
    RValue_Free(&k);
    // On a missing key or a value of another kind, out is left untouched, so callers pass a
    // variable that already holds the value to keep.
    if (node == nullptr || (node->value.kind & KIND_MASK) != KIND_NUMBER) return false;
    out = static_cast<float>(node->value.real);
    return true;
}

void Put(CDS_Map* map, const char* key, double value) { map->AddValue(key, nullptr, value); }
void PutText(CDS_Map* map, const char* key, const char* text) { map->AddValue(key, text, 0); }

// The bone's world position rotated by -R degrees about the root, as drawn.
void DrawnPosition(const Skel::Skeleton& s, const Skel::Bone& b, float R, double& x, double& y) {
    // With R = 90, the root at (0, 0) and the bone at (10, 0), t is -90 degrees and the result is
    // (0, -10).
    const double t = -R * kDegRad, dx = b.worldX - s.x, dy = b.worldY - s.y;
    x = std::cos(t) * dx - std::sin(t) * dy + s.x;
    y = s.y + std::cos(t) * dy + std::sin(t) * dx;
}

}  // namespace

// Reads the shared setup values, not the pose. The map is cleared only once both it and the bone
// are found, so a failed call leaves its contents alone.
bool CSkeletonPlayer::GetBoneData(const char* bone, int32_t mapIndex) const {
    if (!skeleton_ || bone == nullptr) return false;
    // Held until the function returns, so it covers both the lookup of the map and every use of
    // the pointer.
    DsLockScope lock;
    CDS_Map* map = DS_GetMap(mapIndex);
    const int i = data_->FindBone(bone);
    if (map == nullptr || i < 0) return false;
    const Skel::BoneData& d = data_->bones[i];
    map->Clear();
    Put(map, "length", d.length);
    Put(map, "x", d.x);
    Put(map, "y", d.y);
    Put(map, "angle", d.rotation);
    Put(map, "xscale", d.scaleX);
    Put(map, "yscale", d.scaleY);
    // A root bone has a negative parent index and gets an empty text here, while GetBoneState
    // leaves the key out for it.
    PutText(map, "parent", d.parent >= 0 ? data_->bones[d.parent].name.c_str() : "");
    return true;
}

bool CSkeletonPlayer::SetBoneData(const char* bone, int32_t mapIndex) {
    if (!skeleton_ || bone == nullptr) return false;
    DsLockScope lock;
    CDS_Map* map = DS_GetMap(mapIndex);
    const int i = data_->FindBone(bone);
    if (map == nullptr || i < 0) return false;
    // The setup pose is the sprite's: every player of it sees the change.
    Skel::BoneData& d = const_cast<Skel::SkeletonData*>(data_)->bones[i];
    // Each field is overwritten only if its key holds a number: a map with just "x" moves the bone
    // along x and keeps the rest. The "parent" key is not read.
    Number(map, "length", d.length);
    Number(map, "x", d.x);
    Number(map, "y", d.y);
    Number(map, "angle", d.rotation);
    Number(map, "xscale", d.scaleX);
    Number(map, "yscale", d.scaleY);
    return true;
}

// The world values come from the transform as last computed; nothing is recomputed here, so they
// can lag behind local values set since then.
bool CSkeletonPlayer::GetBoneState(const CInstance* instance, const char* bone, int32_t mapIndex) const {
    if (!skeleton_ || bone == nullptr) return false;
    DsLockScope lock;
    CDS_Map* map = DS_GetMap(mapIndex);
    const int i = data_->FindBone(bone);
    if (map == nullptr || i < 0) return false;
    const Skel::Bone& b = skeleton_->bones[i];
    const float R = instance != nullptr ? instance->i_imageangle : 0;
    map->Clear();
    Put(map, "x", b.x);
    Put(map, "y", b.y);
    Put(map, "angle", b.rotation);
    Put(map, "xscale", b.scaleX);
    Put(map, "yscale", b.scaleY);
    double wx, wy;
    DrawnPosition(*skeleton_, b, R, wx, wy);
    Put(map, "worldX", wx);
    Put(map, "worldY", wy);
    // (a, c) is the bone's x axis in the world and (b, d) its y axis. With a = 0, c = 1 and R = 30
    // the angle is 90 - 30 = 60. The result is not wrapped, so -170 with R = 30 gives -200.
    Put(map, "worldAngleX", std::atan2(b.c, b.a) / kDegRad - R);
    Put(map, "worldAngleY", std::atan2(b.d, b.b) / kDegRad - R);
    // The scale is the length of the axis, so a = 3, c = 4 gives 5, and a mirrored axis still
    // reads as positive.
    Put(map, "worldScaleX", std::sqrt(b.a * b.a + b.c * b.c));
    Put(map, "worldScaleY", std::sqrt(b.b * b.b + b.d * b.d));
    Put(map, "appliedAngle", b.rotation);
    const int parent = data_->bones[i].parent;
    if (parent >= 0) PutText(map, "parent", data_->bones[parent].name.c_str());
    return true;
}

// Rotation and scale are taken first, then the position, from either the world keys or the local
// ones. Only local values are written; the bone's world transform stays as it was until it is next
// computed.
bool CSkeletonPlayer::SetBoneState(const CInstance* instance, const char* bone, int32_t mapIndex) {
    if (!skeleton_ || bone == nullptr) return false;
    DsLockScope lock;
    CDS_Map* map = DS_GetMap(mapIndex);
    const int i = data_->FindBone(bone);
    if (map == nullptr || i < 0) return false;
    Skel::Skeleton& s = *skeleton_;
    Skel::Bone& b = s.bones[i];
    const float R = instance != nullptr ? instance->i_imageangle : 0;
    Number(map, "angle", b.rotation);
    Number(map, "xscale", b.scaleX);
    Number(map, "yscale", b.scaleY);
    double drawnX, drawnY;
    DrawnPosition(s, b, R, drawnX, drawnY);
    // Starting from the present drawn place makes a missing world key mean "not moved" on that
    // axis.
    float tx = static_cast<float>(drawnX), ty = static_cast<float>(drawnY);
    Number(map, "worldX", tx);
    Number(map, "worldY", ty);
    // Back by +R about the root: the target in the skeleton's world.
    const double t = R * kDegRad, dx = tx - s.x, dy = ty - s.y;
    const double wx = std::cos(t) * dx - std::sin(t) * dy + s.x, wy = s.y + std::cos(t) * dy + std::sin(t) * dx;
    // Rotating there and back in mixed precision leaves small differences, which the tolerance
    // absorbs. A map filled by GetBoneState with only "x" changed from 10 to 20 therefore ends up
    // here and the local keys count; if "worldX" was moved by 5, the local keys are ignored.
    if (std::fabs(wx - b.worldX) <= 0.01 && std::fabs(wy - b.worldY) <= 0.01) {
        Number(map, "x", b.x);
        Number(map, "y", b.y);
        return true;
    }
    // Through the parent's world-to-local transform (the root's own for the root).
    const int parent = data_->bones[i].parent;
    if (parent < 0) {
        // The root's world place is its local one scaled by the skeleton.
        if (s.scaleX != 0) b.x = static_cast<float>((wx - s.x) / s.scaleX);
        // The sign flips because local y runs against world y: with scaleY = 2, a target 20 below
        // the root's y value gives b.y = 10. A zero scale cannot be divided out, so that
        // coordinate keeps its value.
        if (s.scaleY != 0) b.y = static_cast<float>((wy - s.y) / -s.scaleY);
        return true;
    }
    const Skel::Bone& p = s.bones[parent];
    const double det = static_cast<double>(p.a) * p.d - static_cast<double>(p.b) * p.c;
    // A parent flattened to a line or a point has no inverse. The position then stays, but
    // rotation and scale are already set, so the call still succeeds.
    if (det == 0) return true;
    const double lx = wx - p.worldX, ly = wy - p.worldY;
    // Inverse of the parent's 2x2 matrix. For a parent with a = 0, b = -1, c = 1, d = 0, det is 1
    // and the offset (0, 5) becomes local (5, 0).
    b.x = static_cast<float>((lx * p.d - ly * p.b) / det);
    b.y = static_cast<float>((ly * p.a - lx * p.c) / det);
    return true;
}
