// The effect structs: one class per effect type over the type's parameter
// table, the frequency rows held below the output's Nyquist range, and the
// equaliser with its bands.
#include "Files/Sound/AudioEffectStruct.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/OwnedValue.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sound/Audio_BusWrappers.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Audio_EngineReleases.h"
#include "ZZAL/src/AudioEffect.h"
#include "Platform/MainThread.h"
#include "ZZAL/src/AudioEffectParams.h"
#include "ZZAL/src/Audio_Buses.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Presents engine audio effects to scripts as structs, with a property list per effect type built
// from that type's parameter table. A property write goes through SetParam, which limits and keeps
// the value, then sends it to the engine effects this struct has made. CreateEngineEffect adds one
// such effect per use and records its id in engineIds; ReleaseEngineEffect or the destructor frees
// it. The equaliser keeps just a bypass of its own and leaves the rest to eight band structs,
// which become sub-effects of its engine effect.
constexpr int kMaxRows = 8;
constexpr int32_t kEqualiserType = static_cast<int32_t>(AudioEffectType::EQ);

// The position in this list is the band number everywhere: in kBandTypes, kBandGetters, the
// constructor's settings and the engine's sub-effects. Reordering one means reordering them all.
const char* const kBandNames[kAudioEqualiserBands] = {"locut", "loshelf", "eq1", "eq2", "eq3", "eq4", "hishelf", "hicut"};
const AudioEffectType kBandTypes[kAudioEqualiserBands] = {
    AudioEffectType::HPF2,   AudioEffectType::LoShelf, AudioEffectType::PeakEQ,  AudioEffectType::PeakEQ,
    AudioEffectType::PeakEQ, AudioEffectType::PeakEQ,  AudioEffectType::HiShelf, AudioEffectType::LPF2};

AudioEffectStruct* EffectStructOf(CInstance* self) { return static_cast<AudioEffectStruct*>(ObjectOf(self)); }

double EffectNumberOf(const RValue* value) { return RValue_Kind(value) == KIND_NUMBER ? value->real : RValue_ToReal(value); }

// Rounds to the nearest float, so a script that writes 0.1 reads back about 0.10000000149.
double SinglePrecision(double value) { return static_cast<float>(value); }

void GetEffectType(CInstance* self, CInstance*, RValue* result, int, RValue**) { RValue_InitInt32(result, EffectStructOf(self)->type); }

void GetEffectBypass(CInstance* self, CInstance*, RValue* result, int, RValue**) {
    // Row 0 is the bypass switch in the tables used here. The value comes from the struct itself,
    // not from the engine.
    RValue_InitBool(result, EffectStructOf(self)->paramValues[0] != 0.0);
}

void SetEffectBypass(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    EffectStructOf(self)->SetParam(0, RValue_ToBool(args[0]) ? 1.0 : 0.0);
}

// A property routine is not told which row it serves, so each row has its own instance, picked at
// run time from the tables below.
template <int Row>
void GetRow(CInstance* self, CInstance*, RValue* result, int, RValue**) {
    RValue_InitReal(result, EffectStructOf(self)->paramValues[Row]);
}

template <int Row>
void SetRow(CInstance* self, CInstance*, RValue*, int, RValue** args) {
    EffectStructOf(self)->SetParam(Row, SinglePrecision(EffectNumberOf(args[0])));
}

template <int Band>
void GetBand(CInstance* self, CInstance*, RValue* result, int, RValue**) {
    // The cast holds because ClassOf gives these getters to the equaliser type alone.
    AudioEffectStruct* band = static_cast<EQEffectStruct*>(EffectStructOf(self))->bands[Band];
    result->obj = band;
    result->flags = 0;
    result->kind = KIND_OBJECT;
}

constexpr PropertyRoutine kRowGetters[kMaxRows] = {GetRow<0>, GetRow<1>, GetRow<2>, GetRow<3>,
                                                    GetRow<4>, GetRow<5>, GetRow<6>, GetRow<7>};
