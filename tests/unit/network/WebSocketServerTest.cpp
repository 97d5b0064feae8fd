// Kind-6 servers accepting WebSocket clients: the upgrade and its accept
// value, unmasked frames back, fragments, pings, the framed protocol inside
// messages, and upgrade requests that are refused.
#include "NetTestSupport.h"

#include <set>
#include <string>

#include <unistd.h>

namespace {

using WebSocketServerTest = NetworkTest;

// The script peer plays the client here. The server's side moves on when the network is stepped,
// so Pump(3) runs before the peer's lines are read: the connection event (type 1) comes first,
// then two data events (type 3).
TEST_F(WebSocketServerTest, RawServerUpgradesAndExchangesMessages) {
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server_raw", {Num(6), Num(port), Num(2)});
    ASSERT_GE(server, 0);
    Peer peer({"python3", PeerScript("ws_peer.py"), "client", std::to_string(port), "raw"});
    std::vector<NetEvent> events = Pump(3);
    EXPECT_EQ(peer.ReadLine(), "accept ok");
    EXPECT_EQ(peer.ReadLine(), "pong");
    ASSERT_EQ(events.size(), 3u) << TakeLog();
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[1]["type"], "3");
    EXPECT_EQ(events[1].bufferBytes, "hi");
    EXPECT_EQ(events[1]["message_type"], "2");
    EXPECT_EQ(events[2].bufferBytes, "abcd");
    EXPECT_EQ(events[2]["message_type"], "1");
    // The event carries the socket id as text. Replies go to this accepted client's id and not to
    // the id of the listening server.
    const double client = std::stod(events[0]["socket"]);
    EXPECT_EQ(CallReal("network_send_raw", {Num(client), BufferOf("back"), Num(4), Num(2)}), 4);
    // 129 is 0x81, the first byte of a WebSocket frame with the FIN bit (0x80) and opcode 1, text.
    // It answers the last argument 2 of the send above, the same number that arrives as
    // message_type for text.
    EXPECT_EQ(peer.ReadLine(), "reply 129 back");
    std::string log;
    // The close shows up in the log during some later step, so the pieces are joined across steps.
    // With 100 steps 10 ms apart, a close that never comes fails the check below after about a
    // second instead of hanging.
    for (int i = 0; i < 100 && log.find("Connection closed, error code 1000") == std::string::npos; ++i) {
        PumpOnce();
        log += TakeLog();
        usleep(10 * 1000);
    }
    EXPECT_NE(log.find("Connection closed, error code 1000.\n"), std::string::npos) << log;
    EXPECT_EQ(peer.Wait(), 0);
}

// Same transport as the raw test, but the server is made without _raw, so a greeting is exchanged
// inside WebSocket messages before the connection counts. Those greeting messages must not surface
// as data: the two events are the connection and "hello".
TEST_F(WebSocketServerTest, FramedServerRunsTheHandshakeInsideMessages) {
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server", {Num(6), Num(port), Num(2)});
    ASSERT_GE(server, 0);
    Peer peer({"python3", PeerScript("ws_peer.py"), "client", std::to_string(port), "qxt"});
    std::vector<NetEvent> events = Pump(2);
    EXPECT_EQ(peer.ReadLine(), "accept ok");
    EXPECT_EQ(peer.ReadLine(), "greeting ok");
    EXPECT_EQ(peer.ReadLine(), "accepted");
    ASSERT_EQ(events.size(), 2u) << TakeLog();
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[1].bufferBytes, "hello");
    EXPECT_EQ(events[1]["message_type"], "1");
    const double client = std::stod(events[0]["socket"]);
    // No message type is passed here, unlike the raw send. The result 5 is the payload's length
    // alone, without the bytes that framing adds.
    EXPECT_EQ(CallReal("network_send_packet", {Num(client), BufferOf("world"), Num(5)}), 5);
    EXPECT_EQ(peer.ReadLine(), "reply True world");
    EXPECT_EQ(peer.Wait(), 0);
}

