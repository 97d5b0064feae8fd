// The audio layer's life cycle: the engine's start with the runner's
// services, the per-frame tick that turns what the engine finished into
// async events, the stream pump, stopping everything, and shutdown.
#include "Files/Base/AssetNames.h"
#include "Files/Base/Console.h"
#include "Files/Networking/Networking.h"
#include "Files/Sound/Audio_HostServices.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_Voices.h"

namespace {

constexpr int ASYNC_SAVE_LOAD = 72;
constexpr int ASYNC_SYSTEM_EVENT = 75;
constexpr int ASYNC_AUDIO_PLAYBACK_ENDED = 80;

void PostFinishedVoices() {
    AudioStoppedEvent event{};
    while (Audio_ReportResult(ZZAL_PopStoppedEvent(&event)) == 0) {
        const int32_t map = DS_CreateMapWithPairs(3, "sound_id", static_cast<double>(event.instanceId), nullptr,
                                                  "asset_id", static_cast<double>(event.assetIndex), nullptr,
                                                  "was_stopped", event.wasStopped != 0 ? 1.0 : 0.0, nullptr);
        Async_PostEvent(map, ASYNC_AUDIO_PLAYBACK_ENDED);
    }
}

void PostLoadedGroups() {
    int32_t group = -1;
    while (ZZAL_PopGroupLoadedEvent(&group) == 0) {
        const int32_t map = DS_CreateMapWithPairs(2, "type", 0.0, "audiogroup_load", "group_id",
                                                  static_cast<double>(group), nullptr);
        Async_PostEvent(map, ASYNC_SAVE_LOAD);
    }
}

// Group file images the engine no longer reads.
void FreeReturnedBlocks() {
    const uint8_t* block = nullptr;
    while (ZZAL_PopFreedBuffer(&block) == 0) MemoryManager::Free(const_cast<uint8_t*>(block));
}

}  // namespace

void Audio_Init() {
    if (Audio_IsDisabled()) return;
    const ZZAL_FileSystemFunctions files = Audio_HostFiles();
    const ZZAL_LogFunction log = Audio_Log;
    Audio_ReportResult(ZZAL_SetAllocatorFunctions(&g_AudioHostAllocator));
    Audio_ReportResult(ZZAL_SetFileSystemFunctions(&files));
    Audio_ReportResult(ZZAL_SetLoggingFunction(&log));
    Audio_ReportResult(ZZAL_SetMutexFunctions(&g_AudioHostMutexes));
    Audio_ReportResult(ZZAL_SetThreadFunctions(&g_AudioHostThreads));
    Audio_ReportResult(ZZAL_Init());
    Audio_CreateMainBusStruct();
}

void Audio_Tick() {
    if (Audio_IsDisabled()) return;
    Audio_ReportResult(ZZAL_Tick());
    PostFinishedVoices();
    Audio_ProcessQueueEvents();
    PostLoadedGroups();
    FreeReturnedBlocks();
    Audio_ProcessRecordedData();
}

void Audio_PumpStreams() {
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_PumpStreams());
}

void Audio_StopAll(bool immediate) {
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_EngineStopAll(immediate));
}

void Audio_PostSystemStatus() {
    bool available = false;
    if (!Audio_IsDisabled()) Audio_ReportResult(ZZAL_EngineIsAvailable(&available));
    const int32_t map = DS_CreateMapWithPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0,
                                              available ? "available" : "unavailable");
    Async_PostEvent(map, ASYNC_SYSTEM_EVENT);
}

// Not gated by -noaudio: a restart may have switched audio off after an
// engine was started, and a shut-down engine shuts down again quietly. The
// group images the shutdown gives back are freed here, as a tick would.
void Audio_Shutdown() {
    Audio_ReportResult(ZZAL_Shutdown());
    AssetNames_Changed();  // the sounds and their names are gone
    FreeReturnedBlocks();
}
