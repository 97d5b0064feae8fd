// Sequence element built-ins: a sequence placed on a layer and played by its
// sequence instance, made and destroyed by scripts, its placement, head,
// direction and speed set and read by element id in the room the layer
// built-ins act on.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Function/Function_Instance.h"
#include "Files/Function/Function_LayerElements.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayback.h"

namespace {

// Places sequences on layers and lets scripts steer their playback. State is split in two: the
// layer element holds position, angle, scale and the sequence index, while the sequence instance
// it refers to by id holds head, direction, speed and the paused and finished flags. Placement
// built-ins work on the element alone; playback built-ins go on from the element to its instance
// and do nothing, or give a fallback, when there is none. Changes to placement and head raise bits
// in the element's m_changed. Registration also installs the function that creates instances for
// instance tracks.
constexpr const char* kSequenceCountMessage = "%s() - wrong number of arguments";

// The id must name a sequence element in the target room. The id of a background, an instance or
// another kind gives null just as an unknown id does.
CLayerSequenceElement* SequenceElementArg(RValue* args) {
    return ElementOfKind<CLayerSequenceElement>(Layer_GetTargetRoom(), Arg_GetInt32(args, 0), LAYER_ELEMENT_SEQUENCE);
}

// Two lookups are chained: element id to element, then the element's m_instanceId to the instance.
// Null therefore means either that the element is missing or that it has no live instance, and
// callers treat the two alike.
CSequenceInstance* InstanceArg(RValue* args) {
    const CLayerSequenceElement* element = SequenceElementArg(args);
    return element != nullptr ? SequenceManager_GetInstance(element->m_instanceId) : nullptr;
}

// A name is matched exactly; a struct must be a sequence; anything else is
// a sequence handle.
CSequence* SequenceForCreate(RValue* args, int index) {
    const RValue* value = &args[index];
    // The string and struct cases come before the handle, since the last branch reads whatever is
    // left as a reference bounded by the manager's slot count.
    if (RValue_IsString(value)) return SequenceManager_FindSequence(Arg_GetString(args, index));
    if (RValue_IsObject(value))
        return static_cast<CSequence*>(Sequence_ObjectOfKind(value, OBJKIND_SEQUENCE));
    return SequenceManager_GetSequence(
        Arg_GetRefBounded(args, index, REFKIND_SEQUENCE, SequenceManager_SlotCount(), nullptr, false, false));
}

void F_LayerSequenceCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 4, 4, kSequenceCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    // The layer is looked up only when there is a room, so a missing room ends in the same error
    // as a missing layer.
    CLayer* layer = room != nullptr ? LayerArg(room, args, 0) : nullptr;
    if (layer == nullptr) {
        RuntimeError_Report("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // Everything is read before an element is taken, so a refusal leaves none behind.
    const CSequence* sequence = SequenceForCreate(args, 3);
    // The sequence is the fourth argument but is resolved before x and y, so a bad sequence is
    // reported before the coordinates are converted.
    if (sequence == nullptr) {
        RuntimeError_Report("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    CLayerSequenceElement* element = Layer_NewSequenceElement();
    element->m_x = x;
    element->m_y = y;
    // The element keeps the sequence's index and no pointer to it. No sequence instance is made in
    // this function.
    element->m_sequenceIndex = sequence->index;
    // The last argument is true only for the running room, so an element added to another room is
    // not started by this call. The script receives the value Layer_AddElement returns.
    RValue_InitReal(&result, Layer_AddElement(room, layer, element, room == Run_Room));
}

void F_LayerSequenceDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    // Unlike the other built-ins here, this one does not look the element up or test its kind
    // first; the id goes straight to the room's sequence code. The answer is -1 whether or not
    // anything was destroyed.
    Room_DestroySequenceElement(Layer_GetTargetRoom(), Arg_GetInt32(args, 0));
}

// An instance element gives its instance; any other element, or none, -4.
void F_LayerInstanceGetInstance(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -4);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    const auto* element =
        ElementOfKind<CLayerInstanceElement>(Layer_GetTargetRoom(), Arg_GetInt32(args, 0), LAYER_ELEMENT_INSTANCE);
    // The ref is made from the id the element records, not from its bound instance pointer, so an
    // element in a room that has not started yet can answer too.
    if (element != nullptr) RValue_InitRef(&result, REFKIND_INSTANCE, element->m_instanceId);
}

void F_LayerSequenceExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kSequenceCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    const CLayer* layer = room != nullptr ? LayerArg(room, args, 0) : nullptr;
    // An undefined id is answered with 0 before the integer conversion below sees it, so asking
    // about a variable that was never filled in is a plain no.
    if (layer == nullptr || RValue_Kind(&args[1]) == KIND_UNDEFINED) return;
    // The search covers the given layer's own list, so a sequence element that stands on another
    // layer of the room answers 0.
    RValue_InitReal(&result, LayerHoldsElementOfKind(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_SEQUENCE) ? 1 : 0);
}

// Placement setters log their own name when the element is missing.
template <float CLayerSequenceElement::*Field, uint64_t Flag, const char* const* Name>
void SeqSetPlacement(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // One body serves the five placement setters. Name is a pointer to a named constant because a
    // string literal cannot be a template argument; it is followed only to write the log line.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kSequenceCountMessage)) return;
    CLayerSequenceElement* element = SequenceElementArg(args);
    if (element == nullptr) {
        g_RunnerConsole->Output("%s() - invalid sequence element specified\n", *Name);
        return;
    }
    element->*Field = Arg_GetFloat(args, 1);
    // The bit is added to those already raised, so setting x and then the angle before the changes
    // are handled keeps both. It is raised even when the new value equals the old one.
    element->m_changed |= Flag;
}

// Placement is read from the element itself, so it is available even while the element has no
// sequence instance. The missing value answers for an id that names no sequence element.
template <float CLayerSequenceElement::*Field, int missing>
void SeqGetPlacement(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    const CLayerSequenceElement* element = SequenceElementArg(args);
    RValue_InitReal(&result, element != nullptr ? static_cast<double>(element->*Field) : missing);
}

void F_LayerSequenceHeadpos(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kSequenceCountMessage)) return;
    CLayerSequenceElement* element = SequenceElementArg(args);
    // The element is kept as well as its instance, which is why InstanceArg is not used: the
    // change bit below belongs to the element.
    CSequenceInstance* instance = element != nullptr ? SequenceManager_GetInstance(element->m_instanceId) : nullptr;
    if (instance == nullptr) return;
    float head = Arg_GetFloat(args, 1);
    // Written as a negated test so that NaN, which compares false with everything, also becomes 0.
    if (!(head > 0)) head = 0;
    // The head is held between 0 and the sequence's length, the length included: with a length of
    // 60, 75 becomes 60 and -5 becomes 0. If the sequence can no longer be found, only the lower
    // limit applies.
    if (const CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex))
        head = std::fmin(head, sequence->length);
    // Both positions must match before the call counts as no change. An instance whose head has
    // just arrived at the requested frame may still have a different previous position, which has
    // to be reset.
    if (head == instance->headPosition && head == instance->previousHeadPosition) return;
    // Current and previous head are set together, so the jump leaves no distance between them that
    // could pass for played frames.
    instance->headPosition = instance->previousHeadPosition = head;
    element->m_changed |= kSequenceChangedHead;
}