// Both ends live in this one process, so the same Pump drives client and server. The connect call
// returns 0 before the test pumps, and the single event that follows is the server's notice of the
// new client.
TEST_F(WebSocketServerTest, AGameConnectsToItsOwnServer) {
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server", {Num(6), Num(port), Num(2)});
    ASSERT_GE(server, 0);
    const double socket = CallReal("network_create_socket", {Num(6)});
    const std::string url = "ws://127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(CallReal("network_connect", {Num(socket), Str(url.c_str()), Num(0)}), 0) << TakeLog();
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u) << TakeLog();
    EXPECT_EQ(events[0]["type"], "1");
    const double client = std::stod(events[0]["socket"]);
    EXPECT_EQ(CallReal("network_send_packet", {Num(socket), BufferOf("to server"), Num(9)}), 9);
    EXPECT_EQ(CallReal("network_send_packet", {Num(client), BufferOf("to client"), Num(9)}), 9);
    events = Pump(2);
    ASSERT_EQ(events.size(), 2u) << TakeLog();
    // The two directions may be delivered in either order, so the payloads are compared as a set.
    // One payload arriving twice would collapse to a single element and fail the comparison.
    std::set<std::string> got{events[0].bufferBytes, events[1].bufferBytes};
    EXPECT_EQ(got, (std::set<std::string>{"to server", "to client"}));
}

TEST_F(WebSocketServerTest, RefusedUpgradeRequestsAreLoggedAndHungUp) {
    struct Case {
        const char* request;
        const char* reason;
    };
    // The backslashes are doubled, so the peer is handed the characters \r\n as text on its
    // command line and not real line ends. In the second case the name "connection" in lower case
    // is expected to count as not sent, so header names are matched by exact case.
    const Case cases[] = {
        {"POST / HTTP/1.1\\r\\nCookie: secret\\r\\n\\r\\n", "first packet isn't a HTTP request"},
        {"GET / HTTP/1.1\\r\\nUpgrade: websocket\\r\\nconnection: Upgrade\\r\\nSec-WebSocket-Key: a\\r\\n\\r\\n",
         "'Connection' was not sent"},
        {"GET / HTTP/1.1\\r\\nUpgrade: websocket\\r\\nConnection: Upgrade\\r\\n\\r\\n", "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\\r\\nUpgrade: h2c\\r\\nConnection: Upgrade\\r\\nSec-WebSocket-Key: a\\r\\n\\r\\n",
         "'Upgrade' is not 'websocket'"},
        {"GET / HTTP/1.1\\r\\nConnection: close\\r\\nUpgrade: websocket\\r\\nSec-WebSocket-Key: a\\r\\n\\r\\n",
         "'Connection' does not contain 'Upgrade'"},
        {"GET / HTTP/1.1\\r\\nConnection: Upgrade\\r\\nSec-WebSocket-Key: a\\r\\n\\r\\n", "'Upgrade' was not sent"},
    };
    // One server takes all the requests in turn, so a refused one must also leave it able to
    // answer the next.
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server_raw", {Num(6), Num(port), Num(8)});
    ASSERT_GE(server, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        Peer peer({"python3", PeerScript("ws_peer.py"), "request", std::to_string(port), c.request});
        std::string line;
        // Stepping and reading alternate because the server can refuse the request only while it
        // is stepped. ReadLine(10) waits briefly each time, and the 300 rounds bound the whole
        // wait.
        for (int i = 0; i < 300 && line.empty(); ++i) {
            PumpOnce();
            line = peer.ReadLine(10);
        }
        EXPECT_EQ(line, "hung up");
        const std::string log = TakeLog();
        // The closing bracket, full stop and line end are part of the searched text, so a reason
        // that merely starts the same way does not pass.
        EXPECT_NE(log.find(std::string("WS handshake failed (") + c.reason + ").\n"), std::string::npos) << log;
        // Only the request's first line is logged: headers may hold secrets.
        EXPECT_EQ(log.find("s e c r e t"), std::string::npos) << log;
    }
    EXPECT_TRUE(pending.empty());
}

}  // namespace
