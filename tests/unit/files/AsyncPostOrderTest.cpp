// Events the runner posts go to the tail of the request list, so the async
// pass delivers them in the order they were posted: also after records were
// linked at the head, taken out by the pass or by hand, or deleted.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"

namespace {

// The list from the head: each posted event as its kind, any other record as "R".
std::vector<std::string> ListedKinds() {
    std::vector<std::string> kinds;
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->m_pNext) {
        int32_t map = -1;
        kinds.push_back(r->m_pProcess != nullptr ? std::to_string(r->m_pProcess(r, r->m_pUserData, &map)) : "R");
    }
    return kinds;
}

HTTP_REQ_CONTEXT* At(int position) {
    HTTP_REQ_CONTEXT* r = Http_RequestListHead();
    while (position-- > 0) r = r->m_pNext;
    return r;
}

using Kinds = std::vector<std::string>;

TEST(AsyncPostOrder, PostedEventsStayInPostingOrderAtTheTail) {
    Http_Shutdown();
    for (int kind : {70, 71, 72}) Async_PostEvent(-1, kind);
    EXPECT_EQ(ListedKinds(), (Kinds{"70", "71", "72"}));

    // A record linked at the head stays before them.
    new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    Async_PostEvent(-1, 73);
    EXPECT_EQ(ListedKinds(), (Kinds{"R", "70", "71", "72", "73"}));

    // The tail taken out as the async pass does.
    HTTP_REQ_CONTEXT* tail = At(4);
    Http_UnlinkRequest(At(3), tail);
    delete tail;
    Async_PostEvent(-1, 74);
    EXPECT_EQ(ListedKinds(), (Kinds{"R", "70", "71", "72", "74"}));

    // The head taken out by hand, and a post before it is deleted.
    HTTP_REQ_CONTEXT* head = Http_RequestListHead();
    Http_RequestListHead() = head->m_pNext;
    Async_PostEvent(-1, 75);
    delete head;
    EXPECT_EQ(ListedKinds(), (Kinds{"70", "71", "72", "74", "75"}));

    // A middle record and then the tail taken out by hand and deleted.
    HTTP_REQ_CONTEXT* middle = At(1);
    At(0)->m_pNext = middle->m_pNext;
    delete middle;
    tail = At(3);
    At(2)->m_pNext = nullptr;
    delete tail;
    Async_PostEvent(-1, 76);
    EXPECT_EQ(ListedKinds(), (Kinds{"70", "72", "74", "76"}));

    // The whole list dropped, then posting starts a new one.
    Http_Shutdown();
    Async_PostEvent(-1, 77);
    Async_PostEvent(-1, 78);
    EXPECT_EQ(ListedKinds(), (Kinds{"77", "78"}));
    Http_Shutdown();
}

}  // namespace
