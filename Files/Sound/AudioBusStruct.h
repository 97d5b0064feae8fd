#pragma once
// An engine mixer bus as scripts see it, a struct of class "AudioBus": its
// bypass switch and gain (read from the engine, written through it) and
// eight effect slots holding effect structs, each of which runs in the
// engine bus as an engine effect of its own. One struct wraps the main bus
// (handle 0) for the whole run; a map finds the struct of a bus handle.
#include <cstdint>
#include <vector>

#include "Files/Instance/ZZObjectBase.h"

class AudioEffectStruct;
struct AudioEffectDescriptor;

constexpr int kAudioBusEffectSlots = 8;

class AudioBusStruct : public ZZObjectBase {
public:
    explicit AudioBusStruct(int32_t busHandle);
    ~AudioBusStruct() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void MarkChildrenVisited(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    // The two bus rows: "bypass" and "gain".
    static const AudioEffectDescriptor& GetParamTable();
    // Clamped to the row (NaN gives its minimum), kept, and pushed to the engine.
    void SetParam(int index, double value);
    // Null for an empty slot or an index outside 0..7.
    AudioEffectStruct* GetEffect(int index) const;
    // Releases the engine effect of the slot's old struct and, for a struct,
    // has it make a new engine effect for the slot; other indices do nothing.
    void SetEffect(int index, AudioEffectStruct* effect);
    // The slot is emptied in the engine and here.
    void ClearEffect(int index);

    int32_t handle;
    // The audio layer's start this bus belongs to: a bus struct of a game
    // before a restart names a bus of the engine that has gone.
    int32_t engineStart;
    std::vector<double> paramValues;
    AudioEffectStruct* effects[kAudioBusEffectSlots] = {};
};

// The main bus struct (null before the audio layer has started).
AudioBusStruct* Audio_GetMainBusStruct();
// The main bus struct for its handle, else the mapped struct, else null.
AudioBusStruct* Audio_BusStructFromHandle(int32_t handle);
// Enters a new bus's struct, replacing an entry of the same handle.
void Audio_RegisterBusStruct(AudioBusStruct* bus);
// Removes the bus's entry when the map still holds it for that handle; any
// thread (the collector frees bus structs on its own).
void Audio_UnregisterBusStruct(const AudioBusStruct* bus);
// Counts the audio layer's starts; a bus struct made now belongs to this one.
int32_t Audio_CurrentEngineStart();
