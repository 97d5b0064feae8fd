// The properties of tracks: the ten every track has, "interpolation" of the
// parameter tracks and "mask" and "subject" of the clip mask.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/SharedString.h"
#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceTrackList_Access.h"

namespace {

// Backs the script properties of tracks with getters and setters, and gives a track the property
// table that fits its type. A getter finds the property index in args[0]; a setter finds the new
// value in args[0] and the index in args[1]. Setters call Touch first, then check their input, and
// only then change the track. Changes to the name, sub-tracks, tag flags, interpolation or clip
// mask children also raise SequenceTrackShapeEdits, here or in the track methods they call.
CSequenceBaseTrack* TrackOf(CInstance* self) { return SeqSelf<CSequenceBaseTrack>(self); }

void GetTrackType(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    // A refused index leaves the result unwritten.
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, TrackOf(self)->type);
}

void GetTrackName(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const char* name = TrackOf(self)->name;
    // A track that was never named reads as an empty string, not as a null pointer.
    RValue_InitString(result, name ? name : "");
}

void SetTrackName(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    // Touch comes before the index test, so even a refused assignment touches the track.
    SeqSelf<CSequenceBaseTrack>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    CSequenceBaseTrack* track = TrackOf(self);
    track->SetName(Arg_GetString(args[0], 0));
    // The subType follows the name: "gain" gives 5, and a name that is not built in gives 0, after
    // which a lookup by parameter id no longer finds the track. This reads the track's own copy,
    // so it must come after SetName.
    track->subType = SequenceTrack_SubTypeForName(track->name);
    ++SequenceTrackShapeEdits;
}

void GetSubType(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    // Handed over as unsigned: a stored -1 would come out as 4294967295.
    RValue_InitReal(result, static_cast<uint32_t>(TrackOf(self)->subType));
}

void GetTraits(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitInt32(result, TrackOf(self)->traits);
}

void SetTraits(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CSequenceBaseTrack>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    TrackOf(self)->traits = RValue_ToInt32(args[0]);
}

void GetSubTracks(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    TrackList_Read(result, args[0], TrackOf(self)->firstChild);
}

void SetSubTracks(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CSequenceBaseTrack>(self)->Touch();
    RValue* items;
    int32_t length = 0;
    // The whole array is checked before the old list is cleared, so a rejected value leaves the
    // sub-tracks as they were.
    if (!TrackList_CheckedItems(args[0], args[1], &items, &length)) return;
    CSequenceBaseTrack* track = TrackOf(self);
    // Clearing first also resets the sibling links of children that stand in both the old list and
    // the new one, so they can be pushed again.
    TrackList_Clear(TrackList_Of(track));
    // From the last, so that the list holds them in array order.
    for (int32_t i = length - 1; i >= 0; --i) {
        // Going backwards, the last mention of a track decides its place: [A, B, A] puts A in,
        // then B before it, then skips the first A, which leaves B, A.
        auto* child = static_cast<CSequenceBaseTrack*>(items[i].obj);
        // A track cannot be its own sub-track, and one named twice is listed once.
        if (child == track || TrackList_Contains(track->firstChild, child)) continue;
        CSequenceBaseTrack_AddSubTrack(track, child);
    }
}

// The tag states the opposite of the property, so "visible" reads 1 while TAG_INVISIBLE is absent,
// and "enabled" does the same with TAG_DISABLE.
template <int32_t Kind>
void GetTagFlag(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, TrackOf(self)->HasTag(Kind) ? 0 : 1);
}

// True removes the tag and false adds it; SetFlagTag drops a value that would change nothing, so
// no edit is counted for it.
template <int32_t Kind>
void SetTagFlag(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CSequenceBaseTrack>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    TrackOf(self)->SetFlagTag(Kind, RValue_ToBool(args[0]));
}

void GetLinked(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    // A link tag whose id finds no live track reads as 0, the same as no tag.
    RValue_InitReal(result, CSequenceBaseTrack_GetLinkedTrack(TrackOf(self)) ? 1 : 0);
}

void GetLinkedTrack(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    // Gives the next track of the link chain, not its end, while "keyframes" reads from the end;
    // -1 stands for no linked track.
    if (CSequenceBaseTrack* linked = CSequenceBaseTrack_GetLinkedTrack(TrackOf(self)))
        Sequence_StoreObject(result, linked);
    else RValue_InitReal(result, -1);
}

void GetTrackKeyframes(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    // A linked track shows the keyframes of the track at the end of its chain. A type without a
    // store, such as a group, reads as -1.
    const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(TrackOf(self));
    if (store == nullptr) RValue_InitReal(result, -1);
    else KeyframeStore_ReadKeyframes(result, args[0], store);
}

void SetTrackKeyframes(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CSequenceBaseTrack>(self)->Touch();
    // Only the whole array can be replaced, so any index given ends the call before the store is
    // looked up.
    if (SeqAccessIndex(args[1]) != NO_INDEX) {
        ErrorHook_Report("Can't currently set an individual element of the keyframes property");
        return;
    }
    // The store is that of the link chain's end, so setting keyframes on a linked track replaces
    // them for the track it names and for the others linked to it.
    CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(TrackOf(self));
    if (store == nullptr) {
        ErrorHook_Report("Track data is corrupted");
        return;
    }
    KeyframeStore_ReplaceFromValue(store, args[0], args[1]);
}

