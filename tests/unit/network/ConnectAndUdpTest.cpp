// Background connects and their result events, handshake time-outs, and
// UDP sockets and servers against Python peers.
#include "NetTestSupport.h"

#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Networking/Sockets/zzSocket.h"

namespace {

using ConnectTest = NetworkTest;
using UdpTest = NetworkTest;
using ResolveTest = NetworkTest;

TEST_F(ConnectTest, AsyncConnectAnswersAtOnceAndReportsInALaterFrame) {
    const int32_t port = FreePort();
    Peer peer({"python3", PeerScript("qxt_peer.py"), "server", std::to_string(port), "0"});
    // The peer prints READY once it can be reached; connecting earlier could be refused.
    ASSERT_EQ(peer.ReadLine(), "READY");
    const double socket = CallReal("network_create_socket", {Num(0)});
    // The call answers with the socket's own number while the connect is still under way. Success
    // or failure follows as an event.
    EXPECT_EQ(CallReal("network_connect_async", {Num(socket), Str("127.0.0.1"), Num(port)}), socket);
    std::vector<NetEvent> events = Pump(1);
    // Just checked for not being empty, because the peer's first packets may arrive in the same
    // pump as the connect result.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "1");
    EXPECT_EQ(events[0]["socket"], events[0]["id"]);
    EXPECT_EQ(events[0]["port"], std::to_string(port));
    EXPECT_EQ(peer.ReadLine(), "login ok");
    // The packets that followed the handshake arrive as data.
    events = Pump(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].bufferBytes, "first");
}

TEST_F(ConnectTest, AsyncRawConnectToNobodyReportsFailure) {
    const double socket = CallReal("network_create_socket", {Num(0)});
    const double started = CallReal("network_connect_raw_async", {Num(socket), Str("127.0.0.1"), Num(FreePort())});
    // A refusal on loopback may be known during the call or only later, so both outcomes are
    // accepted: a negative result with a log line, or a failed connect event.
    if (started < 0) {
        // The refusal came back at once: nothing is pending.
        EXPECT_NE(TakeLog().find("Connection to 127.0.0.1 failed"), std::string::npos);
        return;
    }
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "0");
}

TEST_F(ConnectTest, AGreetingThatNeverComesTimesOut) {
    const int32_t port = FreePort();
    Peer peer({"python3", PeerScript("qxt_peer.py"), "silent", std::to_string(port)});
    ASSERT_EQ(peer.ReadLine(), "READY");
    // Shortens the handshake time-out so that a silent peer is given up quickly. The setting is
    // shared by later tests, so it is raised again at the end.
    Call("network_set_config", {Num(0), Num(300)});
    const double socket = CallReal("network_create_socket", {Num(0)});
    // The peer accepts the connection but sends no greeting, so the blocking connect fails in the
    // first handshake step and not in TCP.
    EXPECT_EQ(CallReal("network_connect", {Num(socket), Str("127.0.0.1"), Num(port)}), -1);
    EXPECT_NE(TakeLog().find("Handshake step 1 timed out (start="), std::string::npos);
    // In the background the same time-out ends in a failed connect result.
    const double other = CallReal("network_create_socket", {Num(0)});
    // The first silent peer still has its port, so the second one listens on the next.
    Peer second({"python3", PeerScript("qxt_peer.py"), "silent", std::to_string(port + 1)});
    ASSERT_EQ(second.ReadLine(), "READY");
    EXPECT_EQ(CallReal("network_connect_async", {Num(other), Str("127.0.0.1"), Num(port + 1)}), other);
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["succeeded"], "0");
    EXPECT_NE(TakeLog().find("Handshake step 1 timed out"), std::string::npos);
    Call("network_set_config", {Num(0), Num(50000)});
}

