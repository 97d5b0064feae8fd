// Tracks: construction by type, the registry, tags, links, the sub-track
// list, marking and freeing, the audio track's bus and the clip mask's child.
#include "Files/Sequence/SequenceTrack.h"

#include <strings.h>

#include "Files/Base/ErrorHook.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Sound/AudioEffectStruct.h"
#include "Files/Sound/Audio_BusWrappers.h"
#include "Platform/MemoryManager.h"

namespace {

// Builds, links, marks and frees the tracks of a sequence's tree. A track takes an id and a
// registry entry in its constructor and loses the entry in ClearWeakRefs; between the two a link
// tag can find it by id. Sub-tracks hang on a doubly linked sibling list, and edits of that list
// or of the tags raise SequenceTrackShapeEdits, the count that marks plans made from an earlier
// shape as out of date. Keyframe stores, curves, buses and sub-tracks are collected objects:
// storing one here is followed by a GC_WriteBarrier, and Mark queues it.
int32_t s_nextTrackId = 0;

// The map is a local static, so it is built at the first call and is there even for a track
// constructed during static initialisation.
OpenHashMap<int32_t, CSequenceBaseTrack*>& Registry() {
    static OpenHashMap<int32_t, CSequenceBaseTrack*> registry(64);
    return registry;
}

// Compares the pointer as well as the id, so an entry goes only when it is this track's own. A
// second call finds nothing and does nothing.
void RemoveFromRegistry(CSequenceBaseTrack* track) {
    OpenHashMap<int32_t, CSequenceBaseTrack*>& registry = Registry();
    const int32_t at = registry.Find(track->trackId);
    if (at >= 0 && registry.entries[at].value == track) registry.RemoveAt(at);
}

// Set as the tag map's onRemove hook, so that a removed tag is deleted with its entry: the map
// owns its tags.
void DeleteTag(int32_t*, TrackTag** tag) {
    delete *tag;
    *tag = nullptr;
}

constexpr int32_t kAudioBusSlots = 8;

}  // namespace

CSequenceBaseTrack::CSequenceBaseTrack(int32_t trackType)
    : CSequenceBaseClass(OBJKIND_SEQUENCETRACK), trackId(s_nextTrackId++), type(trackType) {
    Registry().Insert(trackId, this);
}

// Frees what the track owns outright: the plan, the curve array, the name and the tags. The curves
// themselves and the keyframe store are not deleted here. The registry is not touched either, so
// ClearWeakRefs must have run first, or SequenceTrack_FindById would hand out a dead track.
CSequenceBaseTrack::~CSequenceBaseTrack() {
    delete parameterPlan;
    MemoryManager::Free(embeddedCurves);
    MemoryManager::Free(name);
    if (tags) {
        // The entries lie scattered over the table, so the loop visits the whole capacity; a hash
        // of 0 marks an empty slot.
        for (int32_t i = 0; i < tags->capacity; ++i)
            if (tags->entries[i].hash != 0) delete tags->entries[i].value;
        delete tags;
    }
}

void CSequenceBaseTrack::InitScriptInterface() { SequenceTrack_InitScriptInterface(this); }

bool CSequenceBaseTrack::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    for (int32_t i = 0; i < embeddedCurveCount; ++i)
        if (embeddedCurves[i]) QueueMark(embeddedCurves[i], this, false);
    if (parent) QueueMark(parent, this, false);
    for (CSequenceBaseTrack* child = firstChild; child; child = child->nextSibling) QueueMark(child, this, false);
    // The siblings after this track are queued too, so marking the first track of a list is enough
    // to keep the rest of it.
    for (CSequenceBaseTrack* after = nextSibling; after; after = after->nextSibling) QueueMark(after, this, false);
    if (CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(this)) QueueMark(store, this, false);
    // A linked track is kept alive by the track that names it; the pointer cached in the link tag
    // relies on that.
    if (CSequenceBaseTrack* linked = CSequenceBaseTrack_GetLinkedTrack(this)) QueueMark(linked, this, false);
    return true;
}

void CSequenceBaseTrack::ClearWeakRefs() {
    for (int32_t i = 0; i < embeddedCurveCount; ++i) AnimCurve_Destroy(embeddedCurves[i]);
    // From here on the id no longer resolves, so a link not yet resolved cannot pick up a track
    // that is going away.
    RemoveFromRegistry(this);
    ZZObjectBase::ClearWeakRefs();
}

void CSequenceBaseTrack::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void CSequenceBaseTrack::EnsureTagMap() {
    if (tags) return;
    tags = new TrackTagMap(8);
    tags->onRemove = DeleteTag;
}

