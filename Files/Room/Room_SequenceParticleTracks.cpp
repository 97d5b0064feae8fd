// Particle tracks of the sequences the rooms play: the drawing makes a track's
// system from its active key's particle-system asset (a new one whenever the
// key changes) and draws it under the track's matrix; the update moves it
// with the track, bursts again when the head wrapped, and steps it. The
// sequence instance owns the systems until it is destroyed, past a room's
// end too.
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/TrackKeys.h"

namespace {

// The particle key of the track's keyframe at the head, null when none.
const CIndexTrackKey* SeqParticleActiveKey(CSequenceBaseTrack* track, const CSequence* sequence, float head) {
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    if (store == nullptr) return nullptr;
    const int32_t at = store->FindKeyIndex(head, sequence->length);
    if (at < 0 || store->keys[at] == nullptr) return nullptr;
    const KeyChannelMap* map = store->keys[at]->channels;
    if (map == nullptr) return nullptr;
    for (int32_t i = 0; i < map->capacity; ++i)
        if (map->entries[i].hash != 0 && map->entries[i].value)
            return static_cast<const CIndexTrackKey*>(map->entries[i].value);
    return nullptr;
}

int32_t SeqParticleSystemOf(const CSequenceInstance* instance, int32_t trackId) {
    const auto found = instance->particleSystems.find(trackId);
    return found != instance->particleSystems.end() ? found->second : -1;
}

void SeqParticleUpdate(const SequenceWalk& walk, CSequence* sequence, CSequenceBaseTrack* track, float head) {
    if (walk.instance == nullptr || SeqParticleActiveKey(track, sequence, head) == nullptr) return;
    const int32_t system = SeqParticleSystemOf(walk.instance, track->trackId);
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    ParticleSystem_SetMatrix(system, walk.world.m);
    if (walk.instance->wrapped) {
        for (int32_t i = 0; i < s->emitterCount; ++i) {
            CParticleEmitter* e = s->emitters[i];
            ParticleEmitter_ResetDelay(e);
            if (e->inUse && e->enabled && e->mode == EMITTER_MODE_BURST && e->delay <= 0)
                ParticleEmitter_Burst(system, i, e->particleType, e->number);
        }
    }
    ParticleSystem_Update(system);
}

void SeqParticleFree(CSequenceInstance* instance) {
    for (const auto& [trackId, system] : instance->particleSystems)
        if (system != -1) ParticleSystem_Destroy(system);
    instance->particleSystems.clear();
    instance->particleKeys.clear();
}

}  // namespace

void Room_InstallSequenceParticlePlayer() {
    g_SequencePlayerHooks.updateParticleTrack = SeqParticleUpdate;
    g_SequencePlayerHooks.freeParticleSystems = SeqParticleFree;
}

void Room_DrawSequenceParticleTrack(CSequenceInstance* instance, CSequenceBaseTrack* track, const CSequence* sequence,
                                    float head, uint32_t colour, float alpha) {
    if (instance == nullptr) return;
    const CIndexTrackKey* key = SeqParticleActiveKey(track, sequence, head);
    const int32_t id = track->trackId;
    const auto last = instance->particleKeys.find(id);
    if (last != instance->particleKeys.end() && last->second != key) {
        const int32_t old = SeqParticleSystemOf(instance, id);
        if (old != -1) ParticleSystem_Destroy(old);
        instance->particleSystems[id] = -1;
    }
    int32_t system = SeqParticleSystemOf(instance, id);
    if (system == -1 && key != nullptr && ParticleSystemAsset_Exists(key->index)) {
        // Kept past the room's end: the element owns it and destroys it, and
        // an element of a persistent room still holds its id when the game
        // comes back, which no other system may have taken meanwhile.
        system = ParticleSystemAsset_CreateInstance(key->index, -1, true, nullptr);
        if (system != -1) {
            ParticleSystem_SetAutoUpdate(system, false);
            ParticleSystem_SetAutoDraw(system, false);
        }
        instance->particleSystems[id] = system;
    }
    if (system != -1) ParticleSystem_Draw(system, static_cast<int32_t>(colour), alpha);
    instance->particleKeys[id] = key;
}
