// WebSocket clients: URLs, frames and the accept value, then whole
// connections against Python servers written from RFC 6455.
#include "NetTestSupport.h"

#include <set>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "Files/Networking/WebSocket/WebSocketFrame.h"
#include "Files/Networking/WebSocket/WebSocketUrl.h"

namespace {

TEST(WebSocketUrlTest, ParsesAndFormatsTheTableOfCases) {
    struct Case {
        const char* text;
        bool secureByDefault;
        int secure;
        const char* host;
        int port;
        const char* path;
        const char* formatted;
    };
    const Case cases[] = {
        {"ws://host", false, 0, "host", 80, "/", "ws://host/"},
        {"wss://example.org:8443/chat?x=1", false, 1, "example.org", 8443, "/chat?x=1",
         "wss://example.org:8443/chat?x=1"},
        {"wss://h", false, 1, "h", 443, "/", "wss://h/"},
        {"ws:///h:81/p", false, 0, "h", 81, "/p", "ws://h:81/p"},
        {"h:9000", true, 1, "h", 9000, "/", "wss://h:9000/"},
        {"h/a/b", false, 0, "h", 80, "/a/b", "ws://h/a/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const WebSocketUrl url = WebSocketUrl_Parse(c.text, c.secureByDefault);
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
        EXPECT_EQ(WebSocketUrl_Format(url), c.formatted);
    }
    // Ports that are empty, not numeric, above 65535 or followed by other characters, a foreign
    // scheme, and an empty host. A wrong text must throw instead of falling back to a default.
    for (const char* bad : {"ws://host:", "ws://host:x", "ws://host:70000", "http://host", "ws://", "ws://:80", "ws://h:80x"}) {
        SCOPED_TRACE(bad);
        // A text that is wrongly accepted is recorded as a failure and the loop goes on. The error
        // must quote the whole input, so that it can be found in a log.
        try {
            WebSocketUrl_Parse(bad, false);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Invalid WebSocket URL '") + bad + "'");
        }
    }
}

TEST(WebSocketFrameTest, HeaderSizesFollowThePayloadLength) {
    struct Case {
        int64_t length;
        int64_t header;
    };
    // The lengths sit on the borders of the three encodings: up to 125 fits in the second byte, up
    // to 65535 takes two more bytes, and anything larger takes eight. Masking adds a 4-byte key,
    // so 126 masked bytes need a header of 8 and a frame of 134.
    for (const Case c : {Case{0, 2}, Case{125, 2}, Case{126, 4}, Case{65535, 4}, Case{65536, 10}}) {
        for (const bool masked : {false, true}) {
            SCOPED_TRACE(std::to_string(c.length) + (masked ? " masked" : ""));
            const std::string payload(static_cast<size_t>(c.length), 'p');
            int64_t size = 0;
            // The first call has no output buffer: it returns false but stores the size needed.
            // The second call then fills a buffer of exactly that size.
            EXPECT_FALSE(WebSocket_BuildFrame(nullptr, &size, payload.data(), c.length, masked, true));
            const int64_t header = c.header + (masked ? 4 : 0);
            ASSERT_EQ(size, header + c.length);
            std::string frame(static_cast<size_t>(size), '\0');
            auto* bytes = reinterpret_cast<uint8_t*>(frame.data());
            ASSERT_TRUE(WebSocket_BuildFrame(bytes, &size, payload.data(), c.length, masked, true));
            // 0x81 is the final-fragment bit together with the text opcode, 1.
            EXPECT_EQ(bytes[0], 0x81);
            WebSocketFrameHeader parsed;
            ASSERT_EQ(WebSocket_ReadFrameHeader(bytes, size, &parsed), 1);
            EXPECT_EQ(parsed.headerSize, header);
            EXPECT_EQ(parsed.payloadLength, static_cast<uint64_t>(c.length));
            EXPECT_EQ(parsed.masked, masked);
            // Unmasking works in place, so the payload can be compared directly afterwards. It
            // must start right behind the header, where the masked bytes begin.
            if (masked) WebSocket_Unmask(bytes + header, parsed.payloadLength, parsed.key);
            EXPECT_EQ(frame.substr(static_cast<size_t>(header)), payload);
            // One byte short of the header is not a header yet.
            EXPECT_EQ(WebSocket_ReadFrameHeader(bytes, header - 1, &parsed), 0);
        }
    }
    // A frame announcing 2^63 bytes is refused, not waited for.
    const uint8_t huge[10] = {0x82, 127, 0x80, 0, 0, 0, 0, 0, 0, 0};
    WebSocketFrameHeader parsed;
    // All ten header bytes are present, so the answer cannot be 0, which asks for more data. The
    // length code 127 announces an eight-byte length, and its top bit, which the protocol forbids,
    // is set.
    EXPECT_EQ(WebSocket_ReadFrameHeader(huge, sizeof huge, &parsed), -1);
}

TEST(WebSocketFrameTest, AcceptValueIsRfcExample) {
    // The worked example of RFC 6455, section 1.3 (Python's hashlib agrees).
    EXPECT_EQ(WebSocket_AcceptValue("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

using WebSocketClientTest = NetworkTest;

TEST_F(WebSocketClientTest, EchoesTextAndBinaryAnswersPingsAndSeesTheClose) {
    const int32_t port = FreePort();
    Peer peer({"python3", PeerScript("ws_peer.py"), "echo", std::to_string(port)});
    ASSERT_EQ(peer.ReadLine(), "READY");
    // Kind 6 makes a WebSocket client. The port argument of the connect below is 0 because the URL
    // already carries the port.
    const double socket = CallReal("network_create_socket", {Num(6)});
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/chat";
    ASSERT_EQ(CallReal("network_connect_raw", {Num(socket), Str(url.c_str()), Num(0)}), 0) << TakeLog();
    EXPECT_EQ(peer.ReadLine(), "request GET /chat HTTP/1.1 127.0.0.1:" + std::to_string(port) + " ok");
    // The last argument selects the message form: 2 sends text and 1 sends binary, and events
    // report the same numbers in "message_type". The wire opcodes that the peer prints are the
    // other way round, 1 for text and 2 for binary.
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("hello"), Num(5), Num(2)}), 5);
    std::vector<NetEvent> events = Pump(1);
    // The server's ping is answered masked at the client's next read, before
    // or after the message already on its way.
    std::set<std::string> seen{peer.ReadLine(), peer.ReadLine()};
    EXPECT_EQ(seen, (std::set<std::string>{"pong", "got 1 hello"}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "3");
    EXPECT_EQ(events[0]["message_type"], "2");
    EXPECT_EQ(events[0].bufferBytes, "hello");
    // The length is given because the data starts with a zero byte; built from the pointer alone,
    // the string would be empty.
    const std::string binary("\x00\xff\x10", 3);
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf(binary), Num(3), Num(1)}), 3);
    events = Pump(1);
    EXPECT_EQ(peer.ReadLine(), "got 2 00ff10");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["message_type"], "1");
    EXPECT_EQ(events[0].bufferBytes, binary);
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("bye"), Num(3), Num(2)}), 3);
    EXPECT_EQ(peer.ReadLine(), "got 1 bye");
    std::string log;
    // The close is noticed while pumping, so the log is gathered over at most 100 frames, about a
    // second, until the code shows up.
    for (int i = 0; i < 100 && log.find("error code 1001") == std::string::npos; ++i) {
        PumpOnce();
        log += TakeLog();
        usleep(10 * 1000);
    }
    EXPECT_NE(log.find("WebSocket connection closed, error code 1001.\n"), std::string::npos) << log;
    EXPECT_EQ(peer.ReadLine(), "DONE");
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(WebSocketClientTest, FragmentsAroundAPingArriveAsOneMessageInTheBackground) {
    const int32_t port = FreePort();
    Peer peer({"python3", PeerScript("ws_peer.py"), "fragments", std::to_string(port)});
    ASSERT_EQ(peer.ReadLine(), "READY");
    const double socket = CallReal("network_create_socket", {Num(6)});
    const std::string url = "ws://127.0.0.1:" + std::to_string(port);
    // The background connect returns the socket's index at once. Whether it worked arrives later
    // as an event of type 4.
    EXPECT_EQ(CallReal("network_connect_raw_async", {Num(socket), Str(url.c_str()), Num(0)}), socket);
    // One connect result and two messages. The fragments must be joined into a single event, and
    // the ping between them must neither end the message nor show up as data.
    std::vector<NetEvent> events = Pump(3);
    ASSERT_EQ(events.size(), 3u) << TakeLog();
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "1");
    EXPECT_EQ(events[1].bufferBytes, "Hello world");
    EXPECT_EQ(events[1]["message_type"], "2");
    EXPECT_EQ(events[2].bufferBytes, std::string("\x01\x02"));
    EXPECT_EQ(events[2]["message_type"], "1");
    // This URL has no path, so the request asks for "/".
    EXPECT_EQ(peer.ReadLine(), "request GET / HTTP/1.1 127.0.0.1:" + std::to_string(port) + " ok");
    EXPECT_EQ(peer.ReadLine(), "pong");
    EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("done"), Num(4), Num(2)}), 4);
    EXPECT_EQ(peer.ReadLine(), "got 1 done");
}

