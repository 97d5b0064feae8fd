// The sequence and animation-curve built-ins: creating, finding, testing
// and destroying sequences and curves, new tracks, keyframes and key data
// from a type code, evaluating a curve channel and listing the objects a
// sequence's instance tracks use.
#include <cstring>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequenceTrack.h"

namespace {

// A sequence argument: a name (where allowed), a sequence struct, or an index or handle.
CSequence* SequenceArg(RValue* args, int index, bool byName) {
    RValue* value = &args[index];
    // With byName false a string is not looked up here and would go on to the reference read
    // below, so such a caller has to deal with strings first, as F_SequenceExists does.
    if (byName && RValue_IsString(value)) return SequenceManager_FindSequence(Arg_GetString(args, index));
    // A struct is settled here and never goes on to the index path. Callers test the outcome for
    // null, which covers a struct of the wrong kind.
    if (RValue_IsObject(value)) return static_cast<CSequence*>(Sequence_ObjectOfKind(value, OBJKIND_SEQUENCE));
    // The last flag makes the read quiet, so a bad reference is reported once, by the calling
    // built-in and under its own name.
    const int32_t ref = Arg_GetRefBounded(args, index, REFKIND_SEQUENCE, SequenceManager_SlotCount(), nullptr, true, true);
    return SequenceManager_GetSequence(ref);
}

// Takes a curve struct, or an index or handle, but has no lookup by name as SequenceArg has. It
// reports nothing itself: the callers turn null into their own message or result.
CAnimCurve* CurveArg(RValue* args, int index) {
    RValue* value = &args[index];
    if (RValue_IsObject(value)) return static_cast<CAnimCurve*>(Sequence_ObjectOfKind(value, OBJKIND_ANIMCURVE));
    const int32_t ref = Arg_GetRefBounded(args, index, REFKIND_ANIMCURVE, AnimCurve_SlotCount(), nullptr, true, true);
    return AnimCurve_Get(ref);
}

// The type codes that can carry keyframes: 1 to 7 and 13 to 18. Code 7 passes and code 8 does not,
// so sequencekeyframe_new(8) reports an error and gives -1. Both keyframe built-ins ask this
// before they create anything.
bool HasKeyframes(int32_t code) { return (code >= 1 && code <= 7) || (code >= 13 && code <= 18); }

// With a null object the result is left exactly as it came in.
void StoreNew(RValue& result, ZZObjectBase* object) {
    if (object) Sequence_StoreObject(&result, object);
}

// The object indices of a sequence's instance tracks and of the sequences
// its sequence tracks play, each once, in the order the tracks are walked.
struct ObjectWalk {
    // Kept in the order of first discovery, which becomes the order of the array a script
    // receives.
    std::vector<int32_t> objects;
    // The sequences already entered, shared by the whole walk and not just the current branch. A
    // sequence played by two tracks is therefore walked once, and one that plays itself is not
    // entered again.
    std::vector<const CSequence*> seen;

    void AddObject(int32_t index) {
        for (int32_t known : objects)
            if (known == index) return;
        objects.push_back(index);
    }

    // Walks a track and its following siblings, taking a track's own keys before its sub-tracks. A
    // null first track is an empty list and does nothing.
    void Tracks(CSequenceBaseTrack* first, int32_t depth) {
        // Sub-track lists a script made can come back on themselves.
        if (depth > 64) return;
        for (CSequenceBaseTrack* track = first; track; track = track->nextSibling) {
            // Tracks of other types add nothing themselves, but their sub-tracks are still walked
            // on the next line, so an instance track nested below one of them is found.
            if (track->type == TRACK_INSTANCE || track->type == TRACK_SEQUENCE) Keys(track, depth);
            // A track that is its own first child would otherwise be walked again at each level
            // until the depth limit ended it.
            if (track->firstChild != track) Tracks(track->firstChild, depth + 1);
        }
    }

