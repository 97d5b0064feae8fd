#pragma once
// Recorders: the capture devices the system lists, opened as inputs with
// small integer handles, started and stopped, polled and read by the main
// thread. Captured audio is mono signed 16-bit at 16000 Hz.
#include <cstdint>

int32_t ZZAL_InputGetCount(int32_t* out);       // refreshes the device list
int32_t ZZAL_InputGetKnownCount(int32_t* out);  // the list as last refreshed
int32_t ZZAL_InputGetInfo(int32_t deviceIndex, const char** out);
int32_t ZZAL_InputGetActiveCount(int32_t* out);
// The handles of the inputs ZZAL_InputGetActiveCount counts, lowest first;
// the caller sizes the array with that count.
int32_t ZZAL_InputGetActiveHandles(int32_t* out);
int32_t ZZAL_InputStart(int32_t deviceIndex, int32_t* handle);
int32_t ZZAL_InputStop(int32_t handle);
int32_t ZZAL_InputGetAvailableBytes(int32_t handle, int32_t* out);
int32_t ZZAL_InputRead(int32_t handle, uint8_t* destination, int32_t byteCount);
int32_t ZZAL_InputStopAll();
int32_t ZZAL_InputRestartAll();

// The shutdown's step: every active input's device is stopped and closed,
// and the input table emptied.
void Audio_InputShutdown();
