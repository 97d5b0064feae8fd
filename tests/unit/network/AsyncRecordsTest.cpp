// The request list's posters and the response-header parser.
#include "NetTestSupport.h"

#include <cstring>
#include <string>

#include "Files/Code/SharedString.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"

namespace {

using AsyncRecordsTest = NetworkTest;

int32_t MapOf(const char* key, double value) { return DS_CreateMapWithPairs(1, key, value, nullptr); }

// Builds its map when the pump calls it, hands it over through the out parameter and returns the
// event kind.
int CallbackEvent(HTTP_REQ_CONTEXT*, void*, int32_t* map) {
    *map = MapOf("from", 3);
    return 70;
}

TEST_F(AsyncRecordsTest, EventsArriveInTheirOrderAndACallbackGoesFirst) {
    Async_PostEvent(MapOf("from", 1), 68);
    Async_PostEvent(MapOf("from", 2), 62);
    // Posted last but expected first: callbacks are served before the two plain events, which keep
    // their own order.
    Async_PostCallback(CallbackEvent, nullptr);
    std::vector<NetEvent> events = PumpOnce();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["from"], "3");
    EXPECT_EQ(events[0].kind, 70);
    EXPECT_EQ(events[1]["from"], "1");
    EXPECT_EQ(events[1].kind, 68);
    EXPECT_EQ(events[2]["from"], "2");
    // A second pump finds nothing, so each event is delivered just once.
    EXPECT_TRUE(PumpOnce().empty());
}

// Parses a header block into a new record's map; the entries as text.
std::map<std::string, std::string> Parse(const char* block) {
    HTTP_REQ_CONTEXT record("http://example/", 0, nullptr, nullptr, nullptr, false);
    record.CreateResponseHeaders();
    // The parser takes a writable buffer, so the literal is copied first.
    std::string text = block;
    record.ParseResponseHeaders(text.data());
    std::map<std::string, std::string> entries;
    {
        // The lock covers the whole walk over the map's nodes and ends with this block, before the
        // record is unlinked.
        DsLockScope lock;
        CDS_Map* map = DS_GetMap(record.m_ResponseHeaders);
        for (DsMapNode* node = map->FindFirst(); node != nullptr; node = map->Next(node))
            entries[SharedString_Text(node->key.str)] = SharedString_Text(node->value.str);
    }
    // Unlinked by hand: the record is the first of the list.
    Http_UnlinkRequest(nullptr, &record);
    return entries;
}

TEST_F(AsyncRecordsTest, HeaderBlocksGiveTheirFirstValues) {
    using Entries = std::map<std::string, std::string>;
    // A line needs a colon followed by a space to count, so the status line, "Bare" and
    // "NoSpace:value" give no entry. The name ends at the first such colon, which leaves "has:
    // colons" whole, and of two equal names the first value stays.
    struct { const char* block; Entries expected; } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Dup: first\r\nX-Dup: second\r\n\r\n",
         {{"Content-Type", "text/plain"}, {"X-Dup", "first"}}},
        {"Only-Line: no line end at all", {{"Only-Line", "no line end at all"}}},
        {"Bare\nLines: split at line feeds\rAnd: returns", {{"Lines", "split at line feeds"}, {"And", "returns"}}},
        {"NoSpace:value\r\nValue: has: colons\r\n", {{"Value", "has: colons"}}},
        {"", {}},
        {"\r\n\r\n\r\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.block), c.expected) << c.block;
}

TEST_F(AsyncRecordsTest, AHeaderMapTheScriptDestroyedIsReportedAndLeftAlone) {
    int32_t reused = -1;
    std::vector<int32_t> others;
    {
        HTTP_REQ_CONTEXT record(nullptr, 0, nullptr, nullptr, nullptr, false);
        record.CreateResponseHeaders();
        // Frees the map behind the record's back; the record still keeps the old number.
        DS_MapDestroy(record.m_ResponseHeaders);
        // The script's next maps take the freed slot.
        for (int i = 0; i < 1000 && reused != record.m_ResponseHeaders; ++i) {
            // New maps are made until one gets the old number, at most 1000 of them. All are kept,
            // both to move on to further slots and to destroy them at the end.
            others.push_back(DS_CreateMapWithPairs(1, "kept", 1.0, nullptr));
            if (others.back() == record.m_ResponseHeaders) reused = others.back();
        }
        // Without the reuse the rest would prove nothing, since a plain lookup of the number would
        // fail anyway.
        ASSERT_EQ(reused, record.m_ResponseHeaders);
        std::string block = "Key: value";
        record.ParseResponseHeaders(block.data());
        // The number leads to a living map again, yet the parser must see that it is not the
        // record's own and leave it alone.
        EXPECT_EQ(TakeLog(), "Unable to find ResponseHeaders map\n");
        // The record is a local, so it has to leave the request list before the block ends.
        Http_UnlinkRequest(nullptr, &record);
    }
    // The script's map in the reused slot outlives the record.
    EXPECT_NE(DS_GetMap(reused), nullptr);
    for (int32_t map : others) DS_MapDestroy(map);
}

TEST_F(AsyncRecordsTest, HexDumpsShowSixteenBytesALine) {
    // These are 17 bytes: 16 fill the first line, and the last "t" goes on a second line at offset
    // 0x10. The prefix stands on the first line alone, and ":" and "-" are shown as dots.
    const std::string bytes = "QX:Kelvar-Connect";
    Net_HexDump("RCV : ", reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(TakeLog(),
              "RCV : 00000000 ::  51 58 3a 4b 65 6c 76 61 72 2d 43 6f 6e 6e 65 63\t Q X . K e l v a r . C o n n e c\n"
              "00000010 ::  74\t t\n");
}

}  // namespace
