#pragma once
// Audio effects as scripts make them: structs ("GainEffect", "DelayEffect",
// ...) whose members are the effect's parameters. A struct is a description:
// each placement on a bus makes one new engine effect from its values, and
// every later change goes to all the engine effects it has made. The
// equaliser struct also owns its eight band structs.
#include <cstdint>
#include <vector>

#include "Files/Instance/ZZObjectBase.h"

struct AudioEffectDescriptor;

constexpr int kAudioEqualiserBands = 8;

class AudioEffectStruct : public ZZObjectBase {
public:
    // The values come from the init struct's members of the rows' names
    // (null: every row's default), each rounded to single precision.
    AudioEffectStruct(int32_t effectType, ZZObjectBase* init);
    ~AudioEffectStruct() override;

    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    // A new engine effect from the current values, remembered; -1 when the
    // engine made none (reported).
    virtual int32_t CreateEngineEffect();
    // Clamped to the row (NaN gives its minimum; frequencies to 0.45 x the
    // output rate), rounded down on an integer row, kept and sent to every
    // engine effect of the struct.
    virtual void SetParam(int index, double value);
    const AudioEffectDescriptor& GetParamTable() const;
    // Frees the engine effect when it is one of this struct's.
    void ReleaseEngineEffect(int32_t id);

    int32_t type;
    std::vector<double> paramValues;
    std::vector<int32_t> engineIds;

protected:
    // The base part only: the equaliser sets its class and values itself.
    explicit AudioEffectStruct(int32_t effectType);
};

// The bands in order: locut, loshelf, eq1 to eq4, hishelf, hicut.
class EQEffectStruct : public AudioEffectStruct {
public:
    explicit EQEffectStruct(ZZObjectBase* init);

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void MarkChildrenVisited(uint32_t* bits, int32_t bitCount) override;
    // The engine equaliser, with a new engine effect of each band in its
    // sub-effect slots.
    int32_t CreateEngineEffect() override;

    AudioEffectStruct* bands[kAudioEqualiserBands] = {};
};

// A new struct of the type's class; null for a type outside 0..11.
AudioEffectStruct* AudioEffectStruct_Create(int32_t type, ZZObjectBase* init);
