/*
 * Wraps the event's type in a one-entry map and posts it.
 */
#include "Files/Video/VideoEvents.h"

#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSTables.h"

void Video_PostEvent(const char* type) {
    Async_PostEvent(DS_CreateMapWithPairs(1, "type", 0.0, type), kVideoEventKind);
}