void F_LayerSequenceHeaddir(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kSequenceCountMessage)) return;
    CSequenceInstance* instance = InstanceArg(args);
    if (instance == nullptr) return;
    // Only the sign counts: 0.2 gives 1 and -30 gives -1, while 0 leaves the direction as it was.
    // The rate of play is set apart from this, through layer_sequence_speedscale.
    const double direction = Arg_GetReal(args, 1);
    if (direction > 0) instance->headDirection = 1;
    else if (direction < 0) instance->headDirection = -1;
}

void F_LayerSequencePause(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    SequenceInstance_Pause(InstanceArg(args));
}

// A finished instance starts again from the end it left: the last frame when
// it plays backwards, else the first.
void F_LayerSequencePlay(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    CSequenceInstance* instance = InstanceArg(args);
    if (instance == nullptr) return;
    // Play is called whether or not the instance has finished. One that was merely paused returns
    // just below and keeps its head where it stopped.
    SequenceInstance_Play(instance);
    if (!instance->finished) return;
    // For a sequence of length 60 a backward restart puts the head at 59 and a forward one at 0.
    // If the sequence is gone, the backward case leaves the head where it is.
    if (instance->headDirection < 0) {
        if (const CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex))
            instance->headPosition = instance->previousHeadPosition = sequence->length - 1;
    } else {
        instance->headPosition = instance->previousHeadPosition = 0;
    }
    // The flag is cleared even when the head could not be moved. Left set, it would make the next
    // call to play rewind the instance again.
    instance->finished = false;
}

