#pragma once
// Sequence tracks: a tree of script objects, each animating one thing or one
// parameter of its parent, with its keyframe store (for the types that have
// one), tags that link, hide or disable it, and curves embedded in its data.
// Every track has an id, consecutive from 0, under which the track registry
// finds it while it lives: links name tracks by id and resolve lazily.
#include <cstdint>

#include "Files/Sequence/ChannelPointCache.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/TrackParameterPlan.h"
#include "Platform/OpenHashMap.h"

class CAnimCurve;
class AudioBusStruct;
class AudioEffectStruct;

enum SequenceTrackType : int32_t {
    TRACK_GRAPHIC = 1,
    TRACK_AUDIO = 2,
    TRACK_REAL = 3,
    TRACK_COLOUR = 4,
    TRACK_BOOL = 5,
    TRACK_STRING = 6,
    TRACK_SEQUENCE = 7,
    TRACK_CLIPMASK = 8,
    TRACK_CLIPMASK_MASK = 9,
    TRACK_CLIPMASK_SUBJECT = 10,
    TRACK_GROUP = 11,
    TRACK_SPRITEFRAMES = 13,
    TRACK_INSTANCE = 14,
    TRACK_TEXT = 17,
    TRACK_PARTICLE = 18,
    TRACK_AUDIOEFFECT = 19,
};

enum TrackTagKind : int32_t { TAG_LINK = 0, TAG_INVISIBLE = 1, TAG_DISABLE = 2 };

class TrackTag {
public:
    explicit TrackTag(int32_t tagKind) : kind(tagKind) {}
    virtual ~TrackTag() = default;
    int32_t kind;
};

class CSequenceBaseTrack;

class TagLink : public TrackTag {
public:
    explicit TagLink(int32_t id) : TrackTag(TAG_LINK), linkedTrackId(id) {}
    ~TagLink() override { linkedTrack = nullptr; }
    int32_t linkedTrackId;
    CSequenceBaseTrack* linkedTrack = nullptr;  // resolved lazily, through the registry
};

using TrackTagMap = OpenHashMap<int32_t, TrackTag*>;

class CSequenceBaseTrack : public CSequenceBaseClass {
public:
    // Takes the next id and enters the registry; no script interface yet.
    explicit CSequenceBaseTrack(int32_t trackType);
    ~CSequenceBaseTrack() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void ClearWeakRefs() override;

    virtual void InitScriptInterface();
    virtual CKeyFrameStore** GetKeyframeStoreSlot() { return nullptr; }
    CKeyFrameStore* GetKeyframeStore() {
        CKeyFrameStore** slot = GetKeyframeStoreSlot();
        return slot ? *slot : nullptr;
    }

    bool HasTag(int32_t kind) const { return tags != nullptr && tags->Find(kind) >= 0; }
    bool IsVisible() const { return !HasTag(TAG_INVISIBLE); }
    bool IsEnabled() const { return !HasTag(TAG_DISABLE); }
    // Adds a tag of the kind (false) or removes it (true), as "visible" and "enabled" do.
    void SetFlagTag(int32_t kind, bool on);
    // Takes the tag; a tag of the same kind is replaced.
    void AddTag(TrackTag* tag);
    void EnsureTagMap();
    // Appends a curve to the embedded list (owned array, the curve the collector's).
    bool AddEmbeddedCurve(CAnimCurve* curve);
    void SetName(const char* text);

    int32_t trackId;
    int32_t type;
    char* name = nullptr;
    int32_t subType = 0;
    int32_t traits = 0;
    bool applyOnce = false;
    int32_t embeddedCurveCount = 0;
    int32_t embeddedCurveCapacity = 0;
    CAnimCurve** embeddedCurves = nullptr;
    CSequenceBaseTrack* parent = nullptr;
    CSequenceBaseTrack* firstChild = nullptr;
    CSequenceBaseTrack* lastChild = nullptr;
    TrackTagMap* tags = nullptr;
    CSequenceBaseTrack* nextSibling = nullptr;
    CSequenceBaseTrack* prevSibling = nullptr;
    // Its parameter children as lookups; made at the first evaluation.
    TrackParameterPlan* parameterPlan = nullptr;
};