    // Collects from the keys of one track. An instance key adds its object, and a sequence key
    // leads into that sequence, whose tracks come back here through Sequence and Tracks.
    void Keys(CSequenceBaseTrack* track, int32_t depth) {
        const CKeyFrameStore* store = CSequenceBaseTrack_GetFinalKeyframeStore(track);
        if (!store) return;
        for (int32_t k = 0; k < store->count; ++k) {
            const KeyChannelMap* map = store->keys[k]->channels;
            // The channel map is read slot by slot, so the loop runs to its capacity and not to a
            // number of used entries. Unused slots, with hash 0 or no value, are skipped.
            for (int32_t i = 0; i < map->capacity; ++i) {
                if (map->entries[i].hash == 0 || !map->entries[i].value) continue;
                const CTrackKeyBase* key = map->entries[i].value;
                // The key's own kind is tested before the cast, since only these kinds are read as
                // CIndexTrackKey. The index means an object here and a sequence in the next test.
                if (key->keyKind == KEY_INSTANCE) AddObject(static_cast<const CIndexTrackKey*>(key)->index);
                // Going into a played sequence costs one level as going into a sub-track does, so
                // both kinds of nesting count against the same limit of 64.
                if (key->keyKind == KEY_SEQUENCE)
                    Sequence(SequenceManager_GetSequence(static_cast<const CIndexTrackKey*>(key)->index), depth + 1);
            }
        }
    }

    // Starts the walk at depth 0 for F_SequenceGetObjects and continues it for sequence keys. Null
    // is accepted because a key's index may not resolve to a sequence.
    void Sequence(const CSequence* sequence, int32_t depth) {
        if (!sequence) return;
        for (const CSequence* known : seen)
            if (known == sequence) return;
        // Noted before its tracks are walked. If this came afterwards, a sequence that plays
        // itself would be entered over and over until the depth limit stopped it.
        seen.push_back(sequence);
        Tracks(sequence->firstTrack, depth);
    }
};

}  // namespace

void F_AnimCurveGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Written first so that each early return leaves -1 as the result. The other built-ins below
    // use the same pattern.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "animcurve_get() - requires a curve ID")) return;
    CAnimCurve* curve = CurveArg(args, 0);
    if (!curve) {
        RuntimeError_Report("animcurve_get() - specified curve not valid");
        return;
    }
    Sequence_StoreObject(&result, curve);
}

// Finds a channel by name or by position. A struct of the wrong kind and a bad position are
// reported, while an unknown curve index and an unknown name give -1 without a message.
void F_AnimCurveGetChannel(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, "animcurve_get_channel() - wrong number of arguments")) return;
    CAnimCurve* curve;
    if (RValue_IsObject(&args[0])) {
        curve = static_cast<CAnimCurve*>(Sequence_ObjectOfKind(&args[0], OBJKIND_ANIMCURVE));
        if (!curve) {
            RuntimeError_Report(
                "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)");
            return;
        }
    } else {
        curve = AnimCurve_Get(Arg_GetInt32(args, 0));
        if (!curve) return;
    }
    // Names are compared exactly, case included, and the first match wins. Empty channel slots and
    // channels without a name are passed over.
    if (RValue_IsString(&args[1])) {
        const char* name = Arg_GetString(args, 1);
        for (int32_t i = 0; i < curve->channelCount; ++i) {
            CAnimCurveChannel* channel = curve->channels[i];
            if (channel && channel->name && name && std::strcmp(channel->name, name) == 0) {
                Sequence_StoreObject(&result, channel);
                return;
            }
        }
        return;
    }
    const int32_t position = RValue_ToInt32(&args[1]);
    // Positions count from 0: with three channels 0, 1 and 2 are accepted, and 3 or -1 is
    // reported.
    if (position < 0 || position >= curve->channelCount) {
        RuntimeError_Report("animcurve_get_channel() - specified channel index out of range");
        return;
    }
    // A position within the range can still hold no channel, which has its own message.
    if (!curve->channels[position]) {
        RuntimeError_Report("animcurve_get_channel() - specified channel is invalid");
        return;
    }
    Sequence_StoreObject(&result, curve->channels[position]);
}

