// WebSocket connections with two outside implementations, Debian's node-ws
// and python3-websockets: as servers of the runner's client (echoes, their
// pings answered, fragments, closes with their codes) and as clients of a
// game's raw kind-6 server. Both enforce masking and the accept value, so
// a fault there ends their link with 1002 or fails their handshake.
#include "NetTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> NodeWsPeerArgv(std::vector<std::string> args) {
    std::vector<std::string> argv = {"env", "NODE_PATH=/usr/share/nodejs", "node", PeerScript("node_ws_peer.js")};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Debian's own interpreter, which has the python3-websockets module.
std::vector<std::string> PyWsPeerArgv(std::vector<std::string> args) {
    std::vector<std::string> argv = {"/usr/bin/python3", PeerScript("pyws_peer.py")};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

class WebSocketPeersTest : public NetworkTest {
protected:
    // Steps the network (at most 600 steps, 10 ms apart, so pings keep
    // being answered) until the peer prints `last`; every line it printed.
    std::vector<std::string> PumpUntilLine(Peer& peer, const std::string& last) {
        std::vector<std::string> lines;
        for (int step = 0; step < 600; ++step) {
            for (NetEvent& event : PumpOnce()) pending.push_back(std::move(event));
            m_log += TakeLog();
            const std::string line = peer.ReadLine(10);
            if (line.empty()) continue;
            lines.push_back(line);
            if (line == last) break;
        }
        return lines;
    }
    // Steps the network until the log holds `text` (bounded as above).
    bool PumpUntilLogged(const std::string& text) {
        for (int step = 0; step < 600 && m_log.find(text) == std::string::npos; ++step) {
            for (NetEvent& event : PumpOnce()) pending.push_back(std::move(event));
            m_log += TakeLog();
            usleep(10 * 1000);
        }
        return m_log.find(text) != std::string::npos;
    }
    std::string m_log;
};

bool PeerPrinted(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(WebSocketPeersTest, OutsideServersEchoAndCloseWithTheirCodes) {
    struct Case {
        const char* what;
        std::vector<std::string> (*argv)(std::vector<std::string>);
        const char* mode;
        std::vector<std::string> afterBye;  // lines the peer prints after "bye", before closing
        int closeCode;
    };
    const Case cases[] = {
        {"node-ws echo", NodeWsPeerArgv, "echo", {}, 1000},
        // Pings every 100 ms throughout; a pong that was not masked would
        // have ended the link with 1002.
        {"node-ws pinging every 100 ms", NodeWsPeerArgv, "ping", {"pong 5"}, 1000},
        // Pings and matches each pong's payload, then closes with 1001.
        {"python3-websockets", PyWsPeerArgv, "echo", {"pongs ok"}, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        const int32_t port = FreePort();
        Peer peer(c.argv({c.mode, std::to_string(port)}));
        ASSERT_EQ(peer.ReadLine(), "READY");
        const double socket = CallReal("network_create_socket", {Num(6)});
        const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/";
        ASSERT_EQ(CallReal("network_connect_raw", {Num(socket), Str(url.c_str()), Num(0)}), 0) << TakeLog();
        EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("hello"), Num(5), Num(2)}), 5);
        std::vector<NetEvent> events = Pump(1);
        ASSERT_EQ(events.size(), 1u) << TakeLog();
        EXPECT_EQ(events[0]["message_type"], "2");
        EXPECT_EQ(events[0].bufferBytes, "hello");
        const std::string binary("\x00\xff\x10", 3);
        EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf(binary), Num(3), Num(1)}), 3);
        events = Pump(1);
        ASSERT_EQ(events.size(), 1u) << TakeLog();
        EXPECT_EQ(events[0]["message_type"], "1");
        EXPECT_EQ(events[0].bufferBytes, binary);
        EXPECT_EQ(CallReal("network_send_raw", {Num(socket), BufferOf("bye"), Num(3), Num(2)}), 3);
        const std::string closed = "WebSocket connection closed, error code " + std::to_string(c.closeCode) + ".\n";
        EXPECT_TRUE(PumpUntilLogged(closed)) << m_log;
        // The client sends no close frame back; its socket's end closes the
        // link, which the peer sees as an abnormal close (1006), never as
        // a protocol error (1002) or a keep-alive time-out (1011).
        Call("network_destroy", {Num(socket)});
        const std::vector<std::string> lines = PumpUntilLine(peer, "closed 1006");
        EXPECT_TRUE(PeerPrinted(lines, "got text 5"));
        EXPECT_TRUE(PeerPrinted(lines, "got binary 3"));
        for (const std::string& line : c.afterBye) EXPECT_TRUE(PeerPrinted(lines, line)) << line;
        EXPECT_TRUE(PeerPrinted(lines, "closed 1006")) << ::testing::PrintToString(lines);
    }
}

