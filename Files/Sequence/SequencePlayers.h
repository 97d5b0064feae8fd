#pragma once
// The players of the tracks that act on the world while a sequence plays:
// audio tracks play their active key's sound on an emitter that follows the
// track; instance tracks create object instances at the first update and
// drive the one of the active keyframe; particle tracks move and step their
// system. Instance and particle tracks need the rooms' instance creation and
// the particle engine, which live above this subsystem: the rooms install
// those routines (SequencePlayerHooks) before they play sequences.
#include <cstdint>

#include "Files/Graphics/Matrix44.h"

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class TrackEvalNode;
struct TrackEvalValues;

// What the players read of the sequence element that shows the instance.
struct SequenceElementView {
    int32_t id = -1;
    int32_t layerId = -1;
    float x = 0, y = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
    float layerX = 0, layerY = 0;
    uint32_t blend = 0xFFFFFFFFu;
    float alpha = 1;
    uint64_t changed = 0;
};

// One walk of an instance's track tree: the instance, its element (null
// when none), the heads and direction of the level being walked, and the
// walk's root matrix (the element's placement), which is the visited
// track's world matrix while the track's player runs. Most walks run no
// player, so an instance's update leaves the root matrix to be made at the
// first read (SequenceWalk_RootWorld): while `worldOf` is set, `world` is
// not made yet and is that sequence's placed by `element`.
struct SequenceWalk {
    CSequenceInstance* instance = nullptr;
    const SequenceElementView* element = nullptr;
    float previousHead = 0;
    float direction = 1;
    Matrix44 world{};
    const CSequence* worldOf = nullptr;
};

struct SequencePlayerHooks {
    // The instances of every instance key below the first track (see
    // Sequence_CreateTrackInstances).
    void (*createTrackInstances)(CSequenceInstance* instance, CSequenceBaseTrack* firstTrack, int32_t replace,
                                 int32_t replacement, int32_t layerId) = nullptr;
    void (*updateInstanceTrack)(const SequenceWalk& walk, CSequence* sequence, TrackEvalValues* values,
                                CSequenceBaseTrack* track, float head) = nullptr;
    // Sets or clears the in-sequence flag and owner of the driven instances.
    void (*setTrackInstancesInSequence)(CSequenceInstance* instance, bool inSequence) = nullptr;
    // Frees the driven instances, destroying those the sequence created.
    void (*releaseTrackInstances)(CSequenceInstance* instance) = nullptr;
    // Moves and steps the particle system the track's drawing made, with a
    // burst again when the instance wrapped.
    void (*updateParticleTrack)(const SequenceWalk& walk, CSequence* sequence, CSequenceBaseTrack* track,
                                float head) = nullptr;
    // Destroys the particle systems of the instance's particle tracks.
    void (*freeParticleSystems)(CSequenceInstance* instance) = nullptr;
};
extern SequencePlayerHooks g_SequencePlayerHooks;

// An emitter for every audio key below the first track that has none.
void Sequence_CreateAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* firstTrack);
// Starts, keeps, restarts or stops the sounds of the track's keys for the
// head, and moves their emitters with the track.
void Sequence_UpdateAudioTrack(CSequence* sequence, const SequenceWalk& walk, TrackEvalValues* values,
                               CSequenceBaseTrack* track, float head);
// Every sound stops (the instance finished); emitters stay.
void SequenceInstance_StopAudio(CSequenceInstance* instance);
// Every sound stops and every emitter goes (the instance is destroyed).
void SequenceInstance_FreeAudioEmitters(CSequenceInstance* instance);
