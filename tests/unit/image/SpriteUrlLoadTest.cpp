// Sprites downloaded by sprite_add: the completion of the download builds
// the sprite from the body and writes the image-loaded event's map, whose
// "status" is 0 only when a sprite was made from a 200 response.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteChangeHook.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "ImageTestSupport.h"
#include "Platform/MemoryManager.h"
#include "fuzz/support/NoDriverGL.h"
#include "tests/support/CaptureConsole.h"

namespace {

constexpr const char* kUrl = "http://127.0.0.1:8000/strip.png";

// A 100 x 20 opaque strip, as a server would send it.
Bytes StripPNG() {
    Bytes rgba;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), 7, 255});
    return EncodePNG(rgba, 100, 20);
}

RValue MapValue(int32_t map, const char* key) {
    RValue k;
    RValue_InitString(&k, key);
    const DsMapNode* node = DS_GetMap(map) != nullptr ? DS_GetMap(map)->Find(&k) : nullptr;
    RValue_Free(&k);
    RValue value;
    RValue_InitUndefined(&value);
    if (node != nullptr) value = node->value;
    return value;
}

double MapNumber(int32_t map, const char* key) {
    const RValue value = MapValue(map, key);
    return RValue_IsNumber(&value) ? value.real : -999;
}

std::string MapText(int32_t map, const char* key) {
    const RValue value = MapValue(map, key);
    return RValue_IsString(&value) ? SharedString_Text(value.str) : "<missing>";
}

// The GET a call queued, taken off the request list (the stand-in
// transport finishes it at once without a response).
HTTP_REQ_CONTEXT* TakeQueuedGet() {
    HTTP_REQ_CONTEXT* request = Http_RequestListHead();
    if (request != nullptr) Http_RequestListHead() = request->m_pNext;
    return request;
}

// Gives the download the response, runs its completion and clean-up as the
// async pass does, and answers the event kind and its map.
int32_t Respond(HTTP_REQ_CONTEXT* request, int32_t status, const Bytes& body, int* kind) {
    if (!body.empty()) {
        // The response replaces the transfer's own receive buffer.
        MemoryManager::Free(request->m_pData);
        request->m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(body.size(), __FILE__, __LINE__, false));
        std::memcpy(request->m_pData, body.data(), body.size());
        request->m_DataLength = static_cast<int32_t>(body.size());
    }
    request->m_BytesReceived = static_cast<int64_t>(body.size());
    request->m_Status = status;
    int32_t map = -1;
    *kind = request->m_pProcess(request, request->m_pUserData, &map);
    request->m_pCleanup(request);
    delete request;
    return map;
}

class SpriteUrlLoad : public ::testing::Test {
protected:
    void SetUp() override {
        fuzz_detail::InstallNoDriverGL();
        Sprite_Init();
        console.emplace(&output);
    }
    void TearDown() override {
        console.reset();
        Sprite_Init();
    }

    std::string output;
    std::optional<RunnerConsoleCapture> console;
};

// What each response leaves: the sprite built or empty, the map's status
// and the console's line for a body that is no image.
TEST_F(SpriteUrlLoad, OnlyAnImageFromA200ResponseBuildsTheSprite) {
    const Bytes png = StripPNG();
    const Bytes page = {'<', 'h', 't', 'm', 'l', '>', 'n', 'o'};
    const struct {
        const char* name;
        int32_t status;
        Bytes body;
        bool deleted;  // the sprite was deleted while it downloaded
        double mapStatus;
        bool built;
        const char* printed;
    } cases[] = {
        {"an image", 200, png, false, 0, true, ""},
        {"an empty body", 200, {}, false, -1, false, ""},
        {"an error page", 404, page, false, -1, false, ""},
        {"an image with another status", 500, png, false, -1, false, ""},
        {"a body that is no image", 200, page, false, -1, false,
         "Failed to decode data in Sprite_Add http://127.0.0.1:8000/strip.png\n"},
        {"a sprite deleted meanwhile", 200, png, true, -1, false, ""},
    };
    for (const auto& c : cases) {
        output.clear();
        SpriteLoadOptions options;
        options.frames = 3;
        options.xOrigin = 4;
        options.yOrigin = 5;
        const int32_t index = Sprite_Add(kUrl, options);
        ASSERT_GE(index, 0) << c.name;
        // The slot is there at once, empty until the download completes.
        ASSERT_NE(Sprite_Get(index), nullptr) << c.name;
        EXPECT_EQ(Sprite_Get(index)->frameCount, 0) << c.name;
        HTTP_REQ_CONTEXT* get = TakeQueuedGet();
        ASSERT_NE(get, nullptr) << c.name;
        EXPECT_STREQ(get->m_pURL, kUrl) << c.name;
        if (c.deleted) Sprite_Delete(index);
        int kind = 0;
        const int32_t map = Respond(get, c.status, c.body, &kind);
        EXPECT_EQ(kind, 60) << c.name;
        EXPECT_EQ(MapText(map, "filename"), kUrl) << c.name;
        EXPECT_EQ(MapNumber(map, "id"), index) << c.name;
        EXPECT_EQ(MapNumber(map, "http_status"), c.status) << c.name;
        EXPECT_EQ(MapNumber(map, "status"), c.mapStatus) << c.name;
        EXPECT_EQ(output, c.printed) << c.name;
        if (c.built) {
            const CSprite* sprite = Sprite_Get(index);
            ASSERT_NE(sprite, nullptr);
            // 100 x 20 in 3 frames: 33 x 20, origin from the call.
            EXPECT_EQ(sprite->frameCount, 3);
            EXPECT_EQ(sprite->width, 33);
            EXPECT_EQ(sprite->height, 20);
            EXPECT_EQ(sprite->xOrigin, 4);
            EXPECT_EQ(sprite->yOrigin, 5);
            EXPECT_STREQ(Sprite_GetName(index), ("__newsprite" + std::to_string(index)).c_str());
        } else if (!c.deleted) {
            EXPECT_EQ(Sprite_Get(index)->frameCount, 0) << c.name;
        }
        DS_MapDestroy(map);
    }
}

