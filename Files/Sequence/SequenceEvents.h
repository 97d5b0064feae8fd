#pragma once
// The broadcast messages and moments a playing sequence's head passes, and
// the event methods a sequence may carry. An update of the room's sequence
// instances collects what each head passed into two lists; the room then
// delivers them in the order the heads met them. Entries name their
// keyframe by sequence, store and position as well as by pointer, so a
// script that replaces keyframes or destroys an instance while the lists
// are delivered leaves stale entries that are skipped, never read.
#include <cstdint>

class CSequence;
class CSequenceInstance;
class CMessageEventKey;
class CTrackKeyBase;
class Keyframe;

// The key of a keyframe's first channel; null for a keyframe without keys.
CTrackKeyBase* Keyframe_FirstKey(const Keyframe* keyframe);

// Empties both lists (their storage stays).
void Sequence_ResetEventLists();
// Appends the message keyframes the instance's head passed in its latest
// advance (from its previous head to its head), tagged with the element id.
void Sequence_CollectMessageEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double fps);
// The same for the moment keyframes, tagged with the instance.
void Sequence_CollectMomentEvents(CSequenceInstance* instance, CSequence* sequence, double fps);

// The messages of a sprite's own sequence (the sprite's index) that its
// time passed moving from `previous` to `head` in the direction, tagged with
// the id, onto the sprite message list; that list outlives the room
// update's lists until its delivery empties it.
void Sequence_CollectEvents(int32_t spriteIndex, const CSequence* spriteSequence, int32_t id, float direction,
                            float previous, float head);
void Sequence_ResetEventList();
int32_t Sequence_SpriteMessageCount();
// As Sequence_MessageEventAt, for the sprite message list.
CMessageEventKey* Sequence_SpriteMessageAt(int32_t i, int32_t* id);

int32_t Sequence_MessageEventCount();
// The message key of entry i and its element id; null for an entry whose
// keyframe is gone or holds no message key.
CMessageEventKey* Sequence_MessageEventAt(int32_t i, int32_t* elementId);
// Calls every collected moment's "event" method with its sequence instance
// as self; moments without a method, and entries whose instance or keyframe
// went meanwhile, are skipped.
void Sequence_DispatchMomentEvents();

// The event method names. The room-wide calls know the step events (3 with
// subtypes 0 to 2), async system (7, 75) and broadcast message (7, 76); the
// calls on one instance know create (0), destroy (1), clean-up (12) and the
// step events. Null for any other event.
const char* Sequence_EventMethodName(int32_t type, int32_t subtype, bool roomEvent);
// Calls the method on the instance as self and other, its bound self
// cleared first (so a method stored on a sequence runs on each instance).
void Sequence_CallEventMethod(CSequenceInstance* instance, const char* name);
// Calls the sequence's method for the event on the instance (self and
// other); nothing when the instance's sequence is gone or the member holds
// no method. The method's bound self is cleared first, so it runs on the
// instance.
void Sequence_PerformInstanceEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
