/*
 * Turns the requests waiting on the async queue into short texts and then empties the queue. Each
 * request's own process callback builds a map, whose keys and values are copied out as strings
 * before the map is destroyed, so the result outlives both.
 */
#include "tests/unit/gamepad/PadEvents.h"

#include "Files/Code/RValueText.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
#include <map>

namespace {

std::string Text(const RValue* value) {
    char* text = RValue_ToText(value);
    std::string out = text ? text : "";
    MemoryManager::Free(text);
    return out;
}

}  // namespace

std::vector<std::string> TakePadEvents() {
    std::vector<HTTP_REQ_CONTEXT*> queued;
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->m_pNext) queued.push_back(r);
    std::vector<std::string> events;
    // The list is newest first when not appended at the tail; posted events go to the tail.
    for (HTTP_REQ_CONTEXT* r : queued) {
        int32_t map = -1;
        const int kind = r->m_pProcess(r, r->m_pUserData, &map);
        std::map<std::string, std::string> pairs;
        if (CDS_Map* m = DS_GetMap(map))
            for (DsMapNode* n = m->FindFirst(); n != nullptr; n = m->Next(n)) pairs[Text(&n->key)] = Text(&n->value);
        // A key the map lacks reads as an empty string here, so an event without a pad index ends
        // in a space.
        events.push_back(std::to_string(kind) + " " + pairs["event_type"] + " " + pairs["pad_index"]);
        DS_MapDestroy(map);
    }
    Http_Shutdown();
    return events;
}
