/*
 * Turns the system's capture devices into a table of open inputs keyed by integer handles.
 * Starting finds a device by name, opens it if the table has no input for it and begins capturing;
 * polling and reading then go through the handle. Stopping one input closes its device and
 * recycles the handle, while stopping them all keeps the devices open and remembers the handles
 * for a later restart. The list of device names is a separate snapshot that several calls rebuild.
 * The shared tables have no lock, so the calls must come from one thread.
 */
#include "ZZAL/src/Audio_Input.h"
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/ZZALDevices.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t kInputRate = 16000;
constexpr int32_t kInputFormat = 0x1101;  // mono 16-bit
// Two seconds of sound: 32000 samples at 16000 Hz, or 64000 bytes at two bytes a sample.
constexpr int32_t kInputBufferSamples = 32000;

struct AudioInput {
    int32_t handle;
    std::string deviceName;
    ALCdevice_struct* device;  // an input whose device cannot be opened is never kept
    bool active;
};

struct InputTable {
    std::unordered_map<int32_t, AudioInput> inputs;
    std::deque<int32_t> released;  // oldest first
    int32_t nextHandle = 0;
};

InputTable g_inputs;
std::vector<std::string> g_deviceNames;
std::vector<int32_t> g_remembered;  // inputs that ZZAL_InputStopAll stopped

// The names arrive as zero-terminated strings in a row, ended by an empty one: after "Mic" the
// pointer moves on by 3 + 1 characters. Rebuilding the vector invalidates the name pointers that
// ZZAL_InputGetInfo gave out earlier.
void RefreshDeviceNames() {
    g_deviceNames.clear();
    const char* name = zzalcGetString(nullptr, ZZALC_CAPTURE_DEVICE_SPECIFIER);
    while (name && *name) {
        g_deviceNames.emplace_back(name);
        name += strlen(name) + 1;
    }
}

// Reuses the handle released longest ago and counts up only when none is waiting. With 0, 1 and 2
// handed out and then 1 and 0 released in that order, the next three are 1, 0 and 3.
int32_t TakeHandle() {
    if (g_inputs.released.empty()) return g_inputs.nextHandle++;
    int32_t handle = g_inputs.released.front();
    g_inputs.released.pop_front();
    return handle;
}

// An input stopped by ZZAL_InputStopAll counts as not found, so stopping, polling and reading
// refuse it until it captures again.
AudioInput* FindActive(int32_t handle) {
    auto found = g_inputs.inputs.find(handle);
    return found != g_inputs.inputs.end() && found->second.active ? &found->second : nullptr;
}

// A stopped input keeps its system device but not its ring or its thread:
// both come back before capturing starts again (a device just opened has
// them already).
void StartCapturing(AudioInput& input) {
    input.device->OpenCapture(kInputRate, kInputBufferSamples);
    zzalcCaptureStart(input.device);
    input.active = true;
}

void StopCapturing(AudioInput& input) {
    input.device->CloseCapture();
    input.active = false;
}

}  // namespace

int32_t ZZAL_InputGetCount(int32_t* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    RefreshDeviceNames();
    *out = static_cast<int32_t>(g_deviceNames.size());
    return ZZAL_OK;
}

int32_t ZZAL_InputGetKnownCount(int32_t* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    *out = static_cast<int32_t>(g_deviceNames.size());
    return ZZAL_OK;
}

// The name stays valid only until the next refresh, which ZZAL_InputGetCount, ZZAL_InputStart and
// another call of this method all cause. A caller that needs it longer has to copy it.
int32_t ZZAL_InputGetInfo(int32_t deviceIndex, const char** out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    RefreshDeviceNames();
    if (deviceIndex < 0 || deviceIndex >= static_cast<int32_t>(g_deviceNames.size()))
        return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index did not map to an existing audio input device\n");
    *out = g_deviceNames[deviceIndex].c_str();
    return ZZAL_OK;
}

int32_t ZZAL_InputGetActiveCount(int32_t* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    *out = static_cast<int32_t>(g_inputs.inputs.size());
    return ZZAL_OK;
}

int32_t ZZAL_InputGetActiveHandles(int32_t* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    int32_t* next = out;
    // Writes every table entry, stopped ones included, just as ZZAL_InputGetActiveCount counts
    // them. The map has no fixed order, hence the sort.
    for (const auto& entry : g_inputs.inputs) *next++ = entry.first;
    std::sort(out, next);
    return ZZAL_OK;
}