void F_LayerSequenceSpeedscale(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kSequenceCountMessage)) return;
    // The value is stored as given, with no limit applied here, so zero and negative scales reach
    // the instance unchanged.
    if (CSequenceInstance* instance = InstanceArg(args)) instance->speedScale = Arg_GetFloat(args, 1);
}

// Reads a number from the sequence instance, so the missing value also answers for an element that
// exists but has no instance. The direction getter uses 1 for this, meaning forward, and the
// others -1. A wrong argument count leaves -1 in either case.
template <float CSequenceInstance::*Field, int missing>
void SeqInstanceFloat(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    const CSequenceInstance* instance = InstanceArg(args);
    RValue_InitReal(&result, instance != nullptr ? static_cast<double>(instance->*Field) : missing);
}

// Three answers are possible: 1 or 0 from the instance, and -1 when there is no instance to ask.
template <bool CSequenceInstance::*Field>
void SeqInstanceFlag(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    if (const CSequenceInstance* instance = InstanceArg(args)) RValue_InitReal(&result, instance->*Field ? 1 : 0);
}

// The length comes from the sequence that the instance plays, not from the element's own sequence
// index, so an element without an instance answers -1.
void F_LayerSequenceGetLength(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    const CSequenceInstance* instance = InstanceArg(args);
    if (instance == nullptr) return;
    if (const CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex))
        RValue_InitReal(&result, sequence->length);
}

void F_LayerSequenceGetSequence(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    const CSequenceInstance* instance = InstanceArg(args);
    if (instance == nullptr) return;
    // The script gets the sequence object itself and not its index; -1 stays when the instance or
    // its sequence cannot be found.
    if (CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex))
        Sequence_StoreObject(&result, sequence);
}

void F_LayerSequenceGetInstance(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    // The answer is the live instance object, the same one the head, speed and pause built-ins act
    // on.
    if (CSequenceInstance* instance = InstanceArg(args)) Sequence_StoreObject(&result, instance);
}

