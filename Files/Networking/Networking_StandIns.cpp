// Stand-ins until networking lands: no sockets exist. Delete each line here
// as its service becomes real.
#include "Files/Networking/Networking.h"

void Network_RegisterBuiltins() {}
void Network_FreeAllSockets() {}
// No HTTP client yet: a GET ends at once without a response (status 0, no
// body), so its completion reports the failure in the next async pass
// instead of the download never ending.
void Http_Get(const char* url, HttpProcessCallback completion, HttpCleanupCallback cleanup, void* userData, int32_t) {
    auto* request = new HTTP_REQ_CONTEXT(url, 0, completion, cleanup, userData, true);
    request->m_Status = 0;
    request->m_State = HTTP_STATE_DONE;
}
int32_t Http_GetConnectTimeout() { return 60000; }
