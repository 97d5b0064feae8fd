// The HTTP built-ins and transport against a Python HTTP/1.1 server that
// logs the requests it receives.
#include "NetTestSupport.h"

#include <fstream>
#include <sstream>
#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSTables.h"

namespace {

class HttpTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        port = FreePort();
        server.emplace(std::vector<std::string>{"python3", PeerScript("http_peer.py"), std::to_string(port)});
        ASSERT_EQ(server->ReadLine(), "READY");
    }
    void TearDown() override {
        server.reset();
        NetworkTest::TearDown();
    }
    RValue Url(const std::string& path) { return Str(("http://127.0.0.1:" + std::to_string(port) + path).c_str()); }
    // The server's next request line, without its body preview.
    std::string NextRequest() {
        std::string line = server->ReadLine();
        while (line.rfind("REQ ", 0) != 0 && !line.empty()) line = server->ReadLine();
        return line;
    }

    int32_t port = 0;
    std::optional<Peer> server;
};

TEST_F(HttpTest, AGetDeliversItsBodyStatusAndHeaders) {
    const double id = CallReal("http_get", {Url("/text")});
    ASSERT_GE(id, 0);
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    const NetEvent& event = events[0];
    EXPECT_EQ(event.kind, 62);
    EXPECT_EQ(event["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(event["url"], "http://127.0.0.1:" + std::to_string(port) + "/text");
    EXPECT_EQ(event["result"], "hello http");
    EXPECT_EQ(event["http_status"], "200");
    EXPECT_EQ(event["status"], "0");
    // Names as the server wrote them; a repeated one keeps its first value.
    EXPECT_EQ(event.headers.at("X-Dup"), "first");
    EXPECT_EQ(event.headers.at("X-Mixed-Case"), "Yes");
    EXPECT_EQ(event.headers.at("Content-Length"), "10");
    EXPECT_EQ(NextRequest(), "REQ GET /text length=0 body= ua=libcurl-agent/1.0");
}

TEST_F(HttpTest, RequestsOfOneFrameRunInOrderWithConsecutiveIds) {
    const double first = CallReal("http_get", {Url("/text")});
    const double second = CallReal("http_get", {Url("/missing")});
    const double third = CallReal("http_post_string", {Url("/echo"), Str("zzzz")});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    std::vector<NetEvent> events = Pump(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(first)));
    EXPECT_EQ(events[1]["id"], std::to_string(static_cast<int>(second)));
    EXPECT_EQ(events[1]["http_status"], "404");
    EXPECT_EQ(events[1]["result"], "not here");
    EXPECT_EQ(events[2]["result"], "length=4 all=z");
    EXPECT_EQ(NextRequest(), "REQ GET /text length=0 body= ua=libcurl-agent/1.0");
    EXPECT_EQ(NextRequest(), "REQ GET /missing length=0 body= ua=libcurl-agent/1.0");
    EXPECT_EQ(NextRequest(), "REQ POST /echo length=4 body=zzzz ua=libcurl-agent/1.0");
}

TEST_F(HttpTest, LargeBodiesGoBothWaysWhole) {
    CallReal("http_get", {Url("/big")});
    const std::string post(200 * 1024, 'p');
    CallReal("http_post_string", {Url("/echo"), Str(post.c_str())});
    std::vector<NetEvent> events = Pump(2);
    ASSERT_EQ(events.size(), 2u);
    std::string expected;
    for (int i = 0; i < 300 * 1024 / 16; ++i) expected += "0123456789abcdef";
    EXPECT_EQ(events[0]["result"], expected);
    EXPECT_EQ(events[1]["result"], "length=204800 all=p");
    EXPECT_NE(TakeLog().find("Growing http buffer to "), std::string::npos);
}

TEST_F(HttpTest, TransportFailuresAndRefusedUrls) {
    const double id = CallReal("http_get", {Str(("http://127.0.0.1:" + std::to_string(FreePort()) + "/").c_str())});
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(events[0]["http_status"], "0");
    EXPECT_EQ(events[0]["status"], "-1");
    EXPECT_NE(TakeLog().find("Http Error: "), std::string::npos);
    for (const char* url : {"ftp://127.0.0.1/", "HTTP://127.0.0.1/", "Https://127.0.0.1/", "127.0.0.1", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(CallReal("http_get", {Str(url)}), -1);
        EXPECT_EQ(CallReal("http_post_string", {Str(url), Str("x")}), -1);
        EXPECT_EQ(CallReal("http_get_file", {Str(url), Str("f.txt")}), -1);
    }
    EXPECT_EQ(CallReal("http_get", {Num(5)}), -1);
    EXPECT_TRUE(Pump(1, 5).empty());
}

TEST_F(HttpTest, AnEmptyBodyIsAFailedResultEvenWithStatus200) {
    CallReal("http_get", {Url("/empty")});
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["http_status"], "200");
    EXPECT_EQ(events[0]["status"], "-1");
    EXPECT_EQ(events[0]["result"], "");
}

TEST_F(HttpTest, ASilentServerEndsAsATransportErrorAndLaterRequestsStillRun) {
    Call("http_set_connect_timeout", {Num(1000)});
    CallReal("http_get", {Url("/silent")});
    CallReal("http_get", {Url("/text")});
    std::vector<NetEvent> events = Pump(2, 600);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["http_status"], "0");
    EXPECT_EQ(events[1]["result"], "hello http");
    Call("http_set_connect_timeout", {Num(60000)});
}

