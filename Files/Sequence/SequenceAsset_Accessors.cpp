// The properties of "Sequence": name, play settings with their range
// messages, the two event stores and the track list.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/SharedString.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceTrackList_Access.h"

#include <cmath>

namespace {

ZZObjectBase* s_sequencePrototype = nullptr;

CSequence* SequenceOf(CInstance* self) { return SeqSelf<CSequence>(self); }

void GetSequenceName(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const char* name = SequenceOf(self)->name;
    // A sequence that was given no name reads as an empty string.
    RValue_InitString(result, name ? name : "");
}

void SetSequenceName(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    SequenceOf(self)->SetName(Arg_GetString(args[0], 0));
}

void GetLoopMode(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SequenceOf(self)->playbackMode);
}

// An out-of-range mode is reported on the console and dropped, and the previous mode stays. The
// check uses the converted integer, while the message prints the value as a real.
void SetLoopMode(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    const int32_t mode = RValue_ToInt32(args[0]);
    if (mode < 0 || mode > 2) {
        g_RunnerConsole->Output("Trying to set loopmode property of sequence to out-of-bounds value %f\n",
                                RValue_ToReal(args[0]));
        return;
    }
    SequenceOf(self)->playbackMode = mode;
}

void GetSpeedType(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SequenceOf(self)->playbackSpeedType);
}

// Works like SetLoopMode, but with 0 and 1 as the accepted values.
void SetSpeedType(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    const int32_t type = RValue_ToInt32(args[0]);
    if (type < 0 || type > 1) {
        g_RunnerConsole->Output("Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n",
                                RValue_ToReal(args[0]));
        return;
    }
    SequenceOf(self)->playbackSpeedType = type;
}

// Serves every float property of the sequence, including length and volume, whose setters are
// separate because they limit the value.
template <float CSequence::*Field>
void GetSequenceFloat(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, SequenceOf(self)->*Field);
}

template <float CSequence::*Field>
void SetSequenceFloat(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    SequenceOf(self)->*Field = static_cast<float>(RValue_ToReal(args[0]));
}

// A negative length is stored as 0 without a message: -5 becomes 0, while 120 is kept.
void SetLength(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    const float length = static_cast<float>(RValue_ToReal(args[0]));
    SequenceOf(self)->length = length < 0 ? 0 : length;
}

void SetVolume(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    const float volume = static_cast<float>(RValue_ToReal(args[0]));
    // Written as a test for above 0 so that NaN, which fails every comparison, also gives 0. There
    // is no upper limit: -0.5 becomes 0 and 1.5 stays 1.5.
    SequenceOf(self)->volume = volume > 0 ? volume : 0;
}

// An index is refused before the store is looked at, so the shared reader is reached only for the
// whole list. A missing store reads as -1 instead of an array.
template <CKeyFrameStore* CSequence::*Store>
void GetEventKeyframes(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const CKeyFrameStore* store = SequenceOf(self)->*Store;
    if (store == nullptr) RValue_InitReal(result, -1);
    else KeyframeStore_ReadKeyframes(result, args[0], store);
}

template <CKeyFrameStore* CSequence::*Store>
void SetEventKeyframes(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    // Checked ahead of the store, so an indexed write gets this message even when the store is
    // missing. KeyframeStore_ReplaceFromValue then does the checks on the array itself.
    if (SeqAccessIndex(args[1]) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the keyframes property");
        return;
    }
    CKeyFrameStore* store = SequenceOf(self)->*Store;
    if (store == nullptr) {
        ErrorHook_Report("Sequence data is corrupted");
        return;
    }
    KeyframeStore_ReplaceFromValue(store, args[0], args[1]);
}

void GetSequenceTracks(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    TrackList_Read(result, args[0], SequenceOf(self)->firstTrack);
}

