// The "AudioBus" struct: bypass and gain through the engine, the effect
// slots with their rules, the main bus struct and the handle map.
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sound/AudioEffectStruct.h"
#include "Files/Sound/Audio_BusWrappers.h"
#include "Files/Sound/Audio_EngineReleases.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"
#include "Platform/MainThread.h"
#include "ZZAL/src/AudioEffectParams.h"
#include "ZZAL/src/Audio_Buses.h"
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

// Connects script access on a bus struct to the engine's mixer bus. Bypass and gain are read from
// the engine, while writes go through SetParam, which limits the value, keeps it and passes it on.
// Filling an effect slot first empties it, then has the effect struct make a new engine effect for
// that slot. The main bus struct is kept as a collector root and the others are found through a
// locked map. A struct may be destroyed off the main thread, in which case the engine's bus is
// freed later.
ZZObjectBase* s_busPrototype = nullptr;
// Atomic: the collector's thread reads both when it frees a bus struct (the
// main one too, once its roots are forgotten).
std::atomic<AudioBusStruct*> s_mainBus{nullptr};
// Compared with a struct's engineStart, so that a handle from an earlier start is not used to free
// a bus of the present one.
std::atomic<int32_t> s_engineStart{0};
// Guards s_busMap alone; s_mainBus is atomic and is read without it.
std::mutex s_mapLock;
std::unordered_map<int32_t, AudioBusStruct*> s_busMap;

constexpr const char* kBusBadIndex = "Invalid index %d for array of size %d.";

AudioBusStruct* BusStructOf(CInstance* self) { return static_cast<AudioBusStruct*>(ObjectOf(self)); }

int32_t BusAccessIndex(const RValue* index) {
    return RValue_Kind(index) == KIND_INT64 ? static_cast<int32_t>(index->v64) : RValue_ToInt32(index);
}

double BusNumberOf(const RValue* value) { return RValue_Kind(value) == KIND_NUMBER ? value->real : RValue_ToReal(value); }

void GetBusBypass(CInstance* self, CInstance*, RValue* result, int, RValue**) {
    RValue_InitBool(result, Audio_BusGetParam(BusStructOf(self), kBusParamBypass) != 0.0);
}

void SetBusBypass(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    BusStructOf(self)->SetParam(kBusParamBypass, RValue_ToBool(args[0]) ? 1.0 : 0.0);
}

void GetBusGain(CInstance* self, CInstance*, RValue* result, int, RValue**) {
    RValue_InitReal(result, Audio_BusGetParam(BusStructOf(self), kBusParamGain));
}

void SetBusGain(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    BusStructOf(self)->SetParam(kBusParamGain, BusNumberOf(args[0]));
}

void StoreSlotEffect(RValue* out, AudioEffectStruct* effect) {
    // An empty slot reads as undefined, the same value that SetBusEffects takes to clear one.
    if (!effect) {
        RValue_InitUndefined(out);
        return;
    }
    out->obj = effect;
    out->flags = 0;
    out->kind = KIND_OBJECT;
}

void GetBusEffects(CInstance* self, CInstance*, RValue* result, int, RValue** args) {
    const AudioBusStruct* bus = BusStructOf(self);
    const int32_t index = BusAccessIndex(args[0]);
    // NO_INDEX means the script named the whole property rather than an element. Index 8 is
    // reported as an error; other negative indices pass on to GetEffect, which gives null and so
    // undefined.
    if (index != NO_INDEX) {
        if (index >= kAudioBusEffectSlots) {
            ErrorHook_Report(kBusBadIndex, index, kAudioBusEffectSlots);
            return;
        }
        StoreSlotEffect(result, bus->GetEffect(index));
        return;
    }
    // A copy: changing it leaves the bus as it is.
    RValueArray* copy = Array_Create();
    if (!copy) return;
    Array_Resize(copy, kAudioBusEffectSlots);
    // Also bounded by the array's real length, in case the resize gave fewer than eight elements.
    for (int32_t i = 0; i < kAudioBusEffectSlots && i < copy->length; ++i) StoreSlotEffect(copy->ElementAt(i), bus->effects[i]);
    RValue_InitArray(result, copy);
}

void SetBusEffects(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    AudioBusStruct* bus = BusStructOf(self);
    const RValue* value = args[0];
    const int32_t index = BusAccessIndex(args[1]);
    if (index == NO_INDEX) {
        ErrorHook_Report("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
        return;
    }
    if (index >= kAudioBusEffectSlots) {
        ErrorHook_Report(kBusBadIndex, index, kAudioBusEffectSlots);
        return;
    }
    if (RValue_Kind(value) == KIND_UNDEFINED) {
        if (index >= 0) bus->ClearEffect(index);
        return;
    }
    // The object kind is checked before the cast, because static_cast itself would accept an
    // object of another class.
    if (RValue_IsObject(value) && value->obj && value->obj->objectKind == OBJKIND_AUDIOEFFECT) {
        bus->SetEffect(index, static_cast<AudioEffectStruct*>(value->obj));
        return;
    }
    ErrorHook_Report("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
}

constexpr NativeAccessor kBusAccessors[] = {
    {"bypass", GetBusBypass, SetBusBypass},
    {"gain", GetBusGain, SetBusGain},
    {"effects", GetBusEffects, SetBusEffects},
};

}  // namespace

AudioBusStruct::AudioBusStruct(int32_t busHandle)
    : ZZObjectBase(0, KIND_UNSET), handle(busHandle), engineStart(s_engineStart) {
    objectKind = OBJKIND_AUDIOBUS;
    // The object takes its collector slot first, then the current generation's range is stretched
    // to cover that slot.
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    NativeClass_Setup(this, &s_busPrototype, "AudioBus", "AudioBusPrototype", kBusAccessors);
    const AudioEffectDescriptor& table = GetParamTable();
    // One value per table row, as SetParam writes by row index. These defaults are just kept here
    // and are not pushed to the engine.
    for (int row = 0; row < table.paramCount; ++row) paramValues.push_back(table.params[row].defaultValue);
}

AudioBusStruct::~AudioBusStruct() {
    if (IsMainThread()) {
        Audio_BusFree(this);
        return;
    }
    // Has to be read before Audio_UnregisterBusStruct, which sets s_mainBus to null when this is
    // the main bus.
    const bool main = this == s_mainBus.load();
    Audio_UnregisterBusStruct(this);
    // The engine bus is queued for freeing unless it is the main one or belongs to an earlier
    // start. A struct made in start 1 and freed during start 2 is just unregistered, since its
    // handle may now name another bus.
    if (!main && engineStart == s_engineStart) Audio_DeferBusFree(handle);
}

bool AudioBusStruct::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    // A slot can hold the last reference to an effect struct, so the slots must be marked or the
    // effect could be collected while in use.
    for (AudioEffectStruct* effect : effects)
        if (effect) QueueMark(effect, this, false);
    return true;
}

