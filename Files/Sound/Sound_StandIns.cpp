// Stand-ins until the audio engine lands: nothing to start, shut down or
// report. Delete each line here as its service becomes real.
#include "Files/Sound/Sound.h"

// No bus structs, play queues or recorders yet.
void Audio_CreateMainBusStruct() {}
void Audio_ProcessQueueEvents() {}
void Audio_ProcessRecordedData() {}