void F_AnimCurveGetChannelIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, "animcurve_get_channel_index() - wrong number of arguments")) return;
    CAnimCurve* curve = CurveArg(args, 0);
    if (!curve) {
        RuntimeError_Report("animcurve_get() - specified curve not valid");
        return;
    }
    if (!RValue_IsString(&args[1])) {
        RuntimeError_Report("animcurve_get_channel() - second parameter must be channel name");
        return;
    }
    const char* name = Arg_GetString(args, 1);
    // Matches names as animcurve_get_channel does, so the index found can be passed there as a
    // position. For channels "x" and "y", asking for "y" gives 1. An unknown name leaves -1
    // without a message.
    for (int32_t i = 0; i < curve->channelCount; ++i) {
        const CAnimCurveChannel* channel = curve->channels[i];
        if (channel && channel->name && name && std::strcmp(channel->name, name) == 0) {
            RValue_InitReal(&result, i);
            return;
        }
    }
}

void F_AnimCurveChannelEvaluate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Failure leaves 0 here, not the -1 used by the neighbouring built-ins.
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, "animcurvechannel_evaluate() - wrong number of arguments")) return;
    // Only a channel struct will do: there is no path from an index or a name, so a script fetches
    // the channel with animcurve_get_channel first.
    auto* channel = static_cast<CAnimCurveChannel*>(Sequence_ObjectOfKind(&args[0], OBJKIND_ANIMCURVECHANNEL));
    if (!channel) {
        RuntimeError_Report("animcurvechannel_evaluate() - first parameter is not valid animation curve channel");
        return;
    }
    RValue_InitReal(&result, channel->Evaluate(Arg_GetFloat(args, 1)));
}

void F_AnimCurveCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, -1);
    CAnimCurve* curve = AnimCurve_Create();
    if (!curve) {
        RuntimeError_Report("animcurve_create() - could not create new curve");
        return;
    }
    Sequence_StoreObject(&result, curve);
}

void F_AnimCurveDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // This stays the result after a successful destroy too, so it does not tell success from
    // failure.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "animcurve_destroy() - requires a curve ID or object")) return;
    CAnimCurve* curve = CurveArg(args, 0);
    // A curve struct can be genuine and still not be held by the table. It is refused with the
    // same message as an argument that names no curve.
    if (!curve || !AnimCurve_InTable(curve)) {
        RuntimeError_Report("animcurve_destroy() - specified curve not valid");
        return;
    }
    if (curve->fromFile) {
        RuntimeError_Report("animcurve_destroy() - can't delete a curve created in the IDE");
        return;
    }
    AnimCurve_Destroy(curve);
}

void F_AnimCurveExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "animcurve_exists() - requires an animcurve ID or struct")) return;
    // A string answers 0 at once, without a lookup or a message. The -1 remains only when the
    // argument count is wrong.
    if (RValue_IsString(&args[0])) {
        RValue_InitReal(&result, 0);
        return;
    }
    // CurveArg's outcome goes straight on, so AnimCurve_InTable is also handed null when the
    // argument does not resolve.
    RValue_InitReal(&result, AnimCurve_InTable(CurveArg(args, 0)) ? 1 : 0);
}

void F_AnimCurveChannelNew(RValue& result, CInstance*, CInstance*, int, RValue*) {
    StoreNew(result, new CAnimCurveChannel());
}

void F_AnimCurvePointNew(RValue& result, CInstance*, CInstance*, int, RValue*) { StoreNew(result, new CCurvePoint()); }

void F_SequenceCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, -1);
    CSequence* sequence = SequenceManager_NewSequence();
    if (!sequence) {
        RuntimeError_Report("sequence_create() - could not create new sequence");
        return;
    }
    Sequence_StoreObject(&result, sequence);
}

// A sequence struct that the table does not hold (a sprite's own) is not
// destroyed: its owner still uses it.
void F_SequenceDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "sequence_destroy() - requires a sequence ID or object")) return;
    CSequence* sequence = SequenceArg(args, 0, true);
    if (!sequence || !SequenceManager_InTable(sequence)) {
        RuntimeError_Report("sequence_destroy() - specified sequence not valid");
        return;
    }
    // Checked after the table test and before the destroy, because a sequence loaded with the game
    // is held by the table as well and would otherwise get through.
    if (sequence->fromFile) {
        RuntimeError_Report("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    SequenceManager_DestroySequence(sequence);
}

void F_SequenceGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "sequence_get() - requires a sequence ID")) return;
    // Names are allowed here, so a script can turn a sequence's name, index or handle into its
    // struct.
    CSequence* sequence = SequenceArg(args, 0, true);
    if (!sequence) {
        RuntimeError_Report("sequence_get() - specified sequence not valid");
        return;
    }
    Sequence_StoreObject(&result, sequence);
}