// A download that reaches its sprite (a 200 response with a body, the slot
// still there) tells the instances showing the sprite to recompute their
// boxes, also when the body did not decode; the others leave them alone.
TEST_F(SpriteUrlLoad, ACompletedDownloadMarksTheInstancesOfItsSprite) {
    static std::vector<int32_t> marked;
    const SpriteInstancesDirtyRoutine installed =
        Sprite_InstallInstancesDirtyRoutine([](int32_t index) { marked.push_back(index); });
    const Bytes png = StripPNG();
    const Bytes page = {'<', 'h', 't', 'm', 'l', '>', 'n', 'o'};
    const struct {
        const char* name;
        int32_t status;
        Bytes body;
        bool deleted;
        bool marks;
    } cases[] = {
        {"an image", 200, png, false, true},
        {"a body that is no image", 200, page, false, true},
        {"an empty body", 200, {}, false, false},
        {"an error page", 404, page, false, false},
        {"a sprite deleted meanwhile", 200, png, true, false},
    };
    for (const auto& c : cases) {
        marked.clear();
        const int32_t index = Sprite_Add(kUrl, SpriteLoadOptions{});
        HTTP_REQ_CONTEXT* get = TakeQueuedGet();
        ASSERT_NE(get, nullptr) << c.name;
        if (c.deleted) Sprite_Delete(index);
        EXPECT_TRUE(marked.empty()) << c.name << ": marked before the download completed";
        int kind = 0;
        DS_MapDestroy(Respond(get, c.status, c.body, &kind));
        EXPECT_EQ(marked, c.marks ? std::vector<int32_t>{index} : std::vector<int32_t>{}) << c.name;
    }
    Sprite_InstallInstancesDirtyRoutine(installed);
}

// sprite_replace of a URL refills the sprite later: nothing is loaded at
// the call, which answers false, and the slot keeps its sprite.
TEST_F(SpriteUrlLoad, ReplacingFromAUrlStartsADownloadAndLoadsNothingYet) {
    const int32_t index = Sprite_Add(kUrl, SpriteLoadOptions{});
    int kind = 0;
    DS_MapDestroy(Respond(TakeQueuedGet(), 200, StripPNG(), &kind));
    EXPECT_FALSE(Sprite_Replace(index, kUrl, SpriteLoadOptions{}));
    HTTP_REQ_CONTEXT* get = TakeQueuedGet();
    ASSERT_NE(get, nullptr);
    EXPECT_STREQ(get->m_pURL, kUrl);
    EXPECT_EQ(Sprite_Get(index)->frameCount, 1);  // the first download's sprite, until this one completes
    const int32_t map = Respond(get, 200, StripPNG(), &kind);
    EXPECT_EQ(MapNumber(map, "status"), 0);
    EXPECT_EQ(Sprite_Get(index)->width, 100);
    DS_MapDestroy(map);
}

// A download still queued when the game ends is dropped, and its clean-up
// still frees what the starter handed it.
TEST_F(SpriteUrlLoad, AGetDroppedAtTheEndIsCleanedUp) {
    static int cleaned = 0;
    cleaned = 0;
    Http_Get(kUrl, nullptr, [](HTTP_REQ_CONTEXT*) { ++cleaned; }, nullptr, Http_GetConnectTimeout());
    Sprite_Add(kUrl, SpriteLoadOptions{});
    Http_Shutdown();
    EXPECT_EQ(cleaned, 1);
    EXPECT_EQ(Http_RequestListHead(), nullptr);
}

}  // namespace
