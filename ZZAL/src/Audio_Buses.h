#pragma once
// The bus and effect entry points: buses with their gain, bypass and eight
// effect slots, the routing of emitters to buses, and effects made, changed
// and released by handle. Main thread only; slot changes and routing take
// the mixer's lock.
#include <cstdint>

// Bus parameters: 0 the bypass switch, 1 the gain stage's gain.
constexpr int32_t kBusParamBypass = 0;
constexpr int32_t kBusParamGain = 1;

int32_t ZZAL_BusCreate(int32_t* outHandle);
int32_t ZZAL_BusFree(int32_t handle);
int32_t ZZAL_BusGetParam(int32_t handle, int32_t parameter, double* out);
int32_t ZZAL_BusSetParam(int32_t handle, int32_t parameter, double value);
// A slot outside 0..7 leaves the bus as it was.
int32_t ZZAL_BusSetEffect(int32_t busHandle, int32_t slot, int32_t effectHandle);
// Empties the slot; out = the handle of the effect it held.
int32_t ZZAL_BusClearEffect(int32_t busHandle, int32_t slot, int32_t* outEffectHandle);
int32_t ZZAL_BusGetNumEmitters(int32_t busHandle, int32_t* out);
// The indices of the active emitters on the bus, in index order; the caller
// sizes the array with ZZAL_BusGetNumEmitters.
int32_t ZZAL_BusGetEmitters(int32_t busHandle, int32_t* out);
int32_t ZZAL_BusClearEmitters(int32_t busHandle);
int32_t ZZAL_EmitterSetBus(int32_t emitterIndex, int32_t busHandle);
int32_t ZZAL_EmitterGetBus(int32_t emitterIndex, int32_t* outBusHandle);

// One value per row of the type's parameter table.
int32_t ZZAL_EffectCreate(int32_t type, const double* params, int32_t* outHandle);
// Drops the registry's hold; bus slots that hold the effect keep it running.
int32_t ZZAL_EffectFree(int32_t handle);
int32_t ZZAL_EffectSetParam(int32_t handle, int32_t parameter, double value);
// Points the effect's sub-effect slot at the second effect, or empties it
// when that handle names no registered effect.
int32_t ZZAL_EffectSetSubEffect(int32_t handle, int32_t slot, int32_t subEffectHandle);