void GetInterpolation(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    // The cast holds because only kParameterTrack lists this property, and that table goes to
    // real, colour and audio-effect tracks alone.
    RValue_InitReal(result, SeqSelf<CSequenceParameterTrack>(self)->interpolation);
}

void SetInterpolation(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CSequenceBaseTrack>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    const int32_t mode = RValue_ToInt32(args[0]);
    // Only 0 (hold) and 1 (linear) pass. A value of 2 is written to the console, and the old mode
    // stays without an edit being counted.
    if (mode < 0 || mode > 1) {
        g_RunnerConsole->Output("Trying to set interpolation property of track to out-of-bounds value %f\n",
                                RValue_ToReal(args[0]));
        return;
    }
    SeqSelf<CSequenceParameterTrack>(self)->interpolation = mode;
    ++SequenceTrackShapeEdits;
}

// Gives the first child of the type, the same one the matching setter replaces; -1 when there is
// none.
template <int32_t ChildType>
void GetChildOfType(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    for (CSequenceBaseTrack* child = TrackOf(self)->firstChild; child; child = child->nextSibling) {
        if (child->type != ChildType) continue;
        Sequence_StoreObject(result, child);
        return;
    }
    RValue_InitReal(result, -1);
}

template <int32_t ChildType>
void SetChildOfType(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    SeqSelf<CSequenceBaseTrack>(self)->Touch();
    if (SeqRefusedIndex(args[1])) return;
    auto* track = static_cast<CSequenceBaseTrack*>(Sequence_ObjectOfKind(args[0], OBJKIND_SEQUENCETRACK));
    // The type must match exactly, 9 for "mask" and 10 for "subject", because the child is found
    // again later by its type alone. On a mismatch the present child stays.
    if (track == nullptr || track->type != ChildType) {
        ErrorHook_Report(ChildType == TRACK_CLIPMASK_MASK ? "Attempting to set mask track to an invalid value"
                                                          : "Attempting to set subject track to an invalid value");
        return;
    }
    SeqSelf<CSequenceClipMaskTrack>(self)->SetChildOfType(track, ChildType);
}

// A macro, since one array initialiser cannot take in another array: the three tables below repeat
// the same ten rows through it. A row with nullptr in third place has no setter, as with "type"
// and "linked".
#define QX_TRACK_PROPERTIES                                                                          \
    {"type", GetTrackType, nullptr}, {"name", GetTrackName, SetTrackName}, {"subType", GetSubType, nullptr},        \
        {"traits", GetTraits, SetTraits}, {"tracks", GetSubTracks, SetSubTracks},                          \
        {"visible", GetTagFlag<TAG_INVISIBLE>, SetTagFlag<TAG_INVISIBLE>},                           \
        {"enabled", GetTagFlag<TAG_DISABLE>, SetTagFlag<TAG_DISABLE>}, {"linked", GetLinked, nullptr}, \
        {"linkedTrack", GetLinkedTrack, nullptr}, {"keyframes", GetTrackKeyframes, SetTrackKeyframes}

constexpr NativeAccessor kTrack[] = {QX_TRACK_PROPERTIES};
constexpr NativeAccessor kParameterTrack[] = {QX_TRACK_PROPERTIES,
                                              {"interpolation", GetInterpolation, SetInterpolation}};
// The setters here cast to CSequenceClipMaskTrack, so this table must go to clip mask tracks only.
constexpr NativeAccessor kClipMaskTrack[] = {QX_TRACK_PROPERTIES,
                                             {"mask", GetChildOfType<TRACK_CLIPMASK_MASK>,
                                              SetChildOfType<TRACK_CLIPMASK_MASK>},
                                             {"subject", GetChildOfType<TRACK_CLIPMASK_SUBJECT>,
                                              SetChildOfType<TRACK_CLIPMASK_SUBJECT>}};
#undef QX_TRACK_PROPERTIES

// One slot for each script class, passed by address to NativeClass_Setup, so that tracks of the
// same class share it.
ZZObjectBase* s_trackPrototype = nullptr;
ZZObjectBase* s_realPrototype = nullptr;
ZZObjectBase* s_colourPrototype = nullptr;
ZZObjectBase* s_audioEffectPrototype = nullptr;
ZZObjectBase* s_clipMaskPrototype = nullptr;

}  // namespace

// Chooses by the `type` number, so type and C++ class must agree, as SequenceTrack_New makes them.
// With the parameter table on a plain track, the interpolation accessors would reach past the end
// of the object.
void SequenceTrack_InitScriptInterface(CSequenceBaseTrack* track) {
    switch (track->type) {
    case TRACK_REAL:
        NativeClass_Setup(track, &s_realPrototype, "SequenceRealTrack", "SequenceRealTrackPrototype", kParameterTrack);
        break;
    case TRACK_COLOUR:
        NativeClass_Setup(track, &s_colourPrototype, "SequenceColourTrack", "SequenceColourPrototype", kParameterTrack);
        break;
    case TRACK_AUDIOEFFECT:
        NativeClass_Setup(track, &s_audioEffectPrototype, "SequenceAudioEffectTrack",
                          "SequenceAudioEffectTrackPrototype", kParameterTrack);
        break;
    case TRACK_CLIPMASK:
        NativeClass_Setup(track, &s_clipMaskPrototype, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype",
                          kClipMaskTrack);
        break;
    // Graphic, audio, text, group and the other types with no properties of their own share this
    // one class.
    default: NativeClass_Setup(track, &s_trackPrototype, "SequenceTrack", "SequenceTrackPrototype", kTrack); break;
    }
}
