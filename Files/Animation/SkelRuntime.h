#pragma once
// The skeleton runtime: skeleton data read from the skeleton JSON text and
// the atlas text, skeletons posed from it, and animation state with tracks
// and mixes. Everything here is plain data and maths; the model, player and
// drawing code above it turn the engine's frames into seconds and the posed
// attachments into triangles.
//
// Coordinates are y-down: the skeleton's y scale is negated when the world
// transforms are computed, so a positive rotation turns clockwise on screen.
#include <cstdint>
#include <string>
#include <vector>

namespace Skel {

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

// ---- Atlas ----
struct AtlasPage {
    std::string name;
    int width = 0, height = 0;
    bool pma = false;
    void* rendererObject = nullptr;  // the page texture record of the model
};
struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // packed size in the page
    float u = 0, v = 0, u2 = 0, v2 = 0;
    bool rotate = false;  // packed turned by 90 degrees
};
struct Atlas {
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    const AtlasRegion* FindRegion(const std::string& name) const;
};
// Reads an atlas text; false with an error text when a line cannot be read.
bool ParseAtlas(const char* text, size_t length, Atlas& atlas, std::string& error);

// ---- Setup data ----
enum BlendMode : int32_t { BLEND_NORMAL = 0, BLEND_ADDITIVE = 1, BLEND_MULTIPLY = 2, BLEND_SCREEN = 3 };
enum AttachmentKind : int32_t { ATTACH_REGION = 0, ATTACH_BOUNDING_BOX = 1, ATTACH_MESH = 2, ATTACH_CLIPPING = 6 };

struct BoneData {
    std::string name;
    int parent = -1;  // bones come parents first
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};
struct SlotData {
    std::string name;
    int bone = 0;
    Colour colour;
    Colour dark;
    bool hasDark = false;
    std::string attachment;  // setup attachment name, empty for none
    BlendMode blend = BLEND_NORMAL;
};
struct Attachment {
    std::string name;
    AttachmentKind kind = ATTACH_REGION;
    Colour colour;
    // Region: placement on the bone and size; the region's texture corners.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    const AtlasRegion* region = nullptr;
    float offset[8] = {};  // corners in bone space: BL, UL, UR, BR
    float uvs[8] = {};
    // Mesh, bounding box, clipping: vertices in bone space (x, y pairs);
    // mesh uvs (page space) and triangles.
    std::vector<float> vertices;
    std::vector<float> meshUVs;
    std::vector<uint16_t> triangles;
    int clipEndSlot = -1;
    // A custom attachment's own page texture record (its region is not in
    // the skeleton's atlas); null for attachments of the skeleton data.
    const void* ownPage = nullptr;
    // Recomputes offset and uvs after a change of placement or region.
    void UpdateRegion();
};
struct SkinEntry {
    int slot;
    Attachment* attachment;
};
struct Skin {
    std::string name;
    std::vector<SkinEntry> entries;
    Attachment* Find(int slot, const std::string& name) const;
};
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// ---- Timelines ----
enum TimelineKind : int32_t {
    TL_ROTATE,
    TL_TRANSLATE,
    TL_SCALE,
    TL_SHEAR,
    TL_ATTACHMENT,
    TL_COLOUR,
    TL_EVENT,
    TL_COLOUR2,     // light colour in the key values, dark colour in `darks`
    TL_DRAW_ORDER,  // one whole draw order per key in `orders` (empty: setup order)
    TL_DEFORM,      // one whole vertex list per key in `vertices`, for `attachment`
};
// One key: its time, up to four values, and the curve to the next key
// (0 linear, 1 stepped, 2 bezier with control points c).
struct Key {
    float time = 0;
    float value[4] = {};
    int curve = 0;
    float c[4] = {};
};
struct EventKey {
    float time;
    int event;  // index into the data's events
    int intValue;
    float floatValue;
    std::string stringValue;
};
struct Timeline {
    TimelineKind kind = TL_ROTATE;
    int target = 0;  // bone or slot index
    std::vector<Key> keys;
    std::vector<std::string> names;  // attachment names per key ("" = none)
    std::vector<EventKey> events;
    std::vector<Colour> darks;
    std::vector<std::vector<int>> orders;
    std::vector<std::vector<float>> vertices;
    const Attachment* attachment = nullptr;
};
struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
    bool hasEvents = false;  // a user event timeline is among them
};

