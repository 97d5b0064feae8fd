#pragma once
// Sound assets as the runner sees them: registration from the game file,
// data attachment, streams, queries, and the audio-group entry points in
// front of the group manager. Main thread only.
#include <cstdint>

// The runner's registration record of one game sound.
struct AudioAssetDesc {
    const char* name;
    const char* filePath;  // may be null
    int32_t kind;          // see Audio_RegisterKindFlags
    float gain;
    int32_t groupId;
    int32_t groupDataIndex;
    float duration;  // seconds
};

int32_t ZZAL_AudioRegisterAsset(const AudioAssetDesc* desc, int32_t* outIndex);
int32_t ZZAL_AudioAttachData(int32_t groupId, int32_t groupDataIndex, const uint8_t* dataBlock);
int32_t ZZAL_StreamCreate(const char* filePath, int32_t* outIndex);
int32_t ZZAL_StreamDestroy(int32_t index);

int32_t ZZAL_AudioGetType(int32_t index, int32_t* out);
int32_t ZZAL_AudioGetLength(int32_t index, float* out);
int32_t ZZAL_AudioGetName(int32_t index, const char** out);
int32_t ZZAL_AudioGetFilePath(int32_t index, const char** out);
int32_t ZZAL_AudioGetGroup(int32_t index, int32_t* out);
int32_t ZZAL_AudioGetIndexByName(const char* name, int32_t* out);
int32_t ZZAL_AudioGetNumAssets(int32_t* out);
int32_t ZZAL_AudioGetAssets(int32_t* out);

// Prepares every game sound of an existing group.
void Audio_PrepareGroupAssets(int32_t groupId);
// Prepares every game sound with that group id, in table order (the group's
// load thread).
void Audio_PrepareSoundsOfGroup(int32_t groupId);
// True when no active voice plays an asset of the group and no sync group
// holds one as a track.
bool Audio_GroupIsSilent(int32_t groupId);
