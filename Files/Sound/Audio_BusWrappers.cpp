/*
 * Carries operations on script-side bus structs to the engine through the integer handle each
 * struct holds. Creating a bus makes the engine's bus first, then a struct registered under its
 * handle; that registration lets Audio_EmitterGetBus turn an engine handle back into a struct.
 * Freeing undoes both halves.
 */
#include "Files/Sound/Audio_BusWrappers.h"
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Sound/AudioEffectStruct.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Buses.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/ZZALResult.h"

AudioBusStruct* Audio_BusCreate() {
    if (Audio_IsDisabled()) return nullptr;
    int32_t handle = -1;
    // The struct is built only once the engine has given a handle, so a failure leaves nothing to
    // undo.
    if (Audio_ReportResult(ZZAL_BusCreate(&handle)) != ZZAL_OK) return nullptr;
    auto* bus = new AudioBusStruct(handle);
    Audio_RegisterBusStruct(bus);
    return bus;
}

void Audio_BusFree(AudioBusStruct* bus) {
    if (Audio_IsDisabled()) return;
    // A struct of a game before a restart names a bus the engine no longer has.
    if (bus != Audio_GetMainBusStruct() && bus->engineStart == Audio_CurrentEngineStart())
        Audio_ReportResult(ZZAL_BusFree(bus->handle));
    Audio_UnregisterBusStruct(bus);
}

void Audio_BusClearEmitters(AudioBusStruct* bus) {
    if (Audio_IsDisabled()) return;
    Audio_ReportResult(ZZAL_BusClearEmitters(bus->handle));
}

std::vector<int32_t> Audio_BusGetEmitters(AudioBusStruct* bus) {
    std::vector<int32_t> emitters;
    if (Audio_IsDisabled()) return emitters;
    int32_t count = 0;
    Audio_ReportResult(ZZAL_BusGetNumEmitters(bus->handle, &count));
    if (count <= 0) return emitters;
    // Sized from the count before the engine fills it; a slot it leaves unwritten stays -1.
    emitters.assign(static_cast<size_t>(count), -1);
    Audio_ReportResult(ZZAL_BusGetEmitters(bus->handle, emitters.data()));
    return emitters;
}

double Audio_BusGetParam(AudioBusStruct* bus, int32_t parameter) {
    if (Audio_IsDisabled()) return 0.0;
    double value = 0.0;
    Audio_ReportResult(ZZAL_BusGetParam(bus->handle, parameter, &value));
    return value;
}

void Audio_BusSetParam(AudioBusStruct* bus, int32_t parameter, double value) {
    if (Audio_IsDisabled()) return;
    Audio_ReportResult(ZZAL_BusSetParam(bus->handle, parameter, value));
}

AudioBusStruct* Audio_EmitterGetBus(int32_t emitter) {
    if (Audio_IsDisabled()) return nullptr;
    int32_t handle = -1;
    if (Audio_ReportResult(ZZAL_EmitterGetBus(emitter, &handle)) != ZZAL_OK) return nullptr;
    return Audio_BusStructFromHandle(handle);
}

void Audio_EmitterSetBus(int32_t emitter, AudioBusStruct* bus) {
    if (Audio_IsDisabled()) return;
    Audio_ReportResult(ZZAL_EmitterSetBus(emitter, bus->handle));
}

AudioEffectStruct* Audio_EffectCreate(int32_t type, ZZObjectBase* params) {
    if (Audio_IsDisabled()) return nullptr;
    return AudioEffectStruct_Create(type, params);
}