TEST_F(WebSocketPeersTest, NodeFragmentsArriveAsOneMessageAndItsCloseCodeIsLogged) {
    const int32_t port = FreePort();
    Peer peer(NodeWsPeerArgv({"fragments", std::to_string(port)}));
    ASSERT_EQ(peer.ReadLine(), "READY");
    const double socket = CallReal("network_create_socket", {Num(6)});
    const std::string url = "ws://127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(CallReal("network_connect_raw", {Num(socket), Str(url.c_str()), Num(0)}), 0) << TakeLog();
    std::vector<NetEvent> events = Pump(2);
    ASSERT_EQ(events.size(), 2u) << TakeLog();
    EXPECT_EQ(events[0]["message_type"], "2");
    EXPECT_EQ(events[0].bufferBytes, "Hello world");
    EXPECT_EQ(events[1]["message_type"], "1");
    EXPECT_EQ(events[1].bufferBytes, std::string("\x01\x02", 2));
    Call("network_destroy", {Num(socket)});

    const int32_t closePort = FreePort();
    Peer closer(NodeWsPeerArgv({"close", std::to_string(closePort)}));
    ASSERT_EQ(closer.ReadLine(), "READY");
    const double second = CallReal("network_create_socket", {Num(6)});
    const std::string closeUrl = "ws://127.0.0.1:" + std::to_string(closePort);
    ASSERT_EQ(CallReal("network_connect_raw", {Num(second), Str(closeUrl.c_str()), Num(0)}), 0) << TakeLog();
    EXPECT_TRUE(PumpUntilLogged("WebSocket connection closed, error code 1001.\n")) << m_log;
    Call("network_destroy", {Num(second)});
    EXPECT_EQ(closer.ReadLine(), "closed 1006");
}

TEST_F(WebSocketPeersTest, OutsideClientsTalkToAGamesRawServer) {
    struct Case {
        const char* what;
        std::vector<std::string> (*argv)(std::vector<std::string>);
    };
    const Case cases[] = {{"node-ws", NodeWsPeerArgv}, {"python3-websockets", PyWsPeerArgv}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_log.clear();
        const int32_t port = FreePort();
        const double server = CallReal("network_create_server_raw", {Num(6), Num(port), Num(2)});
        ASSERT_GE(server, 0);
        Peer peer(c.argv({"client", "ws://127.0.0.1:" + std::to_string(port) + "/"}));
        std::vector<NetEvent> events = Pump(3);
        ASSERT_EQ(events.size(), 3u) << TakeLog();
        EXPECT_EQ(events[0]["type"], "1");
        EXPECT_EQ(events[1].bufferBytes, "hi");
        EXPECT_EQ(events[1]["message_type"], "2");
        EXPECT_EQ(events[2].bufferBytes, std::string("\x03\x04", 2));
        EXPECT_EQ(events[2]["message_type"], "1");
        const double client = std::stod(events[0]["socket"]);
        EXPECT_EQ(CallReal("network_send_raw", {Num(client), BufferOf("back"), Num(4), Num(2)}), 4);
        EXPECT_EQ(CallReal("network_send_raw", {Num(client), BufferOf("\x05\x06"), Num(2), Num(1)}), 2);
        EXPECT_TRUE(PumpUntilLogged("Connection closed, error code 1000.\n")) << m_log;
        // The server sends no close frame back: the client's link ends with
        // the server.
        Call("network_destroy", {Num(server)});
        const std::vector<std::string> lines = PumpUntilLine(peer, "closed 1006");
        EXPECT_EQ(lines, (std::vector<std::string>{"open", "reply text back", "reply binary 0506", "closed 1006"}));
    }
}

}  // namespace
