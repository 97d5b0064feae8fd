#pragma once
// The audio-group entry points: thin calls into the group manager with the
// engine's result codes. Main thread only.
#include <cstdint>

int32_t ZZAL_GroupCreate(const char* name, int32_t* outId);
int32_t ZZAL_GroupDestroy(int32_t id);
// The group's sounds have their data blocks attached before this.
int32_t ZZAL_GroupLoad(int32_t id, const uint8_t* dataBlock);
int32_t ZZAL_GroupUnload(int32_t id);
int32_t ZZAL_GroupGetState(int32_t id, int32_t* out);
int32_t ZZAL_GroupGetLoadProgress(int32_t id, double* out);
int32_t ZZAL_GroupGetName(int32_t id, const char** out);
int32_t ZZAL_GroupGetCount(int32_t* out);
int32_t ZZAL_GroupSetGain(int32_t id, int32_t timeMs, float gain);
int32_t ZZAL_GroupGetGain(int32_t id, float* out);
int32_t ZZAL_GroupGetNumAssets(int32_t id, int32_t* out);
int32_t ZZAL_GroupGetAssets(int32_t id, int32_t* out);
int32_t ZZAL_GroupStopAll(int32_t id);
int32_t ZZAL_PopGroupLoadedEvent(int32_t* out);
int32_t ZZAL_PopFreedBuffer(const uint8_t** out);