struct SkeletonData {
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin*> skins;
    Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<Animation> animations;
    std::vector<Attachment*> attachments;  // owned
    const Atlas* atlas = nullptr;          // the atlas the regions are in, not owned
    ~SkeletonData();
    int FindBone(const std::string& name) const;
    int FindSlot(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
    Skin* FindSkin(const std::string& name) const;
};
// Reads skeleton JSON; null with an error text when it cannot be read. Keys
// of parts no caller reaches (constraints, path and point attachments) are
// skipped with one warning line in `warnings`.
SkeletonData* ReadSkeletonJson(const char* text, size_t length, const Atlas& atlas, std::string& error,
                               std::string& warnings);

// ---- Posed skeleton ----
struct Bone {
    float x, y, rotation, scaleX, scaleY, shearX, shearY;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};
struct Slot {
    Colour colour, dark;
    Attachment* attachment = nullptr;
    // Vertices a deform timeline gave `deformFor` (used while the slot shows
    // that attachment), in place of its own.
    std::vector<float> deform;
    const Attachment* deformFor = nullptr;
};
struct Skeleton {
    const SkeletonData* data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int> drawOrder;
    Skin* skin = nullptr;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

    explicit Skeleton(const SkeletonData* data);
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();
    // The skin's attachment, else the default skin's; null when neither has one.
    Attachment* GetAttachment(int slot, const std::string& name) const;
    // Sets the skin; a slot showing nothing takes the new skin's setup attachment.
    void SetSkin(Skin* skin);
    // World corners of an attachment on a slot's bone: 4 for a region, the
    // vertex count for the other kinds. Writes pairs into out.
    void ComputeWorldVertices(int slot, const Attachment& attachment, std::vector<float>& out) const;
};

// ---- Animation state ----
struct TrackEntry {
    const Animation* animation = nullptr;
    int track = 0;
    bool loop = false;
    float trackTime = 0, lastTime = -1, timeScale = 1;
    float mixTime = 0, mixDuration = 0;
    TrackEntry* mixingFrom = nullptr;  // owned
    ~TrackEntry();
    float AnimationTime() const;
};
// A user event fired while the state is updated: track, the event key.
struct FiredEvent {
    int track;
    const EventKey* key;
};
struct AnimationState {
    const SkeletonData* data;
    std::vector<TrackEntry*> tracks;
    std::vector<std::pair<std::pair<const Animation*, const Animation*>, float>> mixes;
    // Called for each user event with this context.
    void (*listener)(void* context, const FiredEvent& event) = nullptr;
    void* listenerContext = nullptr;

    explicit AnimationState(const SkeletonData* data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    void SetMix(const Animation* from, const Animation* to, float duration);
    float GetMix(const Animation* from, const Animation* to) const;
    TrackEntry* SetAnimation(int track, const Animation* animation, bool loop);
    TrackEntry* SetEmptyAnimation(int track, float mixDuration);
    void ClearTrack(int track);
    TrackEntry* Current(int track) const;
    // Advances every track by seconds (never negative) and fires the user
    // events passed over.
    void Update(float delta);
    // Poses the skeleton: bones from their setup pose, then each track.
    void Apply(Skeleton& skeleton);

private:
    // A new entry on a track; the one it replaces is mixed from for `mix`
    // seconds (below 0: the recorded mix of the pair), else let go.
    TrackEntry* Start(int track, const Animation* animation, bool loop, float mix);
};
// The empty animation mixes towards the setup pose.
const Animation* EmptyAnimation();
// Applies one animation at a time with a weight: 1 replaces the pose, less
// moves the current pose that far towards it.
void ApplyAnimation(const Animation& animation, Skeleton& skeleton, float time, float alpha);

}  // namespace Skel
