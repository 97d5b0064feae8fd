// Collecting the messages and moments a head passed, delivering moments,
// and calling a sequence's event methods on its instances.
#include "Files/Sequence/SequenceEvents.h"

#include <cmath>
#include <vector>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValue.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/TrackKeys.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// Where a collected keyframe sits: the lists are delivered after scripts
// may have replaced a store's keyframes, so an entry is used only while the
// store still holds the same keyframe at the same place.
struct CollectedKeyframe {
    const Keyframe* keyframe;
    int32_t sequenceIndex;
    int32_t keyIndex;
};

struct MessageEntry {
    CollectedKeyframe at;
    int32_t elementId;
};

struct MomentEntry {
    CollectedKeyframe at;
    const CSequenceInstance* instance;
    int32_t instanceId;
};

// A message of a sprite's own sequence: sprite sequences are in no
// sequence table, so the entry names the sprite whose sequence it is.
struct SpriteMessageEntry {
    int32_t spriteIndex;
    const CSequence* sequence;
    const Keyframe* keyframe;
    int32_t keyIndex;
    int32_t id;
};

std::vector<MessageEntry> s_messageEvents;
std::vector<MomentEntry> s_momentEvents;
std::vector<SpriteMessageEntry> s_spriteMessages;

const Keyframe* SeqEventsStillThere(const CollectedKeyframe& at, bool moments) {
    const CSequence* sequence = SequenceManager_GetSequence(at.sequenceIndex);
    if (sequence == nullptr) return nullptr;
    const CKeyFrameStore* store = moments ? sequence->moments : sequence->messageEvents;
    if (store == nullptr || at.keyIndex >= store->count || store->keys[at.keyIndex] != at.keyframe) return nullptr;
    return at.keyframe;
}

// Each keyframe index of the one or two ranges a crossing search gave, in
// the order the head met them (a range may run backwards); ranges outside
// the store are passed over.
template <typename Visit>
void SeqEventsForEachCrossed(const CKeyFrameStore* store, const int32_t first[2], const int32_t last[2], Visit visit) {
    const int32_t ranges = first[1] != -1 ? 2 : 1;
    for (int32_t r = first[0] == -1 ? 1 : 0; r < ranges; ++r) {
        if (first[r] < 0 || last[r] < 0 || first[r] >= store->count || last[r] >= store->count) continue;
        const int32_t by = last[r] >= first[r] ? 1 : -1;
        for (int32_t k = first[r];; k += by) {
            visit(k);
            if (k == last[r]) break;
        }
    }
}

// The keyframes of the store the head passed, in the order it met them.
template <typename Append>
void SeqEventsCollectCrossed(const CSequenceInstance* instance, const CSequence* sequence, const CKeyFrameStore* store,
                    double fps, Append append) {
    if (store == nullptr || store->GetNumKeyframes() == 0) return;
    if (!(fps > 0)) fps = 30;
    float step = sequence->playbackSpeed;
    if (sequence->playbackSpeedType == 0) step = static_cast<float>(static_cast<double>(step) / fps);
    if (instance->speedScale != 0) step *= instance->speedScale;
    float direction = instance->headDirection;
    if (step < 0) direction = -direction;
    step = std::fabs(step);
    int32_t first[2], last[2];
    if (!store->FindKeyframesCrossed(sequence->playbackMode, first, last, true, instance->wrapped, 1.0f / step,
                                     sequence->length, instance->previousHeadPosition, instance->headPosition,
                                     direction))
        return;
    SeqEventsForEachCrossed(store, first, last,
                            [&](int32_t k) { append(CollectedKeyframe{store->keys[k], sequence->index, k}); });
}

// Calls a member's method with the instance as self and other; nothing
// when the member holds no method. The bound self is cleared for good, so
// the call takes the instance; the method is held while it runs, since it
// may overwrite the member.
void SeqEventsCallUnbound(CSequenceInstance* instance, const RValue* member) {
    if (member == nullptr || !RValue_IsMethod(member)) return;
    RValue method;
    RValue_CopyIntoUnheld(&method, member);
    CScriptRef* ref = AsMethod(method.obj);
    RValue_Free(&ref->boundSelf);
    RValue_InitReal(&ref->boundSelf, 0);
    RValue ignored;
    RValue_InitUndefined(&ignored);
    Method_Call(instance, &ignored, &method, 0, nullptr);
    RValue_Free(&ignored);
    RValue_Free(&method);
}

}  // namespace

CTrackKeyBase* Keyframe_FirstKey(const Keyframe* keyframe) {
    if (keyframe == nullptr || keyframe->channels == nullptr) return nullptr;
    const KeyChannelMap* map = keyframe->channels;
    for (int32_t i = 0; i < map->capacity; ++i)
        if (map->entries[i].hash != 0 && map->entries[i].value) return map->entries[i].value;
    return nullptr;
}

void Sequence_ResetEventLists() {
    s_messageEvents.clear();
    s_momentEvents.clear();
}

