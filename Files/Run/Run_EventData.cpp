// The data map of the event being delivered (`event_data`).
#include "Files/Run/Run.h"

namespace {
int32_t s_eventDataMap = -1;
}

int32_t Run_EventDataMap() { return s_eventDataMap; }
void Run_SetEventDataMap(int32_t map) { s_eventDataMap = map; }