TEST_F(HttpTest, ConnectTimeoutIsClamped) {
    struct { double set; double got; } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {600000, 600000}, {10000000, 600000}, {2500, 2500}};
    for (const auto& c : cases) {
        Call("http_set_connect_timeout", {Num(c.set)});
        EXPECT_EQ(CallReal("http_get_connect_timeout", {}), c.got) << c.set;
    }
    Call("http_set_connect_timeout", {Num(60000)});
    EXPECT_EQ(CallText("http_get_request_crossorigin", {}), "");
}

RValue MapWith(const std::vector<std::pair<const char*, const char*>>& entries) {
    const int32_t map = DS_CreateMapWithPairs(0);
    for (const auto& [key, value] : entries) DS_MapAddStringByIndex(map, key, value);
    return Num(map);
}

TEST_F(HttpTest, RequestsWithHeaderMapsAndBufferBodies) {
    // A lower-case content-length of 4 sends 4 bytes of a 10-byte buffer.
    RValue headers = MapWith({{"content-length", "4"}, {"X-Custom", "custom value"}});
    CallReal("http_request", {Url("/echo"), Str("PUT"), headers, BufferOf("0123456789")});
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(NextRequest(), "REQ PUT /echo length=4 body=0123 ua=libcurl-agent/1.0");
    EXPECT_EQ(server->ReadLine(), "HDR X-Custom: custom value");
    // A Content-Length above the body's bytes is cut to them.
    RValue tooLong = MapWith({{"Content-Length", "400"}});
    CallReal("http_request", {Url("/echo"), Str("POST"), tooLong, Str("abcdef")});
    events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(NextRequest(), "REQ POST /echo length=6 body=abcdef ua=libcurl-agent/1.0");
    DS_MapDestroy(static_cast<int32_t>(headers.real));
    DS_MapDestroy(static_cast<int32_t>(tooLong.real));
}

TEST_F(HttpTest, AnEmptyBufferReceivesTheResponse) {
    const int32_t index = Buffer_Create(1, BUFFER_GROW, 1);
    Buffer_Get(index)->m_UsedSize = 0;
    RValue buffer;
    RValue_InitRef(&buffer, REFKIND_BUFFER, index);
    CallReal("http_request", {Url("/text"), Str("GET"), Num(-1), buffer});
    EXPECT_EQ(Buffer_Get(index)->m_InUse, 1);
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["result"], "10");
    EXPECT_EQ(events[0]["contentLength"], "10");
    EXPECT_EQ(events[0]["sizeDownloaded"], "10");
    IBuffer* filled = Buffer_Get(index);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(filled->m_pData), 10), "hello http");
    EXPECT_EQ(filled->m_InUse, 0);
    Buffer_Free(index);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(HttpTest, GetFileWritesTheBodyIntoTheSaveArea) {
    CallReal("http_get_file", {Url("/text"), Str("downloads/page.txt")});
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["status"], "0");
    const std::string path = events[0]["result"];
    EXPECT_NE(path.find("downloads/page.txt"), std::string::npos);
    EXPECT_EQ(ReadFile(path), "hello http");
    // A file where the directory should be: the write fails and says so.
    CallReal("http_get_file", {Url("/text"), Str("downloads/page.txt/inside.txt")});
    events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["status"], "-1");
    EXPECT_NE(events[0]["result"].find("inside.txt"), std::string::npos);
}

TEST_F(HttpTest, DownloadsOfOtherSubsystemsUseTheRealClient) {
    static int status = -1;
    static std::string body;
    Http_Get(("http://127.0.0.1:" + std::to_string(port) + "/text").c_str(),
             [](HTTP_REQ_CONTEXT* request, void*, int32_t*) {
                 status = request->m_Status;
                 body.assign(reinterpret_cast<const char*>(request->m_pData),
                             static_cast<size_t>(request->m_BytesReceived));
                 return 0;
             },
             nullptr, nullptr, Http_GetConnectTimeout());
    Pump(1);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "hello http");
}

}  // namespace