constexpr PropertyRoutine kRowSetters[kMaxRows] = {SetRow<0>, SetRow<1>, SetRow<2>, SetRow<3>,
                                                    SetRow<4>, SetRow<5>, SetRow<6>, SetRow<7>};
constexpr PropertyRoutine kBandGetters[kAudioEqualiserBands] = {GetBand<0>, GetBand<1>, GetBand<2>, GetBand<3>,
                                                                GetBand<4>, GetBand<5>, GetBand<6>, GetBand<7>};

// Kept in static storage by ClassOf and not changed once built, apart from the prototype, so the
// name and accessor pointers given to NativeClass_Setup stay valid.
struct EffectClass {
    std::string prototypeName;
    std::vector<NativeAccessor> accessors;
    ZZObjectBase* prototype = nullptr;
};

// Built on first use: "type", "bypass", then the other rows of the table
// (the equaliser: its bands).
EffectClass& ClassOf(int32_t type) {
    static EffectClass classes[kAudioEffectTypeCount];
    EffectClass& c = classes[type];
    // A filled accessor list marks the class as built. The type indexes the arrays unchecked, so
    // it must already be in range, as AudioEffectStruct_Create ensures.
    if (!c.accessors.empty()) return c;
    const AudioEffectDescriptor& table = g_AudioEffectDescriptors[type];
    c.prototypeName = std::string(table.effectName) + "Prototype";
    c.accessors.push_back({"type", GetEffectType, nullptr});
    c.accessors.push_back({"bypass", GetEffectBypass, SetEffectBypass});
    if (type == kEqualiserType) {
        for (int band = 0; band < kAudioEqualiserBands; ++band) c.accessors.push_back({kBandNames[band], kBandGetters[band], nullptr});
    } else {
        // Starts at 1 because bypass has been added above, and stops at kMaxRows because the
        // getter and setter tables have no more entries.
        for (int row = 1; row < table.paramCount && row < kMaxRows; ++row)
            c.accessors.push_back({table.params[row].name, kRowGetters[row], kRowSetters[row]});
    }
    return c;
}

void SetUpClass(ZZObjectBase* object, int32_t type) {
    EffectClass& c = ClassOf(type);
    NativeClass_Setup(object, &c.prototype, g_AudioEffectDescriptors[type].effectName, c.prototypeName.c_str(),
                      c.accessors.data(), c.accessors.size());
}

bool IsFrequencyRow(int32_t type, int index) {
    // Row 1 is the frequency in the five filter types listed; in other types it may be something
    // else and keeps its table limit.
    if (index != 1) return false;
    switch (static_cast<AudioEffectType>(type)) {
        case AudioEffectType::HPF2:
        case AudioEffectType::LPF2:
        case AudioEffectType::PeakEQ:
        case AudioEffectType::HiShelf:
        case AudioEffectType::LoShelf: return true;
        default: return false;
    }
}

// The output's rate, 48000 when the engine cannot tell (reported).
double OutputRate() {
    int32_t rate = 48000;
    // Set again after a failure, so that nothing the failed call may have written is used.
    if (!Audio_IsDisabled() && Audio_ReportResult(ZZAL_EngineGetSampleRate(&rate)) != ZZAL_OK) rate = 48000;
    return rate;
}

void FreeEngineEffect(int32_t id) {
    // Off the main thread the id is queued instead of being freed at once. On the main thread with
    // audio disabled nothing is done.
    if (!IsMainThread()) Audio_DeferEffectFree(id);
    else if (!Audio_IsDisabled()) ZZAL_EffectFree(id);
}

}  // namespace

