// Starting a voice from a play request. A streamed sound's file is looked
// for in the bundle until it has been found once; a missing one is reported
// at every play, and the engine attempts the play anyway.
#include <unordered_set>

#include "Files/Base/ErrorHook.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Voices.h"

namespace {

// Never cleared: a file once found is not looked up again.
std::unordered_set<int32_t> s_foundStreams;

}  // namespace

void AudioPlayRequest_Init(AudioPlayRequest& request) { request = AudioPlayRequest{}; }

void Audio_MarkStreamFound(int32_t index) { s_foundStreams.insert(index); }
void Audio_ForgetStreamFound(int32_t index) { s_foundStreams.erase(index); }

int32_t Audio_PlaySound(const AudioPlayRequest& request) {
    if (Audio_IsDisabled()) return -1;
    const char* path = nullptr;
    Audio_ReportResult(static_cast<uint32_t>(ZZAL_AudioGetFilePath(request.sound, &path)));
    if (path != nullptr && s_foundStreams.count(request.sound) == 0) {
        if (LoadSave_BundleFileExists(path)) s_foundStreams.insert(request.sound);
        else ErrorHook_Report("Failed to find streamed sound with path '%s'\n", path);
    }
    int32_t id = -1;
    Audio_ReportResult(static_cast<uint32_t>(ZZAL_AudioPlay(&request, &id)));
    return id;
}
