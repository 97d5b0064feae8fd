// The image-loaded event (kind 60) that ends an asynchronous sprite load, by
// the state its request reached: built 0, aborted -2, no sprite -3, file
// unreadable -4, image undecodable -5, sprite not buildable -6; a cancelled
// request ends without an event. A decoded request is judged when the main
// thread takes it up: a cancel or an abort that came meanwhile, or a sprite
// that is gone, decides its end before any build is tried.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/SpriteLoadRequest.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr int kNoEvent = 1;

double MapNumber(int32_t map, const char* key) {
    RValue k;
    RValue_InitString(&k, key);
    const DsMapNode* node = DS_GetMap(map) != nullptr ? DS_GetMap(map)->Find(&k) : nullptr;
    RValue_Free(&k);
    return node != nullptr && RValue_IsNumber(&node->value) ? node->value.real : -999;
}

// The statuses of the events posted since the list was last emptied, each
// checked to be an image-loaded event of sprite 5; the list is emptied.
std::vector<int> TakeStatuses() {
    std::vector<int> statuses;
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->m_pNext) {
        int32_t map = -1;
        EXPECT_EQ(r->m_pProcess(r, r->m_pUserData, &map), 60);
        EXPECT_EQ(MapNumber(map, "id"), 5);
        statuses.push_back(static_cast<int>(MapNumber(map, "status")));
        DS_MapDestroy(map);
    }
    Http_Shutdown();
    return statuses;
}

class SpriteRequestStatus : public ::testing::Test {
protected:
    void SetUp() override {
        Http_Shutdown();
        Sprite_Resize(0);  // no sprite 5
    }
    void TearDown() override { Http_Shutdown(); }
};

}  // namespace

TEST_F(SpriteRequestStatus, EachEndPostsItsStatus) {
    struct Case {
        const char* what;
        int32_t state;
        bool cancel, abort;
        int status;  // kNoEvent: none posted
    };
    const Case cases[] = {
        {"aborted", SPRREQ_ABORTED, false, false, -2},
        {"no sprite", SPRREQ_NO_SPRITE, false, false, -3},
        {"file unreadable", SPRREQ_READ_FAILED, false, false, -4},
        {"image undecodable", SPRREQ_DECODE_FAILED, false, false, -5},
        {"sprite not buildable", SPRREQ_BUILD_FAILED, false, false, -6},
        {"built", SPRREQ_BUILT, false, false, 0},
        {"cancelled", SPRREQ_CANCELLED, false, false, kNoEvent},
        {"decoded, then cancelled", SPRREQ_DECODED, true, false, kNoEvent},
        {"decoded, then aborted", SPRREQ_DECODED, false, true, -2},
        {"decoded, its sprite gone", SPRREQ_DECODED, false, false, -3},
    };
    TextureLoadManager manager;
    for (const Case& c : cases) {
        SpriteLoadRequest request("strip.png", 5, 1, 0, 0, false);
        request.state.store(c.state);
        request.cancel = c.cancel;
        request.abort = c.abort;
        EXPECT_TRUE(manager.ProcessSpriteRequest(&request, false)) << c.what;
        EXPECT_EQ(request.state.load(), SPRREQ_FINISHED) << c.what;
        const std::vector<int> statuses = TakeStatuses();
        if (c.status == kNoEvent) {
            EXPECT_TRUE(statuses.empty()) << c.what;
        } else {
            EXPECT_EQ(statuses, std::vector<int>{c.status}) << c.what;
        }
    }
}
