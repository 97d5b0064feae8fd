// The wrappers of audio groups other than loading: unload, state, progress,
// name, gain, stopping and the group's sounds.
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Groups.h"

// Code 8 is not logged, yet it still counts as a failure here, since just 0 gives true.
bool Audio_GroupUnload(int32_t group) {
    if (Audio_IsDisabled()) return false;
    return Audio_ReportResult(static_cast<uint32_t>(ZZAL_GroupUnload(group))) == 0;
}
// State 2 is loaded; 1 (loading), 3 (unloading) and the fallback 0 all give false.
bool Audio_GroupIsLoaded(int32_t group) {
    return Audio_Query(0, [&](int32_t* out) { return ZZAL_GroupGetState(group, out); }) == 2;
}
double Audio_GroupLoadProgress(int32_t group) {
    return Audio_Query(0.0, [&](double* out) { return ZZAL_GroupGetLoadProgress(group, out); });
}
std::string Audio_GroupName(int32_t group) {
    const char* name = Audio_Query<const char*>(nullptr, [&](const char** out) { return ZZAL_GroupGetName(group, out); });
    return name != nullptr ? name : "<undefined>";
}
void Audio_GroupStopAll(int32_t group) {
    Audio_Command([&] { return ZZAL_GroupStopAll(group); });
}
// The engine takes the time before the gain, the reverse of this signature. Both are numbers that
// convert silently, so a swapped call would still compile.
void Audio_GroupSetGain(int32_t group, float gain, int32_t timeMs) {
    Audio_Command([&] { return ZZAL_GroupSetGain(group, timeMs, gain); });
}
float Audio_GroupGetGain(int32_t group) {
    return Audio_Query(0.0f, [&](float* out) { return ZZAL_GroupGetGain(group, out); });
}
std::vector<int32_t> Audio_GroupGetAssets(int32_t group) {
    const int32_t count = Audio_Query(0, [&](int32_t* out) { return ZZAL_GroupGetNumAssets(group, out); });
    if (count <= 0) return {};
    // The engine is not told the array's length, so it must be sized from the count first. Entries
    // it leaves unwritten read -1.
    std::vector<int32_t> assets(static_cast<size_t>(count), -1);
    Audio_ReportResult(static_cast<uint32_t>(ZZAL_GroupGetAssets(group, assets.data())));
    return assets;
}
