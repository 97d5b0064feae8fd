// The peer message against byte strings laid out from its tables in Python.
#include <gtest/gtest.h>

#include <functional>

#include "multiplayer/lib/net/PeerMessage.h"
#include "WireFixtures.h"

namespace {

UdpPeerMsg PeerMsgTest_Header(uint32_t routing, uint8_t queue, uint16_t magic, uint16_t seq, uint8_t type) {
    UdpPeerMsg m;
    m.relay_routing_word = routing;
    m.queue = queue;
    m.magic = magic;
    m.sequence_number = seq;
    m.type = type;
    return m;
}

struct PeerCase {
    const char* fixture;
    std::function<UdpPeerMsg()> build;
};

const PeerCase kPeerCases[] = {
    {"peer_sync_request",
     [] {
         auto m = PeerMsgTest_Header(0x01020304, 2, 0xBEEF, 0x1234, UdpPeerMsg::kSyncRequest);
         m.u.sync_request.random_request = 0xABCD;
         return m;
     }},
    {"peer_sync_reply",
     [] {
         auto m = PeerMsgTest_Header(0, 0, 0x0101, 0xFFFF, UdpPeerMsg::kSyncReply);
         m.u.sync_reply.random_reply = 0xABCD;
         return m;
     }},
    {"peer_input_empty",
     [] {
         auto m = PeerMsgTest_Header(0, 1, 0x1111, 7, UdpPeerMsg::kInput);
         PeerConnectStatus s[4] = {{false, 0, 5}, {true, -1, -1}, {false, 3, 100}, {false, 0, -1}};
         for (int i = 0; i < 4; ++i) m.u.input.peer_connect_status[i] = s[i];
         m.u.input.ack_generation = 2;
         m.u.input.ack_frame = -1;
         return m;
     }},
    {"peer_input_bits",
     [] {
         auto m = PeerMsgTest_Header(0x0A0B0C0D, 3, 0x2222, 0x8000, UdpPeerMsg::kInput);
         for (auto& s : m.u.input.peer_connect_status) s = {false, 4, 103};
         m.u.input.start_generation = 4;
         m.u.input.start_frame = 100;
         m.u.input.ack_generation = 7;
         m.u.input.disconnect_requested = true;
         m.u.input.ack_frame = 99;
         m.u.input.num_bits = 13;
         m.u.input.input_size = 2;
         m.u.input.bits[0] = 0xA5;
         m.u.input.bits[1] = 0x1F;
         return m;
     }},
    {"peer_quality_report",
     [] {
         auto m = PeerMsgTest_Header(0, 0, 0x3333, 1, UdpPeerMsg::kQualityReport);
         m.u.quality_report.frame_rate = 60;
         m.u.quality_report.input_delay = -2;
         m.u.quality_report.ping = 123456;
         return m;
     }},
    {"peer_quality_reply",
     [] {
         auto m = PeerMsgTest_Header(0, 0, 0x3333, 2, UdpPeerMsg::kQualityReply);
         m.u.quality_reply.pong = 0xDEADBEEF;
         return m;
     }},
    {"peer_keep_alive", [] { return PeerMsgTest_Header(0, 0xE8, 0x4444, 3, UdpPeerMsg::kKeepAlive); }},
    {"peer_input_ack_none",
     [] {
         auto m = PeerMsgTest_Header(0, 0, 0x5555, 4, UdpPeerMsg::kInputAck);
         m.u.input_ack.ack_generation = 5;
         m.u.input_ack.ack_frame = -1;
         return m;
     }},
    {"peer_input_ack_frame",
     [] {
         auto m = PeerMsgTest_Header(0, 0, 0x5555, 5, UdpPeerMsg::kInputAck);
         m.u.input_ack.ack_generation = 5;
         m.u.input_ack.ack_frame = 1000;
         return m;
     }},
};

std::vector<uint8_t> PeerMsgTest_Encode(const UdpPeerMsg& m) {
    uint8_t buf[kPeerMsgMaxBytes];
    int len = PeerMsg_Encode(m, buf);
    return {buf, buf + len};
}

}  // namespace

TEST(PeerMessage, EachTypeWritesTheFixtureBytesAndReadsThemBack) {
    for (const PeerCase& c : kPeerCases) {
        SCOPED_TRACE(c.fixture);
        const auto& expected = RollbackNet_Fixtures().at(c.fixture);
        UdpPeerMsg built = c.build();
        EXPECT_EQ(PeerMsgTest_Encode(built), expected);
        EXPECT_EQ(PeerMsg_PayloadSize(built) + kPeerHeaderBytes, static_cast<int>(expected.size()));
        UdpPeerMsg read;
        ASSERT_TRUE(PeerMsg_Decode(expected.data(), static_cast<int>(expected.size()), &read));
        EXPECT_EQ(PeerMsgTest_Encode(read), expected);
    }
}

