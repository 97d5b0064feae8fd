// What the debug tools read of the engine: one record per source for the
// overlay's audio window, and the emitter counts for the resource counts.
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/Audio_Main.h"

ZZALSourceInfo* Audio_GetSourceDebugInfo(int32_t* outCount) {
    if (Audio_IsDisabled()) return nullptr;
    *outCount = 0;
    Audio_ReportResult(static_cast<uint32_t>(ZZAL_EngineGetNumSources(outCount)));
    if (*outCount <= 0) return nullptr;
    auto* records = new ZZALSourceInfo[static_cast<size_t>(*outCount)]();
    if (Audio_ReportResult(static_cast<uint32_t>(ZZAL_EngineGetSourceInfo(records))) != 0) {
        delete[] records;
        return nullptr;
    }
    return records;
}

int32_t Audio_GetEmitterStats(int32_t* outLastIndex, int32_t* outCount) {
    if (Audio_IsDisabled()) return 0;
    int32_t active = 0;
    Audio_ReportResult(static_cast<uint32_t>(ZZAL_EmitterGetStats(outLastIndex, outCount, &active)));
    return active;
}