// The part both kinds of effect share. It sets up neither the script class nor paramValues, which
// the constructors that delegate to it must do.
AudioEffectStruct::AudioEffectStruct(int32_t effectType) : ZZObjectBase(0, KIND_UNSET), type(effectType) {
    objectKind = OBJKIND_AUDIOEFFECT;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

AudioEffectStruct::AudioEffectStruct(int32_t effectType, ZZObjectBase* init) : AudioEffectStruct(effectType) {
    SetUpClass(this, type);
    const AudioEffectDescriptor& table = GetParamTable();
    // Sized before the loop, since SetParam stores by index and does not grow the vector.
    paramValues.assign(static_cast<size_t>(table.paramCount), 0.0);
    for (int row = 0; row < table.paramCount; ++row) {
        const char* name = table.params[row].name;
        double value = table.params[row].defaultValue;
        // Members missing from the init struct keep the table's default.
        if (init && JS_HasProperty(init, name)) {
            OwnedValue member;
            JS_GetProperty(init, &member.v, name);
            value = EffectNumberOf(&member.v);
        }
        // Going through SetParam gives init values the same limits as later writes. engineIds is
        // still empty, so no engine effect is updated yet.
        SetParam(row, SinglePrecision(value));
    }
}

AudioEffectStruct::~AudioEffectStruct() {
    // The destructor can run off the main thread, which FreeEngineEffect allows for.
    for (int32_t id : engineIds) FreeEngineEffect(id);
}

void AudioEffectStruct::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void AudioEffectStruct::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

const AudioEffectDescriptor& AudioEffectStruct::GetParamTable() const { return g_AudioEffectDescriptors[type]; }

int32_t AudioEffectStruct::CreateEngineEffect() {
    if (Audio_IsDisabled()) return -1;
    int32_t id = -1;
    // The engine effect starts from the values kept here, including those set while audio was
    // disabled. Disabled audio or a failed call gives -1 and records no id.
    if (Audio_ReportResult(ZZAL_EffectCreate(type, paramValues.data(), &id)) != ZZAL_OK) return -1;
    // Recorded so that later parameter changes reach it. A struct placed in three bus slots has
    // three ids.
    engineIds.push_back(id);
    return id;
}

void AudioEffectStruct::SetParam(int index, double value) {
    const AudioEffectDescriptor& table = GetParamTable();
    if (index < 0 || index >= table.paramCount) return;
    const AudioEffectParam& row = table.params[index];
    // A filter's frequency stays below the output's Nyquist range; its
    // minimum is applied last.
    const double maximum = IsFrequencyRow(type, index) ? 0.45 * OutputRate() : row.maximum;
    // At an output rate of 48000 the frequency limit is 21600, so 30000 is stored as 21600. NaN
    // becomes the row's minimum.
    double stored = std::isnan(value) ? row.minimum : std::fmax(std::fmin(value, maximum), row.minimum);
    if (row.integer) stored = std::floor(stored);
    // Stored before the check for disabled audio, so scripts read the new value either way.
    paramValues[static_cast<size_t>(index)] = stored;
    if (Audio_IsDisabled()) return;
    for (int32_t id : engineIds) ZZAL_EffectSetParam(id, index, stored);
}

void AudioEffectStruct::ReleaseEngineEffect(int32_t id) {
    auto found = std::find(engineIds.begin(), engineIds.end(), id);
    // An id this struct does not hold is ignored; removing it from the list before freeing keeps
    // the destructor from freeing it again.
    if (found == engineIds.end()) return;
    engineIds.erase(found);
    FreeEngineEffect(id);
}

EQEffectStruct::EQEffectStruct(ZZObjectBase* init) : AudioEffectStruct(kEqualiserType) {
    SetUpClass(this, type);
    // Just the bypass row: the equaliser's other settings live in its bands.
    paramValues.assign(1, 0.0);
    double bypass = 0.0;
    if (init && JS_HasProperty(init, "bypass")) {
        OwnedValue member;
        JS_GetProperty(init, &member.v, "bypass");
        bypass = EffectNumberOf(&member.v);
    }
    SetParam(0, SinglePrecision(bypass));

    ZZObjectBase* bandInits[kAudioEqualiserBands] = {};
    if (init) {
        for (int band = 0; band < kAudioEqualiserBands; ++band) {
            OwnedValue member;
            JS_GetPropertyFirstHook(init, &member.v, kBandNames[band]);
            // A band member that is missing or not an object stays null here and gets the
            // equaliser's settings below.
            if (RValue_IsObject(&member.v)) bandInits[band] = member.v.obj;
        }
    }
    for (int band = 0; band < kAudioEqualiserBands; ++band)
        bands[band] = AudioEffectStruct_Create(static_cast<int32_t>(kBandTypes[band]), bandInits[band]);

    // The equaliser's own settings of the bands that got none of their own;
    // made without any init struct it starts with a shaped curve.
    const bool shaped = init == nullptr;
    struct BandSetting {
        double frequency;
        int otherRow;
        double other;  // the q of the cut filters, the gain in dB of the rest
        bool decibels;
    };
    // In band order. The cut filters set row 2 and the other bands row 3. With an init struct the
    // shaped gains drop to 0 dB, which leaves those bands flat.
    const BandSetting settings[kAudioEqualiserBands] = {
        {10, 2, 1, false},           {200, 3, shaped ? 12.0 : 0.0, true},   {500, 3, shaped ? -24.0 : 0.0, true},
        {1000, 3, 0, true},          {2000, 3, 0, true},                    {3000, 3, 0, true},
        {5000, 3, shaped ? 18.0 : 0.0, true}, {g_AudioEffectDescriptors[static_cast<int>(AudioEffectType::LPF2)].params[1].maximum, 2, 1, false},
    };
    for (int band = 0; band < kAudioEqualiserBands; ++band) {
        AudioEffectStruct* effect = bands[band];
        // A band given its own init struct is left alone, even if that struct names few members;
        // the rest keep their table defaults.
        if (bandInits[band]) continue;
        const BandSetting& s = settings[band];
        // SetParam applies the output rate's limit here too, so the last band's table maximum may
        // end up lower.
        effect->SetParam(1, s.frequency);
        effect->SetParam(s.otherRow, s.decibels ? Audio_DecibelsToLinear(s.other) : s.other);
    }
    // The bands are new references held by this object, so the collector is told of each.
    for (AudioEffectStruct* effect : bands) GC_WriteBarrier(this, effect);
}

bool EQEffectStruct::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    // The bands are marked through the equaliser, since a script may hold no reference to them
    // itself.
    for (AudioEffectStruct* band : bands)
        if (band) QueueMark(band, this, false);
    return true;
}

void EQEffectStruct::MarkChildrenVisited(uint32_t* bits, int32_t bitCount) {
    ZZObjectBase::MarkChildrenVisited(bits, bitCount);
    for (AudioEffectStruct* band : bands)
        if (band) band->MarkVisited(bits, bitCount);
}

int32_t EQEffectStruct::CreateEngineEffect() {
    const int32_t id = AudioEffectStruct::CreateEngineEffect();
    // Without an engine effect of its own there is nothing to attach bands to, so none are made.
    if (id < 0) return -1;
    for (int band = 0; band < kAudioEqualiserBands; ++band)
        ZZAL_EffectSetSubEffect(id, band, bands[band]->CreateEngineEffect());
    // Each band has recorded its own new id above, so a later change to a band's property reaches
    // this equaliser in the engine.
    return id;
}

AudioEffectStruct* AudioEffectStruct_Create(int32_t type, ZZObjectBase* init) {
    // This range check is what lets the constructors index the descriptor and class tables
    // directly. The equaliser needs its own class because it holds bands.
    if (type < 0 || type >= kAudioEffectTypeCount) return nullptr;
    if (type == kEqualiserType) return new EQEffectStruct(init);
    return new AudioEffectStruct(type, init);
}