TEST_F(ConnectTest, AGreetingWithoutItsNulFailsStepOne) {
    const int32_t port = FreePort();
    // A plain socket stands in for the Python peer here, because the test needs control over the
    // exact bytes of the greeting.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    const double socket = CallReal("network_create_socket", {Num(0)});
    // Accepted by the kernel at once; the 18 bytes wait in the socket.
    const int client = [&] {
        // Connect and accept run on the same thread, so the connect has to return before any
        // greeting has been sent. The setting is switched on for this one call and then put back
        // to 0.
        Call("network_set_config", {Num(1), Num(1)});
        CallReal("network_connect", {Num(socket), Str("127.0.0.1"), Num(port)});
        Call("network_set_config", {Num(1), Num(0)});
        return accept(listener, nullptr, nullptr);
    }();
    ASSERT_GE(client, 0);
    // The greeting text has 17 characters and a NUL should be the 18th byte. An exclamation mark
    // takes its place, so the length is right and the format is not.
    ASSERT_EQ(write(client, "QX:Kelvar-Connect!", 18), 18);
    // The pump reads the waiting bytes and carries the handshake on, which ends in a failed
    // connect event.
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "0");
    EXPECT_NE(TakeLog().find("Handshake step 1 failed (format mismatch)."), std::string::npos);
    close(client);
    close(listener);
}

TEST_F(ConnectTest, WebSocketConnectsToNobodyFail) {
    for (int kind : {6, 7}) {
        SCOPED_TRACE(kind);
        const double socket = CallReal("network_create_socket", {Num(kind)});
        EXPECT_EQ(CallReal("network_connect", {Num(socket), Str("ws://127.0.0.1/"), Num(FreePort())}), -1);
        // The failed connect leaves the socket number usable in calls, but sending on it must
        // report -1.
        EXPECT_EQ(CallReal("network_send_packet", {Num(socket), BufferOf("x"), Num(1)}), -1);
        const double started = CallReal("network_connect_async", {Num(socket), Str("ws://127.0.0.1/"), Num(FreePort())});
        if (started < 0) continue;  // refused at once: nothing is pending
        std::vector<NetEvent> events = Pump(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["type"], "4");
        EXPECT_EQ(events[0]["succeeded"], "0");
    }
}

