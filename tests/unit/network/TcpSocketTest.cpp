// Script sockets and servers over loopback TCP against Python peers that
// speak the framed protocol from its byte tables.
#include "NetTestSupport.h"

#include <string>

namespace {

using TcpSocketTest = NetworkTest;

// Keeps the data events (type 3) in arrival order and skips connects and disconnects, so a test
// can compare the whole stream with one list.
std::vector<std::string> Payloads(const std::vector<NetEvent>& events) {
    std::vector<std::string> payloads;
    for (const NetEvent& event : events)
        if (event["type"] == "3") payloads.push_back(event.bufferBytes);
    return payloads;
}

TEST_F(TcpSocketTest, FramedClientHandshakesSendsAndSplitsTheStream) {
    const int32_t port = FreePort();
    Peer peer({"python3", PeerScript("qxt_peer.py"), "server", std::to_string(port), "2"});
    // The peer prints this once it is ready, so waiting for it keeps the connect from racing the
    // peer's start.
    ASSERT_EQ(peer.ReadLine(), "READY");
    const double socket = CallReal("network_create_socket", {Num(0)});
    ASSERT_GE(socket, 0);
    // The framed connect answers 0 after the login exchange and not merely after the TCP
    // connection: both handshake lines are in the log before any frame is pumped.
    EXPECT_EQ(CallReal("network_connect", {Num(socket), Str("127.0.0.1"), Num(port)}), 0);
    EXPECT_EQ(peer.ReadLine(), "login ok");
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Handshake step 1 completed."), std::string::npos) << log;
    EXPECT_NE(log.find("Handshake completed."), std::string::npos) << log;

    // The packet's payload plus the 12 header bytes went out.
    EXPECT_EQ(CallReal("network_send_packet", {Num(socket), BufferOf("hello"), Num(5)}), 17);
    EXPECT_EQ(peer.ReadLine(), "packet hello");
    EXPECT_EQ(CallReal("network_send_packet", {Num(socket), BufferOf("world!"), Num(6)}), 18);
    EXPECT_EQ(peer.ReadLine(), "packet world!");
    EXPECT_EQ(peer.ReadLine(), "done");

    // The two echoes come first, then packets the peer sends by itself. However the stream was cut
    // into reads, each packet must give one event with its own payload.
    const std::vector<std::string> expected = {"echo:hello", "echo:world!", "first", "second", "split-in-three"};
    std::vector<NetEvent> events = Pump(expected.size());
    EXPECT_EQ(Payloads(events), expected);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, 68);
    // On a socket the script connected itself, the id is that socket and there is no "server"
    // entry. The size counts the payload without the header: "echo:hello" is 10 bytes.
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(socket)));
    EXPECT_EQ(events[0]["size"], "10");
    EXPECT_EQ(events[0]["port"], std::to_string(port));
    EXPECT_FALSE(events[0].Has("server"));
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(TcpSocketTest, FramedServerAcceptsALoginSplitAcrossReads) {
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server", {Num(0), Num(port), Num(4)});
    ASSERT_GE(server, 0);
    Peer peer({"python3", PeerScript("qxt_peer.py"), "client", std::to_string(port)});
    // Nothing reaches the script before the login has matched; then the
    // packet behind the login in the same read, and two in one read.
    std::vector<NetEvent> events = Pump(4);
    EXPECT_EQ(peer.ReadLine(), "greeting ok 18");
    EXPECT_EQ(peer.ReadLine(), "accepted");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(server)));
    EXPECT_EQ(events[0]["port"], std::to_string(port));
    // The accepted client gets a slot of its own, different from the server's, and the script uses
    // it to answer.
    const std::string client = events[0]["socket"];
    EXPECT_NE(client, std::to_string(static_cast<int>(server)));
    ASSERT_EQ(Payloads(events), (std::vector<std::string>{"after-login", "one", "two"}));
    // Data from an accepted client carries the client's slot as its id and the listening socket as
    // "server", so a script can tell which server it came through.
    EXPECT_EQ(events[1]["id"], client);
    EXPECT_EQ(events[1]["server"], std::to_string(static_cast<int>(server)));
    // The 4 payload bytes plus the 12 header bytes make 16.
    EXPECT_EQ(CallReal("network_send_packet", {Num(std::stod(client)), BufferOf("pong"), Num(4)}), 16);
    EXPECT_EQ(peer.ReadLine(), "reply pong");

    // Garbage is dropped with the warning; the next packet still arrives,
    // then the disconnect.
    events = Pump(2);
    // Two events, not three: the malformed bytes must not reach the script as data, and they must
    // not close the connection, or the packet behind them would be lost.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].bufferBytes, "still-open");
    EXPECT_EQ(events[1]["type"], "2");
    EXPECT_EQ(events[1]["socket"], client);
    EXPECT_NE(TakeLog().find("WARNING: Discarding malformed data on socket " + client), std::string::npos);
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(TcpSocketTest, RawServerPostsConnectAtAcceptAndCarriesBytesAsTheyAre) {
    const int32_t port = FreePort();
    const double server = CallReal("network_create_server_raw", {Num(0), Num(port), Num(2)});
    ASSERT_GE(server, 0);
    Peer peer({"python3", PeerScript("qxt_peer.py"), "raw_client", std::to_string(port)});
    // No login is exchanged on a raw server, so the connect event comes straight from the accept
    // and the peer's first bytes follow as data.
    std::vector<NetEvent> events = Pump(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["type"], "1");
    EXPECT_EQ(events[1]["type"], "3");
    EXPECT_EQ(events[1].bufferBytes, "raw bytes");
    const double client = std::stod(events[0]["socket"]);
    // The result equals the payload length, 9, because a raw send adds no header.
    EXPECT_EQ(CallReal("network_send_raw", {Num(client), BufferOf("raw reply"), Num(9)}), 9);
    EXPECT_EQ(peer.ReadLine(), "reply raw reply");
    events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "2");
    EXPECT_EQ(peer.Wait(), 0);
}

}  // namespace