void F_SequenceInstanceExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, false);
    if (!Arg_CheckCount(argc, 1, 1, kSequenceCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    // The argument is compared as a sequence index, not as an element or instance id. True means
    // that some element in the target room was placed from that sequence, whether or not it has an
    // instance at the moment.
    const int32_t index = Arg_GetInt32(args, 0);
    for (const int32_t id : room->m_sequenceElements) {
        // The room keeps ids, so each is resolved again here, and one that no longer names a
        // sequence element is passed over.
        const auto* element = ElementOfKind<CLayerSequenceElement>(room, id, LAYER_ELEMENT_SEQUENCE);
        if (element != nullptr && element->m_sequenceIndex == index) {
            RValue_InitBool(&result, true);
            return;
        }
    }
}

// These names are objects with static storage so that their addresses can be template arguments of
// SeqSetPlacement. Each must match the table entry that uses it, or the log would name the wrong
// built-in.
constexpr const char* kSeqX = "layer_sequence_x";
constexpr const char* kSeqY = "layer_sequence_y";
constexpr const char* kSeqAngle = "layer_sequence_angle";
constexpr const char* kSeqXscale = "layer_sequence_xscale";
constexpr const char* kSeqYscale = "layer_sequence_yscale";

using SeqElem = CLayerSequenceElement;
using SeqInst = CSequenceInstance;

// x and y share the position bit, and the two scales share the scale bit, so whoever handles the
// changes cannot tell from the bits which of a pair was set.
constexpr BuiltinTableEntry SEQUENCE_ELEMENT_BUILTINS[] = {
    {"layer_sequence_create", F_LayerSequenceCreate, 4},
    {"layer_sequence_destroy", F_LayerSequenceDestroy, 1},
    {"layer_sequence_exists", F_LayerSequenceExists, 2},
    {"layer_sequence_x", SeqSetPlacement<&SeqElem::m_x, kSequenceChangedPosition, &kSeqX>, 2},
    {"layer_sequence_y", SeqSetPlacement<&SeqElem::m_y, kSequenceChangedPosition, &kSeqY>, 2},
    {"layer_sequence_angle", SeqSetPlacement<&SeqElem::m_angle, kSequenceChangedAngle, &kSeqAngle>, 2},
    {"layer_sequence_xscale", SeqSetPlacement<&SeqElem::m_xscale, kSequenceChangedScale, &kSeqXscale>, 2},
    {"layer_sequence_yscale", SeqSetPlacement<&SeqElem::m_yscale, kSequenceChangedScale, &kSeqYscale>, 2},
    {"layer_sequence_headpos", F_LayerSequenceHeadpos, 2},
    {"layer_sequence_headdir", F_LayerSequenceHeaddir, 2},
    {"layer_sequence_pause", F_LayerSequencePause, 1},
    {"layer_sequence_play", F_LayerSequencePlay, 1},
    {"layer_sequence_speedscale", F_LayerSequenceSpeedscale, 2},
    {"layer_sequence_get_x", SeqGetPlacement<&SeqElem::m_x, -1>, 1},
    {"layer_sequence_get_y", SeqGetPlacement<&SeqElem::m_y, -1>, 1},
    {"layer_sequence_get_angle", SeqGetPlacement<&SeqElem::m_angle, -1>, 1},
    {"layer_sequence_get_xscale", SeqGetPlacement<&SeqElem::m_xscale, -1>, 1},
    {"layer_sequence_get_yscale", SeqGetPlacement<&SeqElem::m_yscale, -1>, 1},
    {"layer_sequence_get_headpos", SeqInstanceFloat<&SeqInst::headPosition, -1>, 1},
    {"layer_sequence_get_headdir", SeqInstanceFloat<&SeqInst::headDirection, 1>, 1},
    {"layer_sequence_get_speedscale", SeqInstanceFloat<&SeqInst::speedScale, -1>, 1},
    {"layer_sequence_is_paused", SeqInstanceFlag<&SeqInst::paused>, 1},
    {"layer_sequence_is_finished", SeqInstanceFlag<&SeqInst::finished>, 1},
    {"layer_sequence_get_length", F_LayerSequenceGetLength, 1},
    {"layer_sequence_get_sequence", F_LayerSequenceGetSequence, 1},
    {"layer_sequence_get_instance", F_LayerSequenceGetInstance, 1},
    {"sequence_instance_exists", F_SequenceInstanceExists, 1},
    {"layer_instance_get_instance", F_LayerInstanceGetInstance, 1},
};

}  // namespace

namespace {

// Instance tracks create their instances the way the creation built-ins do.
CInstance* LayerSequenceCreateTrackInstance(int32_t objectIndex, int32_t layerId, ZZObjectBase* owner) {
    // A layer id of -1 means that no layer was given, so the instance is created by depth, at
    // depth 0. Any other id goes to the layer version. The owner is passed on in both cases.
    if (layerId == -1) return Command_CreateInstanceDepth(objectIndex, 0, owner, nullptr, 0, 0);
    return Command_CreateInstanceLayer(objectIndex, layerId, owner, nullptr, 0, 0);
}

}  // namespace

void LayerSequence_RegisterBuiltins() {
    Builtin_RegisterTable(SEQUENCE_ELEMENT_BUILTINS);
    // The room's sequence code creates track instances through this pointer. It is set together
    // with the built-ins, so this registration has to run before a sequence with an instance track
    // is played.
    g_RoomSequenceCreateInstance = LayerSequenceCreateTrackInstance;
}
