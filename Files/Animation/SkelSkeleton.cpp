// Skeleton data lookups, the posed skeleton's world transforms and the world
// vertices of its attachments.
#include <cmath>

#include "Files/Animation/SkelRuntime.h"

namespace Skel {

namespace {
// Bone, shear and region angles are held in degrees, while std::cos and std::sin take radians, so
// every angle here is multiplied by this first.
constexpr float kDegRad = 3.14159265358979323846f / 180.0f;
}

// Skins and attachments are both freed here, each from its own list. Skin entries merely point at
// attachments, so deleting a skin frees none of them. The atlas is left alone, because the regions
// belong to it.
SkeletonData::~SkeletonData() {
    for (Skin* s : skins) delete s;
    for (Attachment* a : attachments) delete a;
}

int SkeletonData::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

const Animation* SkeletonData::FindAnimation(const std::string& name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

Skin* SkeletonData::FindSkin(const std::string& name) const {
    for (Skin* s : skins)
        if (s->name == name) return s;
    return nullptr;
}

// Compares the attachment's own name, and both slot and name must match, so one name can serve
// several slots. The first matching entry wins.
Attachment* Skin::Find(int slot, const std::string& name) const {
    for (const SkinEntry& e : entries)
        if (e.slot == slot && e.attachment->name == name) return e.attachment;
    return nullptr;
}

void Attachment::UpdateRegion() {
    // Half sizes, so the rectangle is centred on x, y. Width 100 with scaleX 2 gives w = 100 and
    // corners from -100 to 100 before rotation.
    const float w = width * scaleX * 0.5f, h = height * scaleY * 0.5f;
    const float cosine = std::cos(rotation * kDegRad), sine = std::sin(rotation * kDegRad);
    const float lx[4] = {-w, -w, w, w}, ly[4] = {-h, h, h, -h};  // BL, UL, UR, BR
    for (int i = 0; i < 4; ++i) {
        offset[i * 2] = lx[i] * cosine - ly[i] * sine + x;
        offset[i * 2 + 1] = lx[i] * sine + ly[i] * cosine + y;
    }
    // Without a region the corners are still refreshed, but uvs keep their earlier values.
    if (region == nullptr) return;
    const float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    if (region->rotate) {
        // The same four texture corners as the plain case, moved on by one: BL takes what UL has
        // there, UL takes UR's, and so on round. This undoes the quarter turn of the packed image.
        const float turned[8] = {u, v, u2, v, u2, v2, u, v2};
        for (int i = 0; i < 8; ++i) uvs[i] = turned[i];
    } else {
        const float plain[8] = {u, v2, u, v, u2, v, u2, v2};
        for (int i = 0; i < 8; ++i) uvs[i] = plain[i];
    }
}

// The arrays are sized before the setup calls, which loop over them. World transforms are not
// computed yet, so UpdateWorldTransform must run before any world vertices are asked for.
Skeleton::Skeleton(const SkeletonData* d) : data(d) {
    bones.resize(d->bones.size());
    slots.resize(d->slots.size());
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Resets local values only. The world matrix and position stay as they were until the next
// UpdateWorldTransform.
void Skeleton::SetBonesToSetupPose() {
    for (size_t i = 0; i < bones.size(); ++i) {
        const BoneData& s = data->bones[i];
        Bone& b = bones[i];
        b.x = s.x, b.y = s.y, b.rotation = s.rotation, b.scaleX = s.scaleX, b.scaleY = s.scaleY;
        b.shearX = s.shearX, b.shearY = s.shearY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    drawOrder.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        const SlotData& s = data->slots[i];
        drawOrder[i] = static_cast<int>(i);
        slots[i].colour = s.colour;
        slots[i].dark = s.dark;
        // Clearing the pointer is enough to retire a deform: ComputeWorldVertices ignores the
        // leftover vertices when it does not match.
        slots[i].deformFor = nullptr;
        slots[i].attachment = s.attachment.empty() ? nullptr : GetAttachment(static_cast<int>(i), s.attachment);
    }
}

void Skeleton::UpdateWorldTransform() {
    // Screen y grows downwards: the skeleton's y scale is turned over here.
    const float sx = scaleX, sy = -scaleY;
    // A single forward pass works because parents come first: bones[parent] already holds this
    // pass's world values when a child reads them.
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone& b = bones[i];
        const int parent = data->bones[i].parent;
        const float rx = (b.rotation + b.shearX) * kDegRad, ry = (b.rotation + 90 + b.shearY) * kDegRad;
        const float la = std::cos(rx) * b.scaleX, lb = std::cos(ry) * b.scaleY;
        const float lc = std::sin(rx) * b.scaleX, ld = std::sin(ry) * b.scaleY;
        if (parent < 0) {
            // Only root bones take the skeleton's scale and position; children inherit both
            // through the parent matrix. With scaleY 1 and skeleton y 50, a root at y 10 lands at
            // worldY 40.
            b.a = la * sx, b.b = lb * sx, b.c = lc * sy, b.d = ld * sy;
            b.worldX = b.x * sx + x;
            b.worldY = b.y * sy + y;
            continue;
        }
        const Bone& p = bones[parent];
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
    }
}

Attachment* Skeleton::GetAttachment(int slot, const std::string& name) const {
    if (skin != nullptr)
        if (Attachment* a = skin->Find(slot, name)) return a;
    return data->defaultSkin != nullptr ? data->defaultSkin->Find(slot, name) : nullptr;
}

// The slots are changed before the skin member, since the swap reads the old skin's entries.
// Passing null only drops the skin, and slots go on showing what they had.
void Skeleton::SetSkin(Skin* newSkin) {
    if (newSkin == skin) return;
    if (newSkin != nullptr) {
        if (skin == nullptr) {
            // From no skin: the new skin's setup attachments are shown.
            for (size_t i = 0; i < slots.size(); ++i) {
                const std::string& setup = data->slots[i].attachment;
                if (setup.empty()) continue;
                if (Attachment* a = newSkin->Find(static_cast<int>(i), setup)) slots[i].attachment = a;
            }
        } else {
            // Between skins: what the old skin showed is swapped for the new
            // skin's attachment of that name.
            for (const SkinEntry& e : skin->entries) {
                // A slot that has since been given some other attachment is left untouched.
                if (slots[e.slot].attachment != e.attachment) continue;
                if (Attachment* a = newSkin->Find(e.slot, e.attachment->name)) slots[e.slot].attachment = a;
            }
        }
    }
    skin = newSkin;
}

void Skeleton::ComputeWorldVertices(int slot, const Attachment& at, std::vector<float>& out) const {
    const Bone& b = bones[data->slots[slot].bone];
    const Slot& shown = slots[slot];
    // Deform vertices count only for the very attachment they were made for, and only at equal
    // length. Otherwise the loop below could read past the end of the deform list.
    const bool deformed = at.kind != ATTACH_REGION && shown.deformFor == &at && shown.deform.size() == at.vertices.size();
    const float* local = at.kind == ATTACH_REGION ? at.offset : deformed ? shown.deform.data() : at.vertices.data();
    const size_t count = at.kind == ATTACH_REGION ? 8 : at.vertices.size();
    out.resize(count);
    // Testing i + 1 keeps the pair read inside the array.
    for (size_t i = 0; i + 1 < count; i += 2) {
        out[i] = local[i] * b.a + local[i + 1] * b.b + b.worldX;
        out[i + 1] = local[i] * b.c + local[i + 1] * b.d + b.worldY;
    }
}

}  // namespace Skel