TEST_F(UdpTest, FramedAndRawDatagramsGoOutAndComeBack) {
    const int32_t port = FreePort(true);
    // The 4 matches the four datagrams sent below: the peer echoes each one and is expected to
    // exit with 0 after the last.
    Peer peer({"python3", PeerScript("qxt_peer.py"), "udp_echo", std::to_string(port), "4"});
    ASSERT_EQ(peer.ReadLine(), "READY");
    const double socket = CallReal("network_create_socket", {Num(1)});
    // The result counts the header as well: 12 bytes of header and 6 of data make 18.
    EXPECT_EQ(CallReal("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(port), BufferOf("framed"), Num(6)}), 18);
    // struct.pack("<III", 0xDEADC0DE, 12, 6).hex() is dec0adde0c00000006000000; the peer shows 16 bytes.
    EXPECT_EQ(peer.ReadLine(), "datagram 18 dec0adde0c000000060000006672616d");
    // The raw call adds no header, so 5 bytes stay 5. The host is given as a name here, which
    // sends it through name lookup too.
    EXPECT_EQ(CallReal("network_send_udp_raw", {Num(socket), Str("localhost"), Num(port), BufferOf("12345"), Num(5)}),
              5);
    EXPECT_EQ(peer.ReadLine(), "datagram 5 3132333435");
    // Close to the largest payload an IPv4 datagram can carry, 65507 bytes, so a receive buffer
    // that is too small would cut it.
    const std::string big(65000, 'b');
    EXPECT_EQ(CallReal("network_send_udp_raw", {Num(socket), Str("127.0.0.1"), Num(port), BufferOf(big), Num(65000)}),
              65000);
    // A size past the buffer's bytes sends the buffer's bytes.
    EXPECT_EQ(CallReal("network_send_udp_raw", {Num(socket), Str("127.0.0.1"), Num(port), BufferOf("abc"), Num(99)}), 3);
    std::vector<NetEvent> events = Pump(4);
    ASSERT_EQ(events.size(), 4u);
    // The echo still had its header on the wire; receiving strips it and leaves the data alone.
    EXPECT_EQ(events[0].bufferBytes, "framed");
    EXPECT_EQ(events[1].bufferBytes, "12345");
    EXPECT_EQ(events[2].bufferBytes, big);
    EXPECT_EQ(events[3].bufferBytes, "abc");
    EXPECT_EQ(events[0]["ip"], "127.0.0.1");
    EXPECT_EQ(events[0]["port"], std::to_string(port));
    EXPECT_EQ(peer.Wait(), 0);
}

// Sends datagrams from a plain socket to the loopback port.
void SendDatagrams(int32_t port, const std::vector<std::string>& datagrams) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // An empty string is sent as well: UDP allows datagrams without any data, and the tests below
    // rely on that.
    for (const std::string& datagram : datagrams)
        sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
}

std::string DatagramWord(uint32_t value) {
    std::string bytes(4, '\0');
    // Lowest byte first, so 0xDEADC0DE becomes DE C0 AD DE whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

TEST_F(UdpTest, ADatagramServerStripsWholeFramesAndPassesTheRest) {
    const int32_t port = FreePort(true);
    const double server = CallReal("network_create_server", {Num(1), Num(port), Num(4)});
    ASSERT_GE(server, 0);
    // A frame starts with three words: the marker, the header size of 12 and the data size, which
    // each datagram below adds for itself.
    const std::string header = DatagramWord(0xDEADC0DE) + DatagramWord(12);
    const std::string whole = header + DatagramWord(5) + "hello";
    // Announces 100 bytes but carries 20. The frame is not complete, so it must be passed on
    // untouched with its header, 12 + 20 = 32 bytes.
    const std::string cut = header + DatagramWord(100) + std::string(20, 'c');
    SendDatagrams(port, {whole, cut, "", "tiny"});
    // Four datagrams give three events, because the empty one makes none. "tiny" is shorter than a
    // header and is passed on as it is.
    std::vector<NetEvent> events = Pump(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].bufferBytes, "hello");
    EXPECT_EQ(events[1].bufferBytes, cut);
    EXPECT_EQ(events[1]["size"], "32");
    EXPECT_EQ(events[2].bufferBytes, "tiny");
    EXPECT_EQ(events[0]["id"], std::to_string(static_cast<int>(server)));
    EXPECT_EQ(events[0]["ip"], "127.0.0.1");
}

TEST_F(UdpTest, AnEmptyDatagramDoesNotHoldUpTheNextOnes) {
    const int32_t port = FreePort(true);
    const double socket = CallReal("network_create_socket_ext", {Num(1), Num(port)});
    ASSERT_GE(socket, 0);
    // The empty datagram comes first on purpose: a receive of 0 bytes must not be taken for the
    // end of the data.
    SendDatagrams(port, {"", "after-empty"});
    std::vector<NetEvent> events = Pump(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].bufferBytes, "after-empty");
    // The port is taken now: a second socket on it fails and frees its slot.
    EXPECT_EQ(CallReal("network_create_socket_ext", {Num(1), Num(port)}), -1);
    // The next number shows that the failed socket gave its slot back; had it kept the slot, this
    // would be socket + 2.
    EXPECT_EQ(CallReal("network_create_socket", {Num(1)}), socket + 1);
}

TEST_F(ResolveTest, GivesTheResolversAddressForLiteralsAndLocalhost) {
    // The expected address is glibc's own, asked for IPv6 with IPv4 mapped.
    for (const char* host : {"127.0.0.1", "10.1.2.3", "255.255.255.255", "::1", "::ffff:1.2.3.4", "fe80::1",
                             "2001:db8::7", "localhost"}) {
        SCOPED_TRACE(host);
        addrinfo hints{};
        hints.ai_family = AF_INET6;
        hints.ai_flags = AI_V4MAPPED;
        addrinfo* expected = nullptr;
        // The IPv6 lookup of localhost could answer ::1, but the mapped IPv4 loopback address is
        // what Net_Resolve has to give, so the literal is asked for instead.
        const char* asked = std::string(host) == "localhost" ? "127.0.0.1" : host;
        ASSERT_EQ(getaddrinfo(asked, nullptr, &hints, &expected), 0);
        sockaddr_in6* got = Net_Resolve(host);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->sin6_family, AF_INET6);
        // Compares the 16 address bytes alone; port and scope are left out.
        EXPECT_EQ(std::memcmp(&got->sin6_addr, &reinterpret_cast<const sockaddr_in6*>(expected->ai_addr)->sin6_addr,
                              sizeof got->sin6_addr),
                  0);
        // The caller owns the returned address and deletes it, while the list from getaddrinfo has
        // its own release function.
        delete got;
        freeaddrinfo(expected);
    }
    // A null host gives null and no address.
    EXPECT_EQ(Net_Resolve(nullptr), nullptr);
}

}  // namespace
