// Sequence instances: their lifetime, marking and the "SequenceInstance"
// properties with their ranges and console messages.
#include "Files/Sequence/SequenceInstance.h"

#include "Files/Base/Console.h"
#include "Files/Code/NativeClass.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/SequenceAccess.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Files/Sequence/TrackEvalNode.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <vector>

namespace {

// Scripts read and write a sequence instance through a table of getter and setter functions, which
// the constructor binds to each new object together with one prototype slot they all share. A
// getter finds its index argument in args[0]; a setter finds the new value there and the index in
// args[1], and a refused index ends the call before anything is read or stored. Setters bring
// values into range before storing them where a range applies. The sequence is held by index
// rather than by pointer, so property access and garbage collector marking both look it up again
// each time.
ZZObjectBase* s_instancePrototype = nullptr;

CSequenceInstance* InstanceOf(CInstance* self) { return SeqSelf<CSequenceInstance>(self); }

void GetInstanceSequence(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const CSequenceInstance* instance = InstanceOf(self);
    // When the lookup finds no sequence, the script gets the stored index as a number instead of
    // an object.
    if (CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex)) Sequence_StoreObject(result, sequence);
    else RValue_InitReal(result, instance->sequenceIndex);
}

// Accepts a sequence object or a number. Each failed check returns before the instance is touched,
// so it keeps its earlier sequence.
void SetInstanceSequence(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    const RValue* value = args[0];
    CSequence* sequence;
    if (RValue_IsObject(value)) {
        if (value->obj == nullptr) {
            g_RunnerConsole->Output("sequence property - invalid sequence specified\n");
            return;
        }
        // The kind must be tested before the static_cast below, which checks nothing itself.
        if (value->obj->objectKind != OBJKIND_SEQUENCE) {
            g_RunnerConsole->Output("sequence property - specified object is not a sequence\n");
            return;
        }
        sequence = static_cast<CSequence*>(value->obj);
    } else {
        sequence = SequenceManager_GetSequence(RValue_ToInt32(value));
        if (sequence == nullptr) {
            g_RunnerConsole->Output("sequence property - specified sequence does not exist\n");
            return;
        }
    }
    CSequenceInstance* instance = InstanceOf(self);
    instance->sequenceIndex = sequence->index;
    // Mark reaches the sequence through the index just stored, so the collector is told of the new
    // reference although no pointer is kept.
    GC_WriteBarrier(instance, sequence);
    g_RunnerConsole->Output("setting sequence ID %d!!!\n", RValue_ToInt32(value));
}

template <float CSequenceInstance::*Field>
void GetInstanceFloat(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, InstanceOf(self)->*Field);
}

void SetHeadPosition(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    CSequenceInstance* instance = InstanceOf(self);
    float head = static_cast<float>(RValue_ToReal(args[0]));
    // Written as a negated test so that NaN becomes 0 along with negative values.
    if (!(head > 0)) head = 0;
    // With a length of 60, a request for 75 gives 60. When no sequence is found, only the lower
    // bound applies.
    if (const CSequence* sequence = SequenceManager_GetSequence(instance->sequenceIndex))
        if (head > sequence->length) head = sequence->length;
    // Both heads move together, so the jump does not itself form a span whose keyframes count as
    // passed.
    instance->headPosition = instance->previousHeadPosition = head;
}

void SetHeadDirection(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    const double direction = RValue_ToReal(args[0]);
    // Only the sign counts: 2.5 stores 1 and -0.2 stores -1. Zero and NaN match neither branch and
    // leave the direction unchanged.
    if (direction > 0) InstanceOf(self)->headDirection = 1;
    else if (direction < 0) InstanceOf(self)->headDirection = -1;
}

void SetSpeedScale(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    InstanceOf(self)->speedScale = static_cast<float>(RValue_ToReal(args[0]));
}

void SetInstanceVolume(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    if (SeqRefusedIndex(args[1])) return;
    const float volume = static_cast<float>(RValue_ToReal(args[0]));
    // Negative and NaN volumes become 0; there is no upper limit.
    InstanceOf(self)->volume = volume > 0 ? volume : 0;
}

template <bool CSequenceInstance::*Field>
void GetInstanceFlag(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    RValue_InitReal(result, InstanceOf(self)->*Field ? 1 : 0);
}

void GetActiveTracks(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    std::vector<ZZObjectBase*> nodes;
    for (TrackEvalNode* node = InstanceOf(self)->firstNode; node != nullptr; node = node->next) nodes.push_back(node);
    // The index argument goes to the list reader unchecked here, unlike in the other getters. An
    // instance without nodes passes a count of 0.
    Seq_ReadObjectList(result, args[0], nodes.data(), static_cast<int32_t>(nodes.size()));
}

// No layer element plays an instance until sequence elements play them.
void GetElementId(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    InstanceOf(self)->cachedElementId = -1;
    RValue_InitReal(result, -1);
}

template <const char* const* Name>
void GetBuiltinVariable(CInstance*, CInstance*, RValue* result, int, RValue** args) {
    if (SeqRefusedIndex(args[0])) return;
    const int32_t index = Variable_BuiltIn_Find(*Name);
    // A negative index short-circuits the read, so an unknown name and a failed read both give -1.
    if (index < 0 || !Variable_BuiltIn_Get(nullptr, index, NO_INDEX, result)) RValue_InitReal(result, -1);
}

// A string literal cannot be a template argument, so the getter takes the address of these named
// constants.
constexpr const char* kAsyncLoad = "async_load";
constexpr const char* kEventData = "event_data";

// Entries with a null setter supply no way to write the property.
constexpr NativeAccessor kInstanceAccessors[] = {
    {"sequence", GetInstanceSequence, SetInstanceSequence},
    {"headPosition", GetInstanceFloat<&CSequenceInstance::headPosition>, SetHeadPosition},
    {"headDirection", GetInstanceFloat<&CSequenceInstance::headDirection>, SetHeadDirection},
    {"speedScale", GetInstanceFloat<&CSequenceInstance::speedScale>, SetSpeedScale},
    {"volume", GetInstanceFloat<&CSequenceInstance::volume>, SetInstanceVolume},
    {"paused", GetInstanceFlag<&CSequenceInstance::paused>, nullptr},
    {"finished", GetInstanceFlag<&CSequenceInstance::finished>, nullptr},
    {"activeTracks", GetActiveTracks, nullptr},
    {"elementID", GetElementId, nullptr},
    {"async_load", GetBuiltinVariable<&kAsyncLoad>, nullptr},
    {"event_data", GetBuiltinVariable<&kEventData>, nullptr},
};

}  // namespace

CSequenceInstance::CSequenceInstance() : CSequenceBaseClass(OBJKIND_SEQUENCEINSTANCE) {
    NativeClass_Setup(this, &s_instancePrototype, "SequenceInstance", "SequenceInstancePrototype", kInstanceAccessors);
}

CSequenceInstance::~CSequenceInstance() = default;

void CSequenceInstance::ClearWeakRefs() {
    ZZObjectBase::ClearWeakRefs();
    // The audio states record the emitters, so they are cleared only after this call.
    SequenceInstance_FreeAudioEmitters(this);
    audioStates.clear();
}

bool CSequenceInstance::Mark(uint32_t* bits, int32_t bitCount) {
    // A false result from the base ends the visit before anything is queued.
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (CSequence* sequence = SequenceManager_GetSequence(sequenceIndex)) QueueMark(sequence, this, false);
    if (firstNode) QueueMark(firstNode, this, false);
    return true;
}