void Sequence_CollectMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double fps) {
    if (instance == nullptr || sequence == nullptr) return;
    SeqEventsCollectCrossed(instance, sequence, sequence->messageEvents, fps,
                   [elementId](const CollectedKeyframe& at) { s_messageEvents.push_back({at, elementId}); });
}

void Sequence_CollectMomentEvents(CSequenceInstance* instance, CSequence* sequence, double fps) {
    if (instance == nullptr || sequence == nullptr) return;
    SeqEventsCollectCrossed(instance, sequence, sequence->moments, fps, [instance](const CollectedKeyframe& at) {
        s_momentEvents.push_back({at, instance, instance->id});
    });
}

void Sequence_CollectEvents(int32_t spriteIndex, const CSequence* spriteSequence, int32_t id, float direction,
                            float previous, float head) {
    const CKeyFrameStore* store = spriteSequence != nullptr ? spriteSequence->messageEvents : nullptr;
    if (store == nullptr || store->GetNumKeyframes() == 0) return;
    const float step = std::fabs(head - previous);
    int32_t first[2], last[2];
    if (!store->FindKeyframesCrossed(spriteSequence->playbackMode, first, last, true, false, step > 0 ? 1.0f / step : 0,
                                     spriteSequence->length, previous, head, direction))
        return;
    SeqEventsForEachCrossed(store, first, last, [&](int32_t k) {
        s_spriteMessages.push_back({spriteIndex, spriteSequence, store->keys[k], k, id});
    });
}

void Sequence_ResetEventList() { s_spriteMessages.clear(); }

int32_t Sequence_SpriteMessageCount() { return static_cast<int32_t>(s_spriteMessages.size()); }

CMessageEventKey* Sequence_SpriteMessageAt(int32_t i, int32_t* id) {
    if (i < 0 || i >= Sequence_SpriteMessageCount()) return nullptr;
    const SpriteMessageEntry& entry = s_spriteMessages[static_cast<size_t>(i)];
    *id = entry.id;
    const CSprite* sprite = Sprite_Get(entry.spriteIndex);
    if (sprite == nullptr || sprite->sequence != entry.sequence) return nullptr;
    const CKeyFrameStore* store = entry.sequence->messageEvents;
    if (store == nullptr || entry.keyIndex >= store->count || store->keys[entry.keyIndex] != entry.keyframe)
        return nullptr;
    CTrackKeyBase* key = Keyframe_FirstKey(entry.keyframe);
    return key != nullptr && key->keyKind == KEY_MESSAGE ? static_cast<CMessageEventKey*>(key) : nullptr;
}

int32_t Sequence_MessageEventCount() { return static_cast<int32_t>(s_messageEvents.size()); }

CMessageEventKey* Sequence_MessageEventAt(int32_t i, int32_t* elementId) {
    if (i < 0 || i >= Sequence_MessageEventCount()) return nullptr;
    const MessageEntry& entry = s_messageEvents[static_cast<size_t>(i)];
    *elementId = entry.elementId;
    CTrackKeyBase* key = Keyframe_FirstKey(SeqEventsStillThere(entry.at, false));
    return key != nullptr && key->keyKind == KEY_MESSAGE ? static_cast<CMessageEventKey*>(key) : nullptr;
}

void Sequence_DispatchMomentEvents() {
    // Read by index with the count taken again each time: a moment's method
    // may update sequences that collect more.
    for (size_t i = 0; i < s_momentEvents.size(); ++i) {
        const MomentEntry entry = s_momentEvents[i];
        CSequenceInstance* instance = SequenceManager_GetInstance(entry.instanceId);
        if (instance == nullptr || instance != entry.instance) continue;
        CTrackKeyBase* key = Keyframe_FirstKey(SeqEventsStillThere(entry.at, true));
        if (key == nullptr || key->keyKind != KEY_MOMENT) continue;
        SeqEventsCallUnbound(instance, key->FindMember("event"));
    }
}

const char* Sequence_EventMethodName(int32_t type, int32_t subtype, bool roomEvent) {
    switch (type) {
    case 0: return roomEvent ? nullptr : "event_create";
    case 1: return roomEvent ? nullptr : "event_destroy";
    case 12: return roomEvent ? nullptr : "event_clean_up";
    case 3:
        if (subtype == 0) return "event_step";
        if (subtype == 1) return "event_step_begin";
        if (subtype == 2) return "event_step_end";
        return nullptr;
    case 7:
        if (!roomEvent) return nullptr;
        if (subtype == 75) return "event_async_system";
        if (subtype == 76) return "event_broadcast_message";
        return nullptr;
    default: return nullptr;
    }
}

void Sequence_CallEventMethod(CSequenceInstance* instance, const char* name) {
    CSequence* sequence = instance != nullptr ? SequenceManager_GetSequence(instance->sequenceIndex) : nullptr;
    if (sequence == nullptr || name == nullptr) return;
    SeqEventsCallUnbound(instance, sequence->FindMember(name));
}

void Sequence_PerformInstanceEvent(CSequenceInstance* instance, int32_t type, int32_t subtype) {
    Sequence_CallEventMethod(instance, Sequence_EventMethodName(type, subtype, false));
}
