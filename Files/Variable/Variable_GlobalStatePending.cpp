// Stand-in state of the global built-in variables, until its owners land.
#include "Files/Variable/Variable_GlobalStatePending.h"

GlobalRuntimeState g_GlobalRuntime;

void Perform_Event_All(int32_t type, int32_t subtype) {
    ++g_GlobalRuntime.eventsSentToAll;
    g_GlobalRuntime.lastEventType = type;
    g_GlobalRuntime.lastEventSubtype = subtype;
}
