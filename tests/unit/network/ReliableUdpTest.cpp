// Reliable UDP against a Python peer built from the packet table: the
// checksum, the resend of what is not acknowledged, duplicates and damaged
// packets dropped, and the batched acknowledgements.
#include "NetTestSupport.h"

#include <algorithm>
#include <set>
#include <string>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Files/Networking/QXTProtocol.h"
#include "Files/Networking/ReliableUdp.h"
#include "Files/Networking/SocketTable.h"
#include "Files/Networking/Sockets/zzSocket.h"
#include "Files/Support/Support_CRC32.h"

namespace {

// A loopback socket of the test's own (UDP bound, or TCP listening) on a
// free port; the port through `port`.
int LoopbackSocket(int type, int32_t* port) {
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    if (type == SOCK_STREAM && listen(fd, 1) != 0) return -1;
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// The bytes waiting on a descriptor, read without blocking.
std::string Waiting(int fd) {
    std::string bytes;
    char chunk[2048];
    for (int i = 0; i < 64; ++i) {
        const ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    return bytes;
}

TEST(ReliableUdpChecksumTest, IsTheComplementOfTheStandardCrc) {
    // zlib.crc32(b"abc") is 0x352441C2.
    EXPECT_EQ(CRC32_Buffer("abc", 3), 0xCADBBE3Du);
}

using ReliableUdpTest = NetworkTest;

TEST_F(ReliableUdpTest, ResendsUntilAcknowledgedAndDeliversEachPacketOnce) {
    const int32_t peerPort = FreePort(true);
    const int32_t gamePort = FreePort(true);
    const double socket = CallReal("network_create_socket_ext", {Num(1), Num(gamePort)});
    ASSERT_GE(socket, 0);
    EXPECT_EQ(CallReal("network_set_config", {Num(2), Num(socket)}), 0);
    Peer peer({"python3", PeerScript("rely_peer.py"), std::to_string(peerPort), std::to_string(gamePort)});
    ASSERT_EQ(peer.ReadLine(), "READY");
    EXPECT_EQ(CallReal("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(peerPort), BufferOf("hello"), Num(5)}), 5);
    EXPECT_EQ(peer.ReadLine(), "data 1 crc ok hello");
    // Unacknowledged, it goes out again after the resend time (3 s).
    std::vector<NetEvent> events = Pump(2, 600);
    EXPECT_EQ(peer.ReadLine(), "resent");
    ASSERT_EQ(events.size(), 2u) << TakeLog();
    EXPECT_EQ(events[0].bufferBytes, "from peer");
    EXPECT_EQ(events[1].bufferBytes, "second");
    // Within the acknowledgement interval (1 s) the acknowledgement goes out,
    // listing the peer's acknowledgement packet and both data packets, but
    // neither the duplicate nor the damaged one.
    events = Pump(1, 150);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(peer.ReadLine(), "ack crc ok 1 2 4");
    const std::string log = TakeLog();
    EXPECT_NE(log.find("Already received packet 2 from "), std::string::npos) << log;
    EXPECT_NE(log.find("RELY: crc on incoming packet from "), std::string::npos) << log;
    EXPECT_EQ(peer.ReadLine(), "DONE");
    // Nothing more arrived: the acknowledged packet is not delivered again.
    events = Pump(1, 20);
    EXPECT_TRUE(events.empty());
}

TEST_F(ReliableUdpTest, AnAcknowledgementFromAnotherAddressRemovesNothing) {
    const int32_t peerPort = FreePort(true);
    const int32_t gamePort = FreePort(true);
    const double socket = CallReal("network_create_socket_ext", {Num(1), Num(gamePort)});
    ASSERT_GE(socket, 0);
    EXPECT_EQ(CallReal("network_set_config", {Num(2), Num(socket)}), 0);
    Peer peer({"python3", PeerScript("rely_peer.py"), std::to_string(peerPort), std::to_string(gamePort), "spoof"});
    ASSERT_EQ(peer.ReadLine(), "READY");
    EXPECT_EQ(CallReal("network_send_udp", {Num(socket), Str("127.0.0.1"), Num(peerPort), BufferOf("once"), Num(4)}), 4);
    EXPECT_EQ(peer.ReadLine(), "data 1 crc ok once");
    // Past the resend time (3 s) the packet goes out again.
    EXPECT_TRUE(Pump(1, 400).empty());
    EXPECT_EQ(peer.ReadLine(), "resent");
    EXPECT_EQ(peer.ReadLine(), "DONE");
}

TEST_F(ReliableUdpTest, ADestroyedSocketsPacketsDoNotGoOutThroughTheSocketTakingItsSlot) {
    int32_t receiverPort = 0;
    const int receiver = LoopbackSocket(SOCK_DGRAM, &receiverPort);
    ASSERT_GE(receiver, 0);
    const double udp = CallReal("network_create_socket_ext", {Num(1), Num(FreePort(true))});
    ASSERT_GE(udp, 0);
    EXPECT_EQ(CallReal("network_set_config", {Num(2), Num(udp)}), 0);
    EXPECT_EQ(CallReal("network_send_udp", {Num(udp), Str("127.0.0.1"), Num(receiverPort), BufferOf("never acked"), Num(11)}), 11);
    pollfd entry{receiver, POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 5000), 1);
    EXPECT_EQ(Waiting(receiver).substr(12), "never acked");
    Call("network_destroy", {Num(udp)});
    // The next socket takes the freed slot: a stream connected to a listener.
    int32_t listenPort = 0;
    const int listener = LoopbackSocket(SOCK_STREAM, &listenPort);
    ASSERT_GE(listener, 0);
    const double tcp = CallReal("network_create_socket", {Num(0)});
    ASSERT_EQ(tcp, udp);
    ASSERT_EQ(CallReal("network_connect_raw", {Num(tcp), Str("127.0.0.1"), Num(listenPort)}), 0) << TakeLog();
    const int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    // Past the resend time (3 s) nothing of the old socket's packet went
    // out, neither into the stream nor to its old destination.
    Pump(1, 400);
    EXPECT_EQ(Waiting(accepted), "");
    EXPECT_EQ(Waiting(receiver), "");
    close(accepted);
    close(listener);
    close(receiver);
}

// A sequenced data packet as a peer sends it (its checksum word is the
// register the "abc" case above checks against zlib).
std::string SequencedPacket(uint32_t sequence) {
    uint8_t bytes[13] = {};
    QXT_WriteWord(bytes + 4, 1);
    QXT_WriteWord(bytes + 8, sequence);
    bytes[12] = 'x';
    QXT_WriteWord(bytes, CRC32_Buffer(bytes + 4, 9));
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class ReliableUdpFilterTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        m_port = FreePort(true);
        m_index = static_cast<int32_t>(CallReal("network_create_socket_ext", {Num(1), Num(m_port)}));
        ASSERT_GE(m_index, 0);
        m_socket = Socket_SlotInUse(m_index)->socket;
        ReliableUdp_Enable(m_socket, true);
    }
    void TearDown() override {
        Call("network_destroy", {Num(m_index)});
        NetworkTest::TearDown();
    }
    // True when the filter hands the packet on to the scripts.
    bool Delivered(int32_t port, uint32_t sequence, const char* host = "127.0.0.1") {
        const std::string packet = SequencedPacket(sequence);
        const uint8_t* payload = nullptr;
        int64_t length = 0;
        return RELY_Receive(m_socket, reinterpret_cast<const uint8_t*>(packet.data()),
                            static_cast<int64_t>(packet.size()), host, port, &payload, &length) &&
               length == 1 && payload[0] == 'x';
    }
    int32_t m_port = 0;
    int32_t m_index = -1;
    zzSocket* m_socket = nullptr;
};

TEST_F(ReliableUdpFilterTest, DeliversEachNumberOnceWithinTheWindowOfTheHighest) {
    struct Arrival {
        uint32_t sequence;
        bool delivered;
    };
    const Arrival arrivals[] = {
        {1, true},       {1, false},      {3, true},    {2, true},  // late, never seen
        {2, false},      {300, true},     {3, false},               // a resend after 255 newer
        {65555, true},   {20, true},      {20, false},              // 20 is within 65,536 of 65,555
        {65539, true},                                              // 3 + 65,536: a new number
        {65556, true},   {20, false},                               // ... now it is not
        {19, false},     {65554, true},   {65554, false},
        {200000, true},  {65556, false},  {134465, true},           // a jump past the window
        {134464, false}, {200001, true},  {199999, true}, {200000, false},
    };
    for (size_t i = 0; i < sizeof arrivals / sizeof arrivals[0]; ++i) {
        SCOPED_TRACE("arrival " + std::to_string(i) + ", number " + std::to_string(arrivals[i].sequence));
        EXPECT_EQ(Delivered(5000, arrivals[i].sequence), arrivals[i].delivered);
    }
    // Each peer has its own filter.
    EXPECT_TRUE(Delivered(5001, 1));
    EXPECT_NE(TakeLog().find("Already received packet 200000 from 127.0.0.1:5000\n"), std::string::npos);
}

TEST_F(ReliableUdpFilterTest, KeepsTheLast1024PeersHeardFrom) {
    // A forgotten peer's filter is gone, so its old number is delivered
    // again; a remembered peer's is dropped as a duplicate.
    const int32_t a = 9000;
    auto other = [](int n) { return 10000 + n; };
    ASSERT_TRUE(Delivered(a, 7));
    for (int n = 1; n <= 1023; ++n) ASSERT_TRUE(Delivered(other(n), 7)) << n;
    EXPECT_FALSE(Delivered(a, 7));         // 1,024 peers: all kept; A is now the latest heard
    EXPECT_TRUE(Delivered(other(1024), 7)); // the 1,025th drops the least recently heard, 1
    EXPECT_TRUE(Delivered(other(1), 7));    // forgotten, so new again; drops 2
    EXPECT_FALSE(Delivered(a, 7));          // kept: it was heard after 1 and 2
    EXPECT_TRUE(Delivered(other(2), 7));    // forgotten
    EXPECT_FALSE(Delivered(other(1023), 7));
}

// Sources that never answer: acknowledgements owed to them go out at every
// timer pass and are kept for resending, unanswered.
class ReliableUdpFloodTest : public ReliableUdpFilterTest {
protected:
    void SetUp() override {
        ReliableUdpFilterTest::SetUp();
        RELY_SetTiming("ack_send_time", 0.0);
    }
    void TearDown() override {
        RELY_SetTiming("ack_send_time", 1.0);
        RELY_SetTiming("resend_time", 3.0);
        ReliableUdpFilterTest::TearDown();
    }
};

TEST_F(ReliableUdpFloodTest, TenThousandSpoofedSourcesLeaveTheListsBoundedAndARealPeerDeliversOnce) {
    // The flood's acknowledgements go to 127.77.x.y on the port of a sink
    // of the test's own (bound to every address), not to other programs.
    int32_t sinkPort = 0;
    const int sink = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(bind(sink, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    socklen_t anyLength = sizeof any;
    getsockname(sink, reinterpret_cast<sockaddr*>(&any), &anyLength);
    sinkPort = ntohs(any.sin_port);

    const double real = CallReal("network_create_socket_ext", {Num(1), Num(FreePort(true))});
    ASSERT_GE(real, 0);
    EXPECT_EQ(CallReal("network_set_config", {Num(2), Num(real)}), 0);
    std::multiset<std::string> sent, got;
    size_t mostPeers = 0, mostResends = 0;
    // 20 rounds of 500 sources, each sending one packet; between rounds the
    // real peer sends a message and is heard, so it stays among the kept.
    for (int round = 0; round < 20; ++round) {
        for (int n = round * 500; n < (round + 1) * 500; ++n) {
            const std::string host = "127.77." + std::to_string(n / 256) + "." + std::to_string(n % 256);
            ASSERT_TRUE(Delivered(sinkPort, 1, host.c_str())) << host;
        }
        RELY_Timers();
        const std::string message = "real " + std::to_string(round);
        sent.insert(message);
        ASSERT_EQ(CallReal("network_send_udp", {Num(real), Str("127.0.0.1"), Num(m_port), BufferOf(message),
                                                Num(message.size())}), message.size());
        for (int step = 0; step < 300 && got.size() < sent.size(); ++step) {
            for (const NetEvent& event : PumpOnce())
                if (event["type"] == "3" && std::stod(event["id"]) == m_index) got.insert(event.bufferBytes);
            usleep(2 * 1000);
        }
        const RelyListSizes sizes = RELY_ListSizes();
        mostPeers = std::max(mostPeers, sizes.peers);
        mostResends = std::max(mostResends, sizes.resends);
    }
    // A few more passes: nothing of the real peer arrives a second time.
    for (int step = 0; step < 50; ++step) {
        for (const NetEvent& event : PumpOnce())
            if (event["type"] == "3" && std::stod(event["id"]) == m_index) got.insert(event.bufferBytes);
        usleep(2 * 1000);
    }
    EXPECT_EQ(got, sent);
    // At most the 1,024 peers kept, each owed one acknowledgement, beside the
    // few packets the two real sockets keep for each other; an owed
    // acknowledgement that stayed after its peer was forgotten would leave
    // thousands.
    EXPECT_LE(mostPeers, 1024u);
    EXPECT_LE(mostResends, 1024u + 64u);
    EXPECT_GE(mostResends, 1000u);  // the flood's acknowledgements were kept while their peers were
    Call("network_destroy", {Num(real)});
    close(sink);
}

TEST_F(ReliableUdpFloodTest, OneSourceThatNeverAnswersIsOwedABoundedNumberOfAcknowledgements) {
    int32_t sinkPort = 0;
    const int sink = LoopbackSocket(SOCK_DGRAM, &sinkPort);
    ASSERT_GE(sink, 0);
    // Every 255 numbers received fill one acknowledgement packet: 10,200
    // numbers owe 40 packets, none of them ever answered.
    for (uint32_t sequence = 1; sequence <= 40 * 255; ++sequence) ASSERT_TRUE(Delivered(sinkPort, sequence));
    RELY_Timers();
    const RelyListSizes sizes = RELY_ListSizes();
    EXPECT_EQ(sizes.peers, 1u);
    EXPECT_EQ(sizes.resends, sizes.acksOwed);
    EXPECT_GT(sizes.acksOwed, 0u);
    EXPECT_LT(sizes.acksOwed, 40u);
    // The newest are the ones kept: resent at once, they acknowledge the
    // last packets' numbers, each 255 from 255 * k + 1.
    while (recv(sink, nullptr, 0, MSG_DONTWAIT) >= 0) {
    }
    RELY_SetTiming("resend_time", 0.0);
    usleep(2 * 1000);
    RELY_Timers();
    std::set<uint32_t> firstAcknowledged;
    uint8_t datagram[2048];
    for (ssize_t got; (got = recv(sink, datagram, sizeof datagram, MSG_DONTWAIT)) >= 16;) {
        EXPECT_EQ(QXT_ReadWord(datagram + 4), 2u);
        firstAcknowledged.insert(QXT_ReadWord(datagram + 12));
    }
    std::set<uint32_t> newest;
    for (uint32_t k = 40 - static_cast<uint32_t>(sizes.acksOwed); k < 40; ++k) newest.insert(255 * k + 1);
    EXPECT_EQ(firstAcknowledged, newest);
    close(sink);
}

// Resends and acknowledgements on short timers, so that a lossy run takes
// seconds instead of minutes.
class ReliableUdpLossTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        RELY_SetTiming("resend_time", 0.2);
        RELY_SetTiming("ack_send_time", 0.1);
    }
    void TearDown() override {
        RELY_SetTiming("resend_time", 3.0);
        RELY_SetTiming("ack_send_time", 1.0);
        NetworkTest::TearDown();
    }
};

TEST_F(ReliableUdpLossTest, TwoGamesThroughALossyProxyEachGetFiftyMessagesOnce) {
    const int32_t gamePortA = FreePort(true);
    const double a = CallReal("network_create_socket_ext", {Num(1), Num(gamePortA)});
    const int32_t gamePortB = FreePort(true);
    const double b = CallReal("network_create_socket_ext", {Num(1), Num(gamePortB)});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(CallReal("network_set_config", {Num(2), Num(a)}), 0);
    EXPECT_EQ(CallReal("network_set_config", {Num(2), Num(b)}), 0);
    const int32_t proxyA = FreePort(true);
    int32_t proxyB = FreePort(true);
    for (int i = 0; i < 10 && proxyB == proxyA; ++i) proxyB = FreePort(true);
    // Drops a fifth and reorders a fifth of the rest, the same way each run.
    Peer proxy({"python3", PeerScript("lossy_udp_proxy.py"), std::to_string(proxyA), std::to_string(gamePortA),
                std::to_string(proxyB), std::to_string(gamePortB), "20261229"});
    ASSERT_EQ(proxy.ReadLine(), "READY");
    std::multiset<std::string> expectedAtA, expectedAtB;
    for (int i = 0; i < 50; ++i) {
        const std::string fromA = "a" + std::to_string(i), fromB = "b" + std::to_string(i);
        ASSERT_EQ(CallReal("network_send_udp", {Num(a), Str("127.0.0.1"), Num(proxyA), BufferOf(fromA),
                                                Num(fromA.size())}), fromA.size());
        ASSERT_EQ(CallReal("network_send_udp", {Num(b), Str("127.0.0.1"), Num(proxyB), BufferOf(fromB),
                                                Num(fromB.size())}), fromB.size());
        expectedAtB.insert(fromA);
        expectedAtA.insert(fromB);
    }
    std::multiset<std::string> atA, atB;
    auto take = [&] {
        for (const NetEvent& event : PumpOnce()) {
            if (event["type"] != "3") continue;
            (std::stod(event["id"]) == a ? atA : atB).insert(event.bufferBytes);
        }
    };
    // At most 3,000 steps 10 ms apart (30 s and more under load).
    for (int step = 0; step < 3000 && (atA.size() < 50 || atB.size() < 50); ++step) {
        take();
        usleep(10 * 1000);
    }
    // A few more resend periods: nothing arrives a second time.
    for (int step = 0; step < 100; ++step) {
        take();
        usleep(10 * 1000);
    }
    EXPECT_EQ(atA, expectedAtA);
    EXPECT_EQ(atB, expectedAtB);
}

}  // namespace
