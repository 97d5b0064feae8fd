#pragma once
// The audio layer's wrappers of the bus, emitter-routing and effect entry
// points, and of the decibel conversions. With -noaudio each returns its
// default without calling the engine; every engine result is reported.
#include <cstdint>
#include <vector>

class AudioBusStruct;
class AudioEffectStruct;
class ZZObjectBase;

// A new engine bus and its struct, entered in the handle map; null when off
// or when the engine made no bus.
AudioBusStruct* Audio_BusCreate();
// Frees the struct's engine bus (never the main bus's) and drops its map entry.
void Audio_BusFree(AudioBusStruct* bus);
void Audio_BusClearEmitters(AudioBusStruct* bus);
// The indices of the active emitters on the bus, in index order.
std::vector<int32_t> Audio_BusGetEmitters(AudioBusStruct* bus);
double Audio_BusGetParam(AudioBusStruct* bus, int32_t parameter);
void Audio_BusSetParam(AudioBusStruct* bus, int32_t parameter, double value);
// The struct of the emitter's bus; null when off or unknown.
AudioBusStruct* Audio_EmitterGetBus(int32_t emitter);
void Audio_EmitterSetBus(int32_t emitter, AudioBusStruct* bus);
// A new effect struct of the type, its values from the parameter struct
// (null: the defaults); null when off or for an unknown type.
AudioEffectStruct* Audio_EffectCreate(int32_t type, ZZObjectBase* params);
