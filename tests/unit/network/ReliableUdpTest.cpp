// Reliable UDP against a Python peer built from the packet table: the
// checksum, the resend of what is not acknowledged, duplicates and damaged
// packets dropped, and the batched acknowledgements.
#include "NetTestSupport.h"

#include <string>

#include "Files/Support/Support_CRC32.h"

namespace {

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

}  // namespace