void F_SequenceExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "sequence_exists() - requires a sequence ID or struct")) return;
    // A name is not looked up, and names no index either.
    if (RValue_IsString(&args[0])) {
        RValue_InitReal(&result, 0);
        return;
    }
    RValue_InitReal(&result, SequenceManager_InTable(SequenceArg(args, 0, false)) ? 1 : 0);
}

void F_SequenceTrackNew(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "sequencetrack_new() - requires a type parameter")) return;
    // HasKeyframes is not asked here: which codes make a track is left to SequenceTrack_New, and
    // null from it is the refusal.
    CSequenceBaseTrack* track = SequenceTrack_New(Arg_GetInt32(args, 0));
    if (!track) {
        RuntimeError_Report("Unsupported track type");
        return;
    }
    Sequence_StoreObject(&result, track);
}

void F_SequenceKeyframeNew(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "sequencekeyframe_new() - requires a type parameter")) return;
    const int32_t code = Arg_GetInt32(args, 0);
    // Tested before the allocation, since the Keyframe constructor is given the code with no
    // further check.
    if (!HasKeyframes(code)) {
        RuntimeError_Report("Unsupported keyframe type");
        return;
    }
    Sequence_StoreObject(&result, new Keyframe(code));
}

void F_SequenceKeyframeDataNew(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "sequencekeyframedata_new() - requires a type parameter")) return;
    const int32_t code = Arg_GetInt32(args, 0);
    // Null can come from a code outside the keyframe ranges or from TrackKey_New itself, and both
    // end in the same message.
    CTrackKeyBase* key = HasKeyframes(code) ? TrackKey_New(code) : nullptr;
    if (!key) {
        RuntimeError_Report("Unsupported keyframe type");
        return;
    }
    Sequence_StoreObject(&result, key);
}

void F_SequenceGetObjects(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "sequence_get_objects() - wrong number of arguments")) return;
    CSequence* sequence = SequenceArg(args, 0, true);
    // An unknown sequence leaves -1 without a message, whereas a known one that uses no objects
    // gives an empty array. Scripts can tell the two apart.
    if (!sequence) return;
    ObjectWalk walk;
    walk.Sequence(sequence, 0);
    RValueArray* list = Array_Create();
    if (!list) return;
    if (!walk.objects.empty()) Array_Resize(list, static_cast<int32_t>(walk.objects.size()));
    // Items become object references and not plain numbers, in the order the walk found them.
    for (int32_t i = 0; i < list->length; ++i)
        RValue_InitRef(list->ElementAt(i), REFKIND_OBJECT, walk.objects[static_cast<size_t>(i)]);
    RValue_InitArray(&result, list);
}

// The instance track keys of the object (or of every object for -3) drive
// the override instead: an object index below 10000 to create, an instance
// id from 10000 on to take over.
void F_SequenceInstanceOverrideObject(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 3, 3, "sequence_instance_override_object() - wrong number of arguments")) return;
    auto* instance = static_cast<CSequenceInstance*>(Sequence_ObjectOfKind(&args[0], OBJKIND_SEQUENCEINSTANCE));
    if (!instance) {
        RuntimeError_Report("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    // An instance whose sequence no longer resolves is passed over without a message.
    if (!SequenceManager_GetSequence(instance->sequenceIndex)) return;
    const int32_t object = Arg_GetRefBounded(args, 1, REFKIND_OBJECT, Object_Count(), nullptr, false, false);
    // The third argument goes on as a plain number; whether it names an existing object or
    // instance is not tested here.
    Room_OverrideSequenceObject(instance, object, Arg_GetInt32(args, 2));
}