void AudioBusStruct::MarkChildrenVisited(uint32_t* bits, int32_t bitCount) {
    ZZObjectBase::MarkChildrenVisited(bits, bitCount);
    for (AudioEffectStruct* effect : effects)
        if (effect) effect->MarkVisited(bits, bitCount);
}

void AudioBusStruct::Free() {
    // FreeDeferred has no such call; apart from this and the list passed on, the two do the same.
    // Nothing may touch the object after the delete.
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void AudioBusStruct::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

const AudioEffectDescriptor& AudioBusStruct::GetParamTable() { return g_AudioBusGainDescriptor; }

void AudioBusStruct::SetParam(int index, double value) {
    const AudioEffectDescriptor& table = GetParamTable();
    if (index < 0 || index >= table.paramCount) return;
    const AudioEffectParam& row = table.params[index];
    double stored = std::isnan(value) ? row.minimum : std::fmin(std::fmax(value, row.minimum), row.maximum);
    // Rounded down after the limits are applied, so 0.7 in an integer row is kept and sent as 0.
    if (row.integer) stored = std::floor(stored);
    paramValues[static_cast<size_t>(index)] = stored;
    Audio_BusSetParam(this, index, stored);
}

AudioEffectStruct* AudioBusStruct::GetEffect(int index) const {
    return index >= 0 && index < kAudioBusEffectSlots ? effects[index] : nullptr;
}

void AudioBusStruct::ClearEffect(int index) {
    if (index < 0 || index >= kAudioBusEffectSlots) return;
    // Stays -1 when audio is disabled, and then no engine effect is released below.
    int32_t cleared = -1;
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_BusClearEffect(handle, index, &cleared));
    // The engine lets go of the effect before it is freed. One struct can sit in several slots
    // with an engine effect for each, so the id says which of them to release.
    if (cleared != -1 && effects[index]) effects[index]->ReleaseEngineEffect(cleared);
    effects[index] = nullptr;
}

void AudioBusStruct::SetEffect(int index, AudioEffectStruct* effect) {
    if (index < 0 || index >= kAudioBusEffectSlots) return;
    // Done even when the slot already holds the same struct: its old engine effect is released and
    // a new one is made.
    ClearEffect(index);
    effects[index] = effect;
    if (!effect) return;
    // Tells the collector about the new reference from the bus to the effect.
    GC_WriteBarrier(this, effect);
    const int32_t id = effect->CreateEngineEffect();
    if (!Audio_IsDisabled()) ZZAL_BusSetEffect(handle, index, id);
}

void Audio_CreateMainBusStruct() {
    // Counted up before the struct is made, because the constructor copies the count into
    // engineStart.
    ++s_engineStart;
    auto* bus = new AudioBusStruct(0);
    s_mainBus = bus;
    // The root keeps the main bus struct alive even when no script refers to it.
    GCRootContainer_Add(bus);
}

AudioBusStruct* Audio_GetMainBusStruct() { return s_mainBus; }

int32_t Audio_CurrentEngineStart() { return s_engineStart; }

AudioBusStruct* Audio_BusStructFromHandle(int32_t handle) {
    AudioBusStruct* main = s_mainBus.load();
    if (main && main->handle == handle) return main;
    std::lock_guard<std::mutex> hold(s_mapLock);
    auto found = s_busMap.find(handle);
    return found != s_busMap.end() ? found->second : nullptr;
}

void Audio_RegisterBusStruct(AudioBusStruct* bus) {
    std::lock_guard<std::mutex> hold(s_mapLock);
    s_busMap[bus->handle] = bus;
}

void Audio_UnregisterBusStruct(const AudioBusStruct* bus) {
    AudioBusStruct* main = const_cast<AudioBusStruct*>(bus);
    // Clears the main bus just when it is this struct. A failed exchange overwrites its expected
    // value, hence the local copy.
    s_mainBus.compare_exchange_strong(main, nullptr);
    std::lock_guard<std::mutex> hold(s_mapLock);
    auto found = s_busMap.find(bus->handle);
    // The entry may since have been replaced by a newer struct with the same handle, which must
    // stay in the map.
    if (found != s_busMap.end() && found->second == bus) s_busMap.erase(found);
}