void CSequenceBaseTrack::AddTag(TrackTag* tag) {
    EnsureTagMap();
    ++SequenceTrackShapeEdits;
    // The old tag of the kind is removed first, so the hook deletes it. The tag passed in must be
    // a new one: one already in the map would be deleted just before being put back.
    tags->Remove(tag->kind);
    tags->Insert(tag->kind, tag);
}

void CSequenceBaseTrack::SetFlagTag(int32_t kind, bool on) {
    // The tag means the opposite of the property, so `on` asks for the tag to be absent. Without
    // the tag, `on` = true returns here (false differs from true) and `on` = false adds it; with
    // the tag, `on` = true goes on to remove it.
    if (HasTag(kind) != on) return;
    ++SequenceTrackShapeEdits;
    if (on) tags->Remove(kind);
    else AddTag(new TrackTag(kind));
}

bool CSequenceBaseTrack::AddEmbeddedCurve(CAnimCurve* curve) {
    if (embeddedCurveCount == embeddedCurveCapacity) {
        // The capacity doubles: 0 becomes 1, then 2, 4, 8. When the reallocation fails, the array,
        // count and capacity stay as they were and the curve is not added.
        const int32_t grown = embeddedCurveCapacity == 0 ? 1 : embeddedCurveCapacity * 2;
        auto* bigger = static_cast<CAnimCurve**>(MemoryManager::ReAlloc(
            embeddedCurves, sizeof(CAnimCurve*) * static_cast<uint64_t>(grown), __FILE__, __LINE__));
        if (!bigger) return false;
        embeddedCurves = bigger;
        embeddedCurveCapacity = grown;
    }
    embeddedCurves[embeddedCurveCount++] = curve;
    GC_WriteBarrier(this, curve);
    return true;
}

// The old name is freed before the new text is copied, so `text` must not point into the track's
// own name.
void CSequenceBaseTrack::SetName(const char* text) {
    MemoryManager::Free(name);
    name = MemoryManager_StrDup(text);
}

CSequenceKeyTrack::CSequenceKeyTrack(int32_t trackType) : CSequenceBaseTrack(trackType) {
    keyframes = new CKeyFrameStore(trackType);
    GC_WriteBarrier(this, keyframes);
}

CSequenceAudioTrack::CSequenceAudioTrack() : CSequenceKeyTrack(TRACK_AUDIO) {}

bool CSequenceAudioTrack::Mark(uint32_t* bits, int32_t bitCount) {
    if (!CSequenceBaseTrack::Mark(bits, bitCount)) return false;
    if (bus) QueueMark(bus, this, false);
    return true;
}

// A failed creation leaves `bus` null, so the next call tries again.
bool CSequenceAudioTrack::EnsureBus() {
    if (bus) return true;
    bus = Audio_BusCreate();
    if (!bus) return false;
    GC_WriteBarrier(this, bus);
    return true;
}