int32_t ZZAL_InputStart(int32_t deviceIndex, int32_t* handle) {
    if (!handle) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    RefreshDeviceNames();
    if (deviceIndex < 0 || deviceIndex >= static_cast<int32_t>(g_deviceNames.size()))
        return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Index does not map to an existing audio input device\n");
    const std::string& name = g_deviceNames[deviceIndex];
    AudioInput* input = nullptr;
    // An input stopped by ZZAL_InputStopAll is still in the table, so it starts again with its old
    // handle and its open device.
    for (auto& entry : g_inputs.inputs)
        if (entry.second.deviceName == name) input = &entry.second;
    if (!input) {
        int32_t newHandle = TakeHandle();
        ALCdevice_struct* device =
            zzalcCaptureOpenDevice(name.c_str(), kInputRate, kInputFormat, kInputBufferSamples);
        if (!device) {
            ZZAL_Log(ZZAL_LOG_ERROR, "Error: Unable to open audio input device '%s'\n", name.c_str());
            // The handle was taken before the open, so a failure puts it at the back of the queue.
            g_inputs.released.push_back(newHandle);
            return ZZAL_SetError(ZZAL_FAILED, "Failed to open audio input device\n");
        }
        // Entered as inactive, so that new and stopped inputs pass the same test and start below.
        input = &g_inputs.inputs.emplace(newHandle, AudioInput{newHandle, name, device, false}).first->second;
    }
    if (input->active) return ZZAL_SetError(ZZAL_NOT_ALLOWED, "Audio input device is already active\n");
    StartCapturing(*input);
    *handle = input->handle;
    return ZZAL_OK;
}

int32_t ZZAL_InputStop(int32_t handle) {
    AudioInput* input = FindActive(handle);
    if (!input) {
        auto found = g_inputs.inputs.find(handle);
        const char* name = found != g_inputs.inputs.end() ? found->second.deviceName.c_str() : "";
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Audio input device '%s' is not currently capturing\n", name);
        return ZZAL_SetError(ZZAL_FAILED, "Failed to close audio input device\n");
    }
    zzalcCaptureCloseDevice(input->device);
    g_inputs.inputs.erase(handle);
    g_inputs.released.push_back(handle);
    return ZZAL_OK;
}

int32_t ZZAL_InputGetAvailableBytes(int32_t handle, int32_t* out) {
    if (!out) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    AudioInput* input = FindActive(handle);
    if (!input) return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Handle did not map to an active audio input\n");
    int32_t samples = 0;
    // The figure is in samples of two bytes each: 800 waiting samples are reported as 1600 bytes.
    zzalcGetIntegerv(input->device, ZZALC_CAPTURE_SAMPLES, 1, &samples);
    *out = samples * 2;
    return ZZAL_OK;
}

int32_t ZZAL_InputRead(int32_t handle, uint8_t* destination, int32_t byteCount) {
    if (!destination) return ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n");
    if (byteCount < 0)
        return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Requested audio input data size cannot be less than 0\n");
    if (byteCount % 2 != 0)
        return ZZAL_SetError(ZZAL_OUT_OF_RANGE, "Requested audio input data size must be a multiple of 2\n");
    AudioInput* input = FindActive(handle);
    if (!input) return ZZAL_SetError(ZZAL_NO_SUCH_OBJECT, "Handle did not map to an active audio input\n");
    zzalcCaptureSamples(input->device, destination, byteCount / 2);
    return ZZAL_OK;
}

int32_t ZZAL_InputStopAll() {
    for (auto& entry : g_inputs.inputs) {
        if (!entry.second.active) continue;
        StopCapturing(entry.second);
        g_remembered.push_back(entry.first);
    }
    return ZZAL_OK;
}

int32_t ZZAL_InputRestartAll() {
    for (int32_t handle : g_remembered) {
        auto found = g_inputs.inputs.find(handle);
        // A remembered input may since have been started again by ZZAL_InputStart, or even closed.
        // A stop of all, a start and another stop of all also list a handle twice; the second
        // entry then finds the input active and is skipped.
        if (found == g_inputs.inputs.end() || found->second.active) continue;
        StartCapturing(found->second);
    }
    g_remembered.clear();
    return ZZAL_OK;
}

// Inputs stopped by ZZAL_InputStopAll still hold their system device: it
// goes with the table.
void Audio_InputShutdown() {
    for (auto& entry : g_inputs.inputs) {
        zzalcCaptureCloseDevice(entry.second.device);
        entry.second.active = false;
    }
    // The handle counter is not reset, so handles given out later are higher than all earlier ones
    // and a stale handle finds no input.
    g_inputs.inputs.clear();
    g_inputs.released.clear();
    g_remembered.clear();
}