// A track type whose keyframes have a store (graphic, bool, string,
// sequence, sprite frames, instance, text, particle).
class CSequenceKeyTrack : public CSequenceBaseTrack {
public:
    explicit CSequenceKeyTrack(int32_t trackType);
    CKeyFrameStore** GetKeyframeStoreSlot() override { return &keyframes; }
    CKeyFrameStore* keyframes = nullptr;
};

class CSequenceAudioTrack : public CSequenceKeyTrack {
public:
    CSequenceAudioTrack();
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    // Creates the bus on first use; false when none could be made.
    bool EnsureBus();
    // Puts the effect in the highest empty slot of the bus, 7 down to 0;
    // with all eight taken, reports and places nothing.
    void PushEffect(AudioEffectStruct* effect);
    // Lays the effects of the audio-effect children out on the bus from
    // slot 7 down, and clears the slots below the last one used.
    void AssignEffects();
    AudioBusStruct* bus = nullptr;
};

// Real, colour and audio-effect tracks: numbers sampled per channel.
class CSequenceParameterTrack : public CSequenceKeyTrack {
public:
    explicit CSequenceParameterTrack(int32_t trackType);
    void InitScriptInterface() override;
    int32_t interpolation = 0;  // 0 hold, 1 linear
    ChannelPointCache pointCache;
};

class CSequenceAudioEffectTrack : public CSequenceParameterTrack {
public:
    CSequenceAudioEffectTrack();
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    AudioEffectStruct* effect = nullptr;
};

class CSequenceClipMaskTrack : public CSequenceBaseTrack {
public:
    CSequenceClipMaskTrack();
    void InitScriptInterface() override;
    // The new track takes the place of the first child of the type, or
    // becomes the first child when there is none.
    void SetChildOfType(CSequenceBaseTrack* track, int32_t childType);
};

// A new track of the type; null for a number that names no track type.
CSequenceBaseTrack* SequenceTrack_New(int32_t type);
// The track registered under the id (null when none lives).
CSequenceBaseTrack* SequenceTrack_FindById(int32_t id);
// The id the next track takes.
int32_t SequenceTrack_NextId();

// The track the link tag names, resolved through the registry and cached; null when none.
CSequenceBaseTrack* CSequenceBaseTrack_GetLinkedTrack(CSequenceBaseTrack* track);
// The end of the link chain (a chain that comes back on itself ends where
// it would repeat).
CSequenceBaseTrack* CSequenceBaseTrack_GetLinkEnd(CSequenceBaseTrack* track);
// The store at the end of the track's link chain; inline, since most
// tracks carry no tags and so no link to follow.
inline CKeyFrameStore* CSequenceBaseTrack_GetFinalKeyframeStore(CSequenceBaseTrack* track) {
    return (track->tags == nullptr ? track : CSequenceBaseTrack_GetLinkEnd(track))->GetKeyframeStore();
}
int32_t CSequenceBaseTrack_GetNumKeyframes(CSequenceBaseTrack* track);
CSequenceBaseTrack* CSequenceBaseTrack_FindChildByParameter(CSequenceBaseTrack* track, int32_t parameter);
CAnimCurve* CSequenceBaseTrack_FindEmbeddedCurve(CSequenceBaseTrack* track, int32_t index);

// A list of tracks linked through their siblings: a track's sub-tracks, a
// sequence's tracks.
struct TrackList {
    CSequenceBaseTrack** first;
    CSequenceBaseTrack** last;
};
// Puts the child in front of the list, recorded for the owner; the child's
// parent becomes `parent` (null keeps it).
void TrackList_PushFront(TrackList list, ZZObjectBase* owner, CSequenceBaseTrack* child, CSequenceBaseTrack* parent);
bool TrackList_Contains(const CSequenceBaseTrack* first, const CSequenceBaseTrack* track);
// Unlinks every track of the list.
void TrackList_Clear(TrackList list);
inline TrackList TrackList_Of(CSequenceBaseTrack* track) { return TrackList{&track->firstChild, &track->lastChild}; }
inline void CSequenceBaseTrack_AddSubTrack(CSequenceBaseTrack* parent, CSequenceBaseTrack* child) {
    TrackList_PushFront(TrackList_Of(parent), parent, child, parent);
}

// The built-in parameter id of a track name (compared without regard to
// case; 0 for any other name).
int32_t SequenceTrack_SubTypeForName(const char* name);