TEST_F(WebSocketClientTest, RefusedUpgradesFailTheConnect) {
    struct Case {
        const char* mode;
        // Pieces of text that must all appear in the log, in any order. The "notfound" row expects
        // the status line and the lines of the answer's body to be logged one by one.
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"badaccept", {"WebSocket upgrade refused (Sec-WebSocket-Accept does not match)."}},
        {"noheaders", {"WebSocket upgrade refused (Sec-WebSocket-Accept does not match)."}},
        {"notfound", {"): HTTP/1.1 404 Not Found\n", "): not\n", "): here\n"}},
    };
    // A limit on the connect's wait, so that a peer that never completes the upgrade cannot hold
    // up the test for long.
    Call("network_set_config", {Num(0), Num(5000)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const int32_t port = FreePort();
        Peer peer({"python3", PeerScript("ws_peer.py"), c.mode, std::to_string(port)});
        ASSERT_EQ(peer.ReadLine(), "READY");
        const double socket = CallReal("network_create_socket", {Num(6)});
        const std::string url = "ws://127.0.0.1:" + std::to_string(port);
        // The TCP connection itself succeeds here. A wrong or absent accept value, or a status
        // other than an upgrade, must still turn the whole connect into -1.
        EXPECT_EQ(CallReal("network_connect_raw", {Num(socket), Str(url.c_str()), Num(0)}), -1);
        const std::string log = TakeLog();
        for (const std::string& line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << log;
        Call("network_destroy", {Num(socket)});
    }
    const double socket = CallReal("network_create_socket", {Num(6)});
    // The foreign scheme is turned down while the URL is parsed, so no peer has to be running for
    // this case.
    EXPECT_EQ(CallReal("network_connect_raw", {Num(socket), Str("http://127.0.0.1"), Num(0)}), -1);
    EXPECT_NE(TakeLog().find("Unable to parse WebSocket URL 'http://127.0.0.1'\n"), std::string::npos);
}

TEST_F(WebSocketClientTest, FramedPacketsAndTheHandshakeTravelInsideMessages) {
    const int32_t port = FreePort();
    Peer peer({"python3", PeerScript("ws_peer.py"), "qxt", std::to_string(port)});
    ASSERT_EQ(peer.ReadLine(), "READY");
    const double socket = CallReal("network_create_socket", {Num(6)});
    // The URL names no scheme, so the default applies; the request line seen by the peer shows
    // that the port and path are still taken from it.
    const std::string url = "127.0.0.1:" + std::to_string(port) + "/game";
    // The framed connect runs the upgrade first and then the login inside WebSocket messages, and
    // it answers 0 when both have succeeded.
    ASSERT_EQ(CallReal("network_connect", {Num(socket), Str(url.c_str()), Num(0)}), 0) << TakeLog();
    EXPECT_EQ(peer.ReadLine(), "request GET /game HTTP/1.1 127.0.0.1:" + std::to_string(port) + " ok");
    EXPECT_EQ(peer.ReadLine(), "login ok");
    // The payload size, without the packet's header.
    EXPECT_EQ(CallReal("network_send_packet", {Num(socket), BufferOf("hello"), Num(5)}), 5);
    EXPECT_EQ(peer.ReadLine(), "packet True hello");
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    // The packet header is removed after the WebSocket frame, so the script sees the bare payload.
    // The message counts as binary (1), although its content is text.
    EXPECT_EQ(events[0].bufferBytes, "hello");
    EXPECT_EQ(events[0]["message_type"], "1");
}

}  // namespace
