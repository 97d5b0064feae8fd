#pragma once
// Sequence elements of a room: starting and ending the sequence instance an
// element shows, and the per-frame update of every active one.
#include <cstdint>

class CRoom;
struct CLayer;
struct CLayerSequenceElement;

// The element's change flags its setters raise: x and y, the angle, the
// scales, the head position.
constexpr uint64_t kSequenceChangedPosition = 1ull << 14;
constexpr uint64_t kSequenceChangedAngle = 1ull << 8;
constexpr uint64_t kSequenceChangedScale = 1ull << 15;
constexpr uint64_t kSequenceChangedHead = 1ull << 48;

class CInstance;
class ZZObjectBase;

// Creates an instance of the object for an instance track, owned by the
// sequence instance, on the layer (at depth 0 when the id is -1); null when
// none could be made. Installed by the instance built-ins, which own
// instance creation.
extern CInstance* (*g_RoomSequenceCreateInstance)(int32_t objectIndex, int32_t layerId, ZZObjectBase* owner);
// Hands the sequences the instance- and particle-track players (idempotent;
// the rooms do it before they play or draw sequences).
void Room_InstallSequencePlayers();

class CSequenceInstance;
class CSequence;
class CSequenceBaseTrack;
// The particle-track part of the above.
void Room_InstallSequenceParticlePlayer();
// A particle track drawn: the system of its key at the head, made from the
// key's particle-system asset when there is none or the key changed since
// the last drawing (the old system goes), drawn in the colour and alpha.
void Room_DrawSequenceParticleTrack(CSequenceInstance* instance, CSequenceBaseTrack* track, const CSequence* sequence,
                                    float head, uint32_t colour, float alpha);
// The instance keys of the object (every object for -3) take the
// replacement: below 10000 an object, whose instance the first update makes
// in place of the key's own (after the first update the old instance just
// goes); from 10000 on an existing instance, which the track then drives
// and never destroys. Keys of other objects without an instance get theirs
// now, at depth 0.
void Room_OverrideSequenceObject(CSequenceInstance* instance, int32_t objectIndex, int32_t replacement);

// A new sequence instance for the element, playing its sequence from its
// head position at its speed, and the element's id on the room's list;
// false (the element stays inactive) when no instance could be made.
bool Room_StartSequenceElement(CRoom* room, CLayerSequenceElement* element);
// The element's instance goes and its id leaves the room's list.
void Room_EndSequenceElement(CRoom* room, CLayerSequenceElement* element);
// The elements of a room record's old-style sequence list (indices of
// sequences): a layer "Sequence" at depth 0 with one inactive element at
// (0, 0) per index naming an existing sequence; nothing for no indices.
void Room_AddOldStyleSequences(CRoom* room, const int32_t* indices, int32_t count);
struct SequenceElementView;
// What the sequence players read of the element.
SequenceElementView Room_SequenceElementView(const CLayerSequenceElement* element);
// Removes the element with the id from the room (its dynamic layer too once
// empty); a sequence element's instance first runs its destroy method, and
// its clean-up method as the element goes.
void Room_DestroySequenceElement(CRoom* room, int32_t id);
// One update of every active sequence element of the room, in list order.
void Room_UpdateSequences(CRoom* room);
// The broadcast messages the last update collected, in the order the heads
// met them: each string goes, with its ds map in `event_data`, to the room's
// playing sequence instances, then to the instances that handle the
// broadcast-message event and existed before the delivery began.
void Room_DispatchSequenceMessages(CRoom* room);
// The same for the messages of sprites' own sequences ("sprite event"),
// after the step events; the sprite message list is emptied after.
void Room_DispatchSpriteMessages(CRoom* room);
// The sequences' method for a room-wide event on every playing (neither
// paused nor finished) sequence instance of the room.
void Room_PerformSequenceEvent(CRoom* room, int32_t type, int32_t subtype);
