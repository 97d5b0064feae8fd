// The audio built-ins of buses and effects: routing emitters to buses,
// making buses and effects, and a bus's emitters.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Sound/AudioEffectStruct.h"
#include "Files/Sound/Audio_BusWrappers.h"

namespace {

// A bus argument: any other value names no bus, and the call does nothing.
AudioBusStruct* BusArg(const RValue* value) {
    if (!RValue_IsObject(value) || !value->obj || value->obj->objectKind != OBJKIND_AUDIOBUS) return nullptr;
    return static_cast<AudioBusStruct*>(value->obj);
}

// A struct result; undefined when no struct was made.
void StoreAudioStruct(RValue& result, ZZObjectBase* object) {
    if (!object) {
        RValue_InitUndefined(&result);
        return;
    }
    result.obj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

}  // namespace

void F_AudioEmitterBus(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitUndefined(&result);
    const int32_t emitter = Arg_GetInt32(args, 0);
    if (AudioBusStruct* bus = BusArg(&args[1])) Audio_EmitterSetBus(emitter, bus);
}

void F_AudioEmitterGetBus(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    StoreAudioStruct(result, Audio_EmitterGetBus(Arg_GetInt32(args, 0)));
}

void F_AudioBusCreate(RValue& result, CInstance*, CInstance*, int, RValue*) { StoreAudioStruct(result, Audio_BusCreate()); }

void F_AudioBusGetEmitters(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    AudioBusStruct* bus = BusArg(&args[0]);
    const std::vector<int32_t> emitters = bus ? Audio_BusGetEmitters(bus) : std::vector<int32_t>();
    RValue_NewArray(&result);
    RValueArray* array = result.arr;
    if (!array) return;
    array->owner = CurrentArrayOwner;
    Array_Resize(array, static_cast<int32_t>(emitters.size()));
    for (int32_t i = 0; i < array->length; ++i) RValue_InitReal(&array->items[i], emitters[static_cast<size_t>(i)]);
}

void F_AudioBusClearEmitters(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitUndefined(&result);
    if (AudioBusStruct* bus = BusArg(&args[0])) Audio_BusClearEmitters(bus);
}

void F_AudioEffectCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc < 1) {
        RuntimeError_Report("audio_effect_create requires at least 1 argument");
        return;
    }
    const int32_t type = Arg_GetInt32(args, 0);
    const RValue* params = Arg_Optional(argc, args, 1);
    ZZObjectBase* init = RValue_IsObject(params) ? params->obj : nullptr;
    StoreAudioStruct(result, Audio_EffectCreate(type, init));
}