// Fills from the top: with slots 7 and 6 taken, the effect goes into 5. When no bus can be made,
// it returns without a report.
void CSequenceAudioTrack::PushEffect(AudioEffectStruct* effect) {
    if (!EnsureBus()) return;
    for (int32_t slot = kAudioBusSlots - 1; slot >= 0; --slot) {
        if (bus->GetEffect(slot) != nullptr) continue;
        bus->SetEffect(slot, effect);
        return;
    }
    ErrorHook_Report("Failed to push effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                     kAudioBusSlots);
}

// Lays the bus out afresh in child order. Three children with effects take slots 7, 6 and 5, and
// slots 4 to 0 are emptied. A child without an effect takes no slot, so no gap is left, and the
// bus is created only once an effect needs it.
void CSequenceAudioTrack::AssignEffects() {
    int32_t slot = kAudioBusSlots - 1;
    for (CSequenceBaseTrack* child = firstChild; child; child = child->nextSibling) {
        if (child->type != TRACK_AUDIOEFFECT) continue;
        AudioEffectStruct* effect = static_cast<CSequenceAudioEffectTrack*>(child)->effect;
        if (!effect || !EnsureBus()) continue;
        // Only a ninth effect gets here with slot at -1. The first eight stay placed, and the
        // clearing loop below has nothing left to do.
        if (slot < 0) {
            ErrorHook_Report(
                "Failed to assign effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n",
                kAudioBusSlots);
            break;
        }
        // Only a slot that differs is written, so a repeated call on unchanged children sets
        // nothing.
        if (bus->GetEffect(slot) != effect) bus->SetEffect(slot, effect);
        --slot;
    }
    if (!bus) return;
    for (; slot >= 0; --slot)
        if (bus->GetEffect(slot) != nullptr) bus->SetEffect(slot, nullptr);
}

CSequenceParameterTrack::CSequenceParameterTrack(int32_t trackType) : CSequenceKeyTrack(trackType) {}

void CSequenceParameterTrack::InitScriptInterface() { SequenceTrack_InitScriptInterface(this); }

CSequenceAudioEffectTrack::CSequenceAudioEffectTrack() : CSequenceParameterTrack(TRACK_AUDIOEFFECT) {}

bool CSequenceAudioEffectTrack::Mark(uint32_t* bits, int32_t bitCount) {
    if (!CSequenceBaseTrack::Mark(bits, bitCount)) return false;
    if (effect) QueueMark(effect, this, false);
    return true;
}

CSequenceClipMaskTrack::CSequenceClipMaskTrack() : CSequenceBaseTrack(TRACK_CLIPMASK) {}

void CSequenceClipMaskTrack::InitScriptInterface() { SequenceTrack_InitScriptInterface(this); }

void CSequenceClipMaskTrack::SetChildOfType(CSequenceBaseTrack* track, int32_t childType) {
    for (CSequenceBaseTrack* child = firstChild; child; child = child->nextSibling) {
        if (child->type != childType) continue;
        if (child == track) return;
        ++SequenceTrackShapeEdits;
        track->parent = this;
        track->prevSibling = child->prevSibling;
        track->nextSibling = child->nextSibling;
        // At either end of the list there is no neighbour to relink, so the first or last pointer
        // of this track takes the new child instead.
        if (track->prevSibling) track->prevSibling->nextSibling = track;
        else firstChild = track;
        if (track->nextSibling) track->nextSibling->prevSibling = track;
        else lastChild = track;
        // The replaced child is cut loose completely. With its old nextSibling left in place,
        // marking it would still queue the tracks of this list.
        child->prevSibling = child->nextSibling = nullptr;
        child->parent = nullptr;
        GC_WriteBarrier(this, track);
        return;
    }
    CSequenceBaseTrack_AddSubTrack(this, track);
}

// A number outside the cases, such as 12 or 15, returns before anything is constructed, so it uses
// up no id.
CSequenceBaseTrack* SequenceTrack_New(int32_t type) {
    CSequenceBaseTrack* track = nullptr;
    switch (type) {
    case TRACK_GRAPHIC:
    case TRACK_BOOL:
    case TRACK_STRING:
    case TRACK_SEQUENCE:
    case TRACK_SPRITEFRAMES:
    case TRACK_INSTANCE:
    case TRACK_TEXT:
    case TRACK_PARTICLE: track = new CSequenceKeyTrack(type); break;
    case TRACK_AUDIO: track = new CSequenceAudioTrack(); break;
    case TRACK_REAL:
    case TRACK_COLOUR: track = new CSequenceParameterTrack(type); break;
    case TRACK_AUDIOEFFECT: track = new CSequenceAudioEffectTrack(); break;
    case TRACK_CLIPMASK: track = new CSequenceClipMaskTrack(); break;
    case TRACK_CLIPMASK_MASK:
    case TRACK_CLIPMASK_SUBJECT:
    case TRACK_GROUP: track = new CSequenceBaseTrack(type); break;
    default: return nullptr;
    }
    // Called once the object is complete: a virtual call made in the base constructor would not
    // reach the override of the derived type.
    track->InitScriptInterface();
    return track;
}

CSequenceBaseTrack* SequenceTrack_FindById(int32_t id) {
    OpenHashMap<int32_t, CSequenceBaseTrack*>& registry = Registry();
    const int32_t at = registry.Find(id);
    return at >= 0 ? registry.entries[at].value : nullptr;
}

int32_t SequenceTrack_NextId() { return s_nextTrackId; }

// Follows a single link. An id that is not registered yet leaves the link unresolved, and the next
// call looks it up again, so a link may be made before the track it names exists. An entry under
// TAG_LINK must be a TagLink, or the cast is wrong.
CSequenceBaseTrack* CSequenceBaseTrack_GetLinkedTrack(CSequenceBaseTrack* track) {
    if (!track->tags) return nullptr;
    const int32_t at = track->tags->Find(TAG_LINK);
    if (at < 0 || !track->tags->entries[at].value) return nullptr;
    auto* link = static_cast<TagLink*>(track->tags->entries[at].value);
    if (!link->linkedTrack) link->linkedTrack = SequenceTrack_FindById(link->linkedTrackId);
    return link->linkedTrack;
}

// A chain is followed at most as many steps as there are tracks: past that
// it came back on itself.
CSequenceBaseTrack* CSequenceBaseTrack_GetLinkEnd(CSequenceBaseTrack* track) {
    if (track->tags == nullptr) return track;  // most tracks: no link to follow
    int32_t steps = Registry().count;
    // With just two tracks alive that link to each other, A to B and B to A, steps starts at 2:
    // the walk goes to B, then back to A, and stops there with steps at 0.
    for (CSequenceBaseTrack* next; (next = CSequenceBaseTrack_GetLinkedTrack(track)) != nullptr && steps-- > 0;)
        track = next;
    return track;
}

// Counts in the store at the end of the link chain; a track with no store, such as a group, gives
// 0.
int32_t CSequenceBaseTrack_GetNumKeyframes(CSequenceBaseTrack* track) {
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
    return store ? store->GetNumKeyframes() : 0;
}

// When two children share a subType, the first in list order wins. Parameter 0 matches a child
// still at the default subType.
CSequenceBaseTrack* CSequenceBaseTrack_FindChildByParameter(CSequenceBaseTrack* track, int32_t parameter) {
    for (CSequenceBaseTrack* child = track->firstChild; child; child = child->nextSibling)
        if (child->subType == parameter) return child;
    return nullptr;
}

// Matches the index the curve itself holds, not its place in the array; null entries are passed
// over.
CAnimCurve* CSequenceBaseTrack_FindEmbeddedCurve(CSequenceBaseTrack* track, int32_t index) {
    for (int32_t i = 0; i < track->embeddedCurveCount; ++i)
        if (track->embeddedCurves[i] && track->embeddedCurves[i]->index == index) return track->embeddedCurves[i];
    return nullptr;
}

// Pushing C, B and then A gives the list A, B, C, so a caller that wants array order adds from the
// last. In an empty list the child becomes the last track too. The child's earlier neighbours are
// not relinked, so it must stand in no other list.
void TrackList_PushFront(TrackList list, ZZObjectBase* owner, CSequenceBaseTrack* child, CSequenceBaseTrack* parent) {
    ++SequenceTrackShapeEdits;
    if (parent) child->parent = parent;
    child->nextSibling = *list.first;
    if (*list.first) (*list.first)->prevSibling = child;
    else *list.last = child;
    *list.first = child;
    child->prevSibling = nullptr;
    GC_WriteBarrier(owner, child);
}

bool TrackList_Contains(const CSequenceBaseTrack* first, const CSequenceBaseTrack* track) {
    for (const CSequenceBaseTrack* t = first; t; t = t->nextSibling)
        if (t == track) return true;
    return false;
}

void TrackList_Clear(TrackList list) {
    ++SequenceTrackShapeEdits;
    for (CSequenceBaseTrack* track = *list.first; track;) {
        // Read before the links are cleared, or the walk would end after the first track. Only the
        // sibling links go: the tracks are not freed, and their `parent` stays set.
        CSequenceBaseTrack* next = track->nextSibling;
        track->nextSibling = track->prevSibling = nullptr;
        track = next;
    }
    *list.first = *list.last = nullptr;
}

namespace {
struct SubTypeName {
    const char* name;
    int32_t subType;
};
// Several names may share an id: "rotation" and "image_angle" both give 8. Spellings with and
// without the underscore need a row each, since the comparison ignores case and nothing else.
constexpr SubTypeName kSubTypeNames[] = {
    {"position", 14}, {"scale", 15}, {"gain", 5}, {"pitch", 6}, {"falloff", 7}, {"rotation", 8},
    {"blend_add", 9}, {"blend_multiply", 10}, {"mask", 12}, {"subject", 13}, {"origin", 16},
    {"image_speed", 17}, {"image_index", 18}, {"image_angle", 8}, {"image_blend", 10},
    {"frameSize", 20}, {"frame_size", 20}, {"characterSpacing", 21}, {"character_spacing", 21},
    {"lineSpacing", 22}, {"line_spacing", 22}, {"paragraphSpacing", 23}, {"paragraph_spacing", 23},
    {"texteffect_thickness", 24}, {"texteffect_coreColour", 25}, {"texteffect_glowStart", 26},
    {"texteffect_glowEnd", 27}, {"texteffect_glowColour", 28}, {"texteffect_outlineDist", 29},
    {"texteffect_outlineColour", 30}, {"textEffect_shadowSoftness", 31}, {"textEffect_shadowOffset", 32},
    {"textEffect_shadowColour", 33}, {"audioEffect_bus", 34}, {"audioEffect_bitcrusher", 35},
    {"audioEffect_compressor", 36}, {"audioEffect_delay", 37}, {"audioEffect_gain", 38},
    {"audioEffect_hishelf", 39}, {"audioEffect_hpf2", 40}, {"audioEffect_loshelf", 41},
    {"audioEffect_lpf2", 42}, {"audioEffect_peakeq", 43}, {"audioEffect_reverb1", 44},
    {"audioEffect_tremolo", 45},
};
}  // namespace

int32_t SequenceTrack_SubTypeForName(const char* name) {
    if (name == nullptr) return 0;
    for (const SubTypeName& entry : kSubTypeNames)
        if (strcasecmp(entry.name, name) == 0) return entry.subType;
    return 0;
}
