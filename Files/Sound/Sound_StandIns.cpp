// Stand-ins until the audio engine lands: nothing to start, shut down or
// report. Delete each line here as its service becomes real.
#include "Files/Sound/Audio_Interface.h"
#include "Files/Sound/Sound.h"

void Audio_Init() {}
void Audio_Shutdown() {}
void Audio_PostSystemStatus() {}
// No sound assets while audio is off.
int32_t Audio_FindSound(const char*) { return -1; }
const char* Audio_GetSoundName(int32_t) { return nullptr; }
void Audio_ListSoundIds(std::vector<int32_t>&) {}
// The set of streams found lives with the play requests.
void Audio_MarkStreamFound(int32_t) {}
void Audio_ForgetStreamFound(int32_t) {}
