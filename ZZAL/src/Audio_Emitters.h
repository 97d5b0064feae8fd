#pragma once
// The emitter and listener entry points, the master gain and the falloff
// model. Main thread only.
#include <cstdint>

int32_t ZZAL_EmitterCreate(int32_t* outIndex);
int32_t ZZAL_EmitterFree(int32_t index);
int32_t ZZAL_EmitterExists(int32_t index, bool* out);
int32_t ZZAL_EmitterSetPosition(int32_t index, double x, double y, double z);
int32_t ZZAL_EmitterGetPosition(int32_t index, float* out3);
int32_t ZZAL_EmitterSetVelocity(int32_t index, double x, double y, double z);
int32_t ZZAL_EmitterGetVelocity(int32_t index, float* out3);
int32_t ZZAL_EmitterSetFalloff(int32_t index, double reference, double maximum, double factor);
int32_t ZZAL_EmitterSetGain(int32_t index, double gain);
int32_t ZZAL_EmitterGetGain(int32_t index, float* out);
int32_t ZZAL_EmitterSetPitch(int32_t index, double pitch);
int32_t ZZAL_EmitterGetPitch(int32_t index, float* out);
int32_t ZZAL_EmitterSetListenerMask(int32_t index, int32_t mask);
int32_t ZZAL_EmitterGetListenerMask(int32_t index, int32_t* out);
// The highest index with a record (-1 when none), the records, the active ones.
int32_t ZZAL_EmitterGetStats(int32_t* outLastIndex, int32_t* outCount, int32_t* outActive);

struct AudioListenerInfo {
    const char* name;
    int64_t mask;
};

int32_t ZZAL_ListenerSetPosition(int32_t listener, double x, double y, double z);
int32_t ZZAL_ListenerSetVelocity(int32_t listener, double x, double y, double z);
int32_t ZZAL_ListenerSetOrientation(int32_t listener, double atX, double atY, double atZ, double upX, double upY,
                                    double upZ);
// Position, velocity, then the at- and up-vectors: 12 floats.
int32_t ZZAL_ListenerGetData(int32_t listener, float* out12);
int32_t ZZAL_EngineSetMasterGain(int32_t listener, float gain);
int32_t ZZAL_EngineGetMasterGain(int32_t listener, float* out);
int32_t ZZAL_ListenerGetMask(int32_t* out);
int32_t ZZAL_ListenerSetMask(int32_t mask);
int32_t ZZAL_ListenerGetInfo(int32_t listener, AudioListenerInfo* out);
int32_t ZZAL_ListenerGetCount(int32_t* out);
int32_t ZZAL_EngineSetFalloffModel(int32_t model);

// The one listener, made by the engine's start and freed by its shutdown.
struct AudioListener {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float orientation[6] = {0, 0, 1, 0, 1, 0};
    float gain = 1.0f;
    bool changed = false;

    void SetGain(float value);
    // Pushes position, velocity and orientation to the core (once per tick).
    void Update();
};

extern AudioListener* g_AudioListener;