TEST(PeerMessage, SignedFieldsComeBackWithTheirSign) {
    UdpPeerMsg m;
    const auto& empty = RollbackNet_Fixtures().at("peer_input_empty");
    ASSERT_EQ(empty.size(), 63u);
    ASSERT_TRUE(PeerMsg_Decode(empty.data(), 63, &m));
    EXPECT_EQ(m.u.input.ack_frame, -1);
    EXPECT_FALSE(m.u.input.disconnect_requested);
    EXPECT_EQ(m.u.input.num_bits, 0);
    EXPECT_TRUE(m.u.input.peer_connect_status[1].disconnected);
    EXPECT_EQ(m.u.input.peer_connect_status[1].generation, -1);
    EXPECT_EQ(m.u.input.peer_connect_status[1].last_frame, -1);
    EXPECT_EQ(m.u.input.peer_connect_status[2].generation, 3);

    const auto& ack = RollbackNet_Fixtures().at("peer_input_ack_none");
    ASSERT_TRUE(PeerMsg_Decode(ack.data(), static_cast<int>(ack.size()), &m));
    EXPECT_EQ(m.u.input_ack.ack_frame, -1);

    const auto& report = RollbackNet_Fixtures().at("peer_quality_report");
    ASSERT_TRUE(PeerMsg_Decode(report.data(), static_cast<int>(report.size()), &m));
    EXPECT_EQ(m.u.quality_report.input_delay, -2);

    // The largest frames and generations survive the 31-bit fields.
    UdpPeerMsg big;
    big.type = UdpPeerMsg::kInput;
    big.u.input.ack_frame = (1 << 30) - 1;
    big.u.input.peer_connect_status[0].generation = -(1 << 30);
    auto bytes = PeerMsgTest_Encode(big);
    ASSERT_TRUE(PeerMsg_Decode(bytes.data(), static_cast<int>(bytes.size()), &m));
    EXPECT_EQ(m.u.input.ack_frame, (1 << 30) - 1);
    EXPECT_EQ(m.u.input.peer_connect_status[0].generation, -(1 << 30));
}

TEST(PeerMessage, DatagramsShorterThanTheirTypeOrWithForeignTypesAreRefused) {
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto cut = [](const char* name, size_t len) {
        auto b = RollbackNet_Fixtures().at(name);
        b.resize(len);
        return b;
    };
    auto retype = [](const char* name, uint8_t type) {
        auto b = RollbackNet_Fixtures().at(name);
        b[9] = type;
        return b;
    };
    auto bits = [](uint16_t numBits) {
        auto b = RollbackNet_Fixtures().at("peer_input_bits");
        b[60] = static_cast<uint8_t>(numBits);
        b[61] = static_cast<uint8_t>(numBits >> 8);
        return b;
    };
    const Bad cases[] = {
        {"empty", {}},
        {"seven bytes", cut("peer_sync_request", 7)},
        {"eleven bytes", cut("peer_sync_request", 11)},
        {"sync request without its magic field", cut("peer_sync_request", 18)},
        {"input without its fixed part", cut("peer_input_empty", 62)},
        {"input without its last bits byte", cut("peer_input_bits", 64)},
        {"input announcing more bits than it holds", bits(17)},
        {"input announcing 4096 bits", bits(4096)},
        {"input announcing 65535 bits", bits(65535)},
        {"input ack cut", cut("peer_input_ack_frame", 19)},
        {"type 0", retype("peer_keep_alive", 0)},
        {"type 8", retype("peer_keep_alive", 8)},
        {"type 255", retype("peer_keep_alive", 255)},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        UdpPeerMsg m;
        EXPECT_FALSE(PeerMsg_Decode(c.bytes.data(), static_cast<int>(c.bytes.size()), &m));
    }
    // A longer datagram is read for its own fields only.
    auto longer = RollbackNet_Fixtures().at("peer_keep_alive");
    longer.resize(1200, 0xEE);
    UdpPeerMsg m;
    EXPECT_TRUE(PeerMsg_Decode(longer.data(), static_cast<int>(longer.size()), &m));
    EXPECT_EQ(m.type, UdpPeerMsg::kKeepAlive);
}
