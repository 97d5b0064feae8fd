// Instance tracks: the object instances a sequence creates at its first
// update (one per instance key path), the one of the active keyframe shown
// and placed by the track's world matrix and values, the others hidden,
// and their release when the sequence instance goes.
#include <cmath>

#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceEvalPath.h"
#include "Files/Sequence/SequenceGraphicTrack.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequenceNestedKeys.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Sequence/SpriteSequencePlayhead.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

// Keeps object instances in step with the instance tracks of a playing sequence. The shared state
// is the owner's instanceStates, a map from evaluation path to instance id: the creation pass and
// the object override fill it, the per-frame update looks instances up in it, and the release
// clears its ids. The path is a stack pushed and popped during the track walk, so an entry is
// found again only if the same path is current. Room_InstallSequencePlayers hooks these functions
// into the players. While this creation pointer is null, no instance is created.
CInstance* (*g_RoomSequenceCreateInstance)(int32_t objectIndex, int32_t layerId, ZZObjectBase* owner) = nullptr;

namespace {

// Ids from here on name instances, below it objects.
constexpr int32_t kFirstInstanceId = 10000;

// The states keep ids, not pointers, so an instance destroyed elsewhere is looked up afresh and
// callers must expect null.
CInstance* SeqInstLive(int32_t id) { return id >= 0 ? InstanceIdMap_Find(id) : nullptr; }

void SeqInstSetOwner(CInstance* instance, CSequenceInstance* owner) {
    if (owner == nullptr && instance->SequenceInstance() == nullptr) return;
    if (InstanceRareState* rare = instance->RareState()) {
        rare->i_sequenceinstance = owner;
        // The collector has to hear of the new reference from instance to owner; clearing the
        // owner adds none.
        if (owner != nullptr) GC_WriteBarrier(instance, owner);
    }
}

// Gives -1 on failure, which callers treat as nothing created.
int32_t SeqInstCreate(CSequenceInstance* owner, int32_t objectIndex, int32_t layerId) {
    if (g_RoomSequenceCreateInstance == nullptr) return -1;
    CInstance* created = g_RoomSequenceCreateInstance(objectIndex, layerId, owner);
    if (created == nullptr) return -1;
    GC_WriteBarrier(owner, created);
    return created->i_id;
}

// What one creation pass carries down the tracks. A `replace` of -3 matches every key, another
// value only keys of that object; `replacement` is an object index below 10000 and an instance id
// from there on.
struct SeqInstCreation {
    CSequenceInstance* owner;
    int32_t replace;
    int32_t replacement;
    int32_t layerId;
};

// Declared ahead because it and SeqInstKeysOf call each other for nested sequences.
void SeqInstCreateBelow(const SeqInstCreation& c, CSequenceBaseTrack* first, int32_t depth);

void SeqInstKey(const SeqInstCreation& c, const CIndexTrackKey* key) {
    auto& states = c.owner->instanceStates;
    auto found = states.find(SequenceEvalPath());
    // The match is on the key's own object, not on an earlier replacement. If object 5 was
    // replaced by 12, a second override must again name 5.
    if (c.replace == -3 || c.replace == key->index) {
        if (found != states.end()) {
            // Only an instance the sequence created is destroyed; one handed in by id stays alive.
            if (found->second.createdBySequence)
                if (CInstance* old = SeqInstLive(found->second.instance)) Command_Destroy(old);
            states.erase(found);
        }
        InstanceTrackState state;
        state.key = key;
        // Replacing with object 12 only records it, and a later pass that does not match creates
        // the instance. Replacing with 100003 adopts that instance at once.
        if (c.replacement < kFirstInstanceId) {
            state.replacementObject = c.replacement;
            state.createdBySequence = true;
        } else {
            state.instance = c.replacement;
        }
        states[SequenceEvalPath()] = state;
    } else if (found != states.end()) {
        InstanceTrackState& state = found->second;
        // The test is on the stored id, not on a live instance: one destroyed during play is not
        // made again, while a failed creation leaves -1 and is retried on the next pass.
        if (state.replacementObject != -1 && state.instance < 0)
            state.instance = SeqInstCreate(c.owner, state.replacementObject, c.layerId);
    } else {
        const int32_t id = SeqInstCreate(c.owner, key->index, c.layerId);
        // A failure stores no state, so the next pass tries this key again.
        if (id >= 0) states[SequenceEvalPath()] = {key, -1, id, true};
    }
}

// Keys go to SeqInstKey, while a nested sequence leads back into SeqInstCreateBelow with the depth
// the walker supplies.
void SeqInstKeysOf(const SeqInstCreation& c, CSequenceBaseTrack* track, int32_t depth) {
    Sequence_WalkNestedKeys(
        track, depth, [&c](const CIndexTrackKey* key) { SeqInstKey(c, key); },
        [&c](CSequence* nested, int32_t below) { SeqInstCreateBelow(c, nested->firstTrack, below); });
}

void SeqInstCreateBelow(const SeqInstCreation& c, CSequenceBaseTrack* first, int32_t depth) {
    for (CSequenceBaseTrack* track = first; track != nullptr; track = track->nextSibling) {
        // Children are visited between push and pop, so their paths contain this track. Leaving
        // the loop body early would unbalance the path for everything after it.
        SequenceEvalPath_Push(track);
        if (track->type == TRACK_INSTANCE || track->type == TRACK_SEQUENCE) SeqInstKeysOf(c, track, depth);
        SeqInstCreateBelow(c, track->firstChild, depth);
        SequenceEvalPath_Pop();
    }
}

void SeqInstCreateTrackInstances(CSequenceInstance* owner, CSequenceBaseTrack* first, int32_t replace,
                                 int32_t replacement, int32_t layerId) {
    if (owner == nullptr) return;
    SeqInstCreateBelow({owner, replace, replacement, layerId}, first, 0);
}

// An image speed given by a track plays the sequence the instance's sprite
// carries at the speed's integral since the keyframe began, taken from the
// sequence's frames into the sprite sequence's: the image index is the
// frame its sprite-frames track shows at that time.
void SeqInstFrameFromOwnSequence(CInstance* instance, const CSequence* sequence, const TrackEvalValues& v) {
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    const CSequence* own = sprite != nullptr && sprite->hasSequence ? sprite->sequence : nullptr;
    // Written as a negated comparison so that NaN is turned away along with negative values.
    if (own == nullptr || !(v.speedFrames >= 0)) return;
    // For example, a sprite sequence at 0.5 per game frame and 60 frames a second has a rate of
    // 30. Under a sequence playing at 60 that becomes 0.5, so a speedFrames of 20 asks for time
    // 10.
    float rate = own->playbackSpeed;
    if (own->playbackSpeedType != 0) rate *= static_cast<float>(FrameTimer::GetFPS());
    // A sequence that stands still has no frames to convert from.
    if (sequence->playbackSpeed != 0) rate /= sequence->playbackSpeed;
    const float t = Sequence_SpriteSequenceTime(own, rate * v.speedFrames);
    if (Sequence_SpriteFramesStore(own) == nullptr) return;
    instance->SetImageIndex(static_cast<float>(Sequence_SpriteSequenceFrame(own, t)));
}

// The active instance takes the track's placement and looks.
void SeqInstDrive(CInstance* instance, const CSequence* sequence, const SequenceWalk& walk,
                  const TrackEvalValues& v) {
    const float* W = walk.world.m;
    // The factor turns radians into degrees and reverses the direction: a first row of (0, 1)
    // gives -90.
    float angle = static_cast<float>(std::atan2(W[1], W[0])) * -57.29578f;
    float xscale = std::sqrt(W[0] * W[0] + W[1] * W[1]);
    float yscale = std::sqrt(W[4] * W[4] + W[5] * W[5]);
    // A negative determinant means the matrix mirrors, which the square roots above cannot show.
    // With rotation 0, a matrix scaling by (2, -1) has angle 0, so y is flipped. One scaling by
    // (-2, 1) gives angle -180, so x becomes -2 and the angle -360, a full turn.
    if (W[0] * W[5] - W[1] * W[4] < 0) {
        if (std::fabs(angle - v.rotation) > 0.0001f) {
            xscale = -xscale;
            angle -= 180;
        } else {
            yscale = -yscale;
        }
    }
    static const SequenceElementView kNoElement;
    const SequenceElementView& e = walk.element != nullptr ? *walk.element : kNoElement;
    // Here and below, a value is written only if the track set it or the element overrides it;
    // otherwise the instance keeps its own.
    if ((v.setFlags & (1ull << 14)) || (e.changed & (1ull << 14)) || e.layerX != 0 || e.layerY != 0)
        instance->SetPosition(W[12], W[13]);
    if ((v.setFlags & (1ull << 8)) || (e.changed & (1ull << 8))) instance->SetImageAngle(angle);
    if ((v.setFlags & (1ull << 15)) || (e.changed & (1ull << 15))) {
        instance->SetImageXScale(xscale);
        instance->SetImageYScale(yscale);
    }
    const bool whiteElement = (e.blend & 0xFFFFFFu) == 0xFFFFFFu;
    if ((v.setFlags & (1ull << 10)) || !whiteElement || e.alpha != 1) {
        uint32_t blend = 0;
        for (int c = 0; c < 3; ++c) {
            const float element = whiteElement ? 1.0f : static_cast<float>((e.blend >> (8 * c)) & 0xFF) / 255.0f;
            // With a white element, a multiplier of 0.5 gives 127.5 and is stored as 127, while 2
            // gives 510 and is held at 255.
            const float value = element * v.colourMultiply[c] * 255.0f;
            // Clamped before the cast: a colour track may give any number.
            const float byte = value > 0 ? (value < 255 ? std::trunc(value) : 255) : 0;
            blend |= (static_cast<uint32_t>(byte) & 0xFF) << (8 * c);
        }
        instance->i_imageblend = blend;
        instance->i_imagealpha = v.colourMultiply[3] * e.alpha;
        // Blend and alpha are written straight to the fields, so the flag is refreshed once both
        // are in place.
        instance->UpdateUntransformedFlag();
    }
    if (v.setFlags & (1ull << 17)) {
        instance->i_imagespeed = v.imageSpeed;
        // An image index set by the track wins, so the frame is worked out from the speed only
        // when there is none.
        if (!(v.setFlags & (1ull << 18))) SeqInstFrameFromOwnSequence(instance, sequence, v);
    }
    if (v.setFlags & (1ull << 18)) instance->SetImageIndex(v.imageIndex);
}

void SeqInstUpdateTrack(const SequenceWalk& walk, CSequence* sequence, TrackEvalValues* values,
                        CSequenceBaseTrack* track, float head) {
    // Set before the early returns, so -4 remains whenever the active key has no live instance.
    values->instanceId = -4;
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    CSequenceInstance* owner = walk.instance;
    if (store == nullptr || owner == nullptr) return;
    const int32_t active = store->FindKeyIndex(head, sequence->length);
    Sequence_ForEachStoreKey(store, [&](int32_t k, const CTrackKeyBase*) {
        // The path is read inside the callback, for the key being visited, and must equal the one
        // SeqInstKey stored under. Without a match the instance is neither shown nor hidden.
        auto found = owner->instanceStates.find(SequenceEvalPath());
        if (found == owner->instanceStates.end()) return;
        CInstance* instance = SeqInstLive(found->second.instance);
        if (instance == nullptr) return;
        // Flags and owner are set again on each update, which also undoes an earlier
        // SeqInstSetInSequence with false.
        instance->m_Instflags |= INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_CONTROLLED;
        SeqInstSetOwner(instance, owner);
        if (k == active) {
            values->instanceId = instance->i_id;
            instance->m_Instflags |= INSTFLAG_VISIBLE;
            SeqInstDrive(instance, sequence, walk, *values);
        } else {
            instance->m_Instflags &= ~INSTFLAG_VISIBLE;
        }
    });
}

// Unlike the release, this leaves INSTFLAG_SEQUENCE_CONTROLLED and the stored ids alone, so it can
// be switched back.
void SeqInstSetInSequence(CSequenceInstance* owner, bool inSequence) {
    for (auto& [path, state] : owner->instanceStates) {
        CInstance* instance = SeqInstLive(state.instance);
        if (instance == nullptr) continue;
        if (inSequence) {
            instance->m_Instflags |= INSTFLAG_IN_SEQUENCE;
            SeqInstSetOwner(instance, owner);
        } else {
            instance->m_Instflags &= ~INSTFLAG_IN_SEQUENCE;
            SeqInstSetOwner(instance, nullptr);
        }
    }
}

void SeqInstRelease(CSequenceInstance* owner) {
    for (auto& [path, state] : owner->instanceStates) {
        CInstance* instance = SeqInstLive(state.instance);
        if (instance == nullptr) continue;
        instance->m_Instflags &= ~(INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_CONTROLLED);
        // The link to the owner is cut before the destroy command. Instances the sequence did not
        // create just lose their flags and live on.
        SeqInstSetOwner(instance, nullptr);
        if (state.createdBySequence) Command_Destroy(instance);
        // The entry stays in the map, but with its id gone a second release passes over it.
        state.instance = -1;
    }
}

}  // namespace

void Room_InstallSequencePlayers() {
    g_SequencePlayerHooks.createTrackInstances = SeqInstCreateTrackInstances;
    g_SequencePlayerHooks.updateInstanceTrack = SeqInstUpdateTrack;
    g_SequencePlayerHooks.setTrackInstancesInSequence = SeqInstSetInSequence;
    g_SequencePlayerHooks.releaseTrackInstances = SeqInstRelease;
    Room_InstallSequenceParticlePlayer();
}

void Room_OverrideSequenceObject(CSequenceInstance* instance, int32_t objectIndex, int32_t replacement) {
    CSequence* sequence = instance != nullptr ? SequenceManager_GetSequence(instance->sequenceIndex) : nullptr;
    if (sequence == nullptr) return;
    SequenceEvalPath_Push(sequence);
    // This is the ordinary creation pass, so keys of other objects that have no state yet get
    // their instances here too, with -1 as the layer.
    SeqInstCreateTrackInstances(instance, sequence->firstTrack, objectIndex, replacement, -1);
    SequenceEvalPath_Pop();
}