// The old list is cleared only after TrackList_CheckedItems has accepted every entry, so a
// rejected array changes nothing. An empty array passes and leaves the sequence without tracks.
void SetSequenceTracks(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    RValue* items;
    int32_t length = 0;
    if (!TrackList_CheckedItems(args[0], args[1], &items, &length)) return;
    CSequence* sequence = SequenceOf(self);
    // Holds the addresses of the two end pointers, so the list helpers update the sequence's own
    // firstTrack and lastTrack.
    const TrackList list{&sequence->firstTrack, &sequence->lastTrack};
    TrackList_Clear(list);
    for (int32_t i = 0; i < length; ++i) {
        // The cast relies on the kind check already made on each entry. Tracks go in at the front,
        // so an array A, B, C is linked as C, B, A.
        auto* track = static_cast<CSequenceBaseTrack*>(items[i].obj);
        // A track named twice is listed once: twice would close the list on itself.
        if (!TrackList_Contains(sequence->firstTrack, track)) TrackList_PushFront(list, sequence, track, nullptr);
    }
}

// Each row gives the script name, the getter and the setter. Length, volume and the two mode
// properties have setters of their own, since the generic float setter stores whatever it is
// given.
constexpr NativeAccessor kSequenceAccessors[] = {
    {"name", GetSequenceName, SetSequenceName},
    {"loopmode", GetLoopMode, SetLoopMode},
    {"playbackSpeed", GetSequenceFloat<&CSequence::playbackSpeed>, SetSequenceFloat<&CSequence::playbackSpeed>},
    {"playbackSpeedType", GetSpeedType, SetSpeedType},
    {"length", GetSequenceFloat<&CSequence::length>, SetLength},
    {"xorigin", GetSequenceFloat<&CSequence::xOrigin>, SetSequenceFloat<&CSequence::xOrigin>},
    {"yorigin", GetSequenceFloat<&CSequence::yOrigin>, SetSequenceFloat<&CSequence::yOrigin>},
    {"volume", GetSequenceFloat<&CSequence::volume>, SetVolume},
    {"messageEventKeyframes", GetEventKeyframes<&CSequence::messageEvents>,
     SetEventKeyframes<&CSequence::messageEvents>},
    {"momentKeyframes", GetEventKeyframes<&CSequence::moments>, SetEventKeyframes<&CSequence::moments>},
    {"tracks", GetSequenceTracks, SetSequenceTracks},
};

}  // namespace

void Sequence_InitScriptInterface(CSequence* sequence) {
    NativeClass_Setup(sequence, &s_sequencePrototype, "Sequence", "SequencePrototype", kSequenceAccessors);
}

// Reads a sibling list by index or as a new array. The list stores no count, so it is walked once
// to get one, which serves the range check, the message and the array size.
void TrackList_Read(RValue* result, const RValue* indexValue, CSequenceBaseTrack* first) {
    int32_t count = 0;
    for (CSequenceBaseTrack* track = first; track; track = track->nextSibling) ++count;
    const int32_t index = SeqAccessIndex(indexValue);
    if (index != NO_INDEX) {
        if (index < 0 || index >= count) {
            ErrorHook_Report(kSeqIndexOutside, index, count);
            return;
        }
        CSequenceBaseTrack* track = first;
        // The range check guarantees that the walk stays on the list: with 3 tracks, index 2 takes
        // two steps and ends on the last one.
        for (int32_t i = 0; i < index; ++i) track = track->nextSibling;
        Sequence_StoreObject(result, track);
        return;
    }
    RValueArray* list = Array_Create();
    if (list == nullptr) return;
    if (count > 0) Array_Resize(list, count);
    int32_t i = 0;
    for (CSequenceBaseTrack* track = first; track && i < list->length; track = track->nextSibling)
        Sequence_StoreObject(list->ElementAt(i++), track);
    RValue_InitArray(result, list);
}

// Does all the checking for a track list replacement and changes no list, so a caller can clear
// its old tracks once this returns true. A value that is not an array gives false without a
// message, while the other refusals are reported. Entry numbers in the message count from 0.
bool TrackList_CheckedItems(const RValue* value, const RValue* indexValue, RValue** items, int32_t* length) {
    if (SeqAccessIndex(indexValue) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the tracks property");
        return false;
    }
    if (!Seq_ArrayItems(value, items, length)) return false;
    if (*length > 0 && *items == nullptr) {
        ErrorHook_Report("Invalid array passed to tracks property");
        return false;
    }
    for (int32_t i = 0; i < *length; ++i) {
        if (!Sequence_ObjectOfKind(&(*items)[i], OBJKIND_SEQUENCETRACK)) {
            ErrorHook_Report("Entry %d in array passed to tracks property is not a track", i);
            return false;
        }
    }
    return true;
}
