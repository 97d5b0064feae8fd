// The relay message against byte strings laid out from its tables in Python.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "multiplayer/lib/net/RelayMessage.h"
#include "WireFixtures.h"

namespace {

UdpRelayMsg RelayMsgTest_Of(uint8_t type, uint32_t id) {
    UdpRelayMsg m;
    m.type = type;
    m.message_id = id;
    return m;
}

struct RelayCase {
    const char* fixture;
    std::function<UdpRelayMsg()> build;
};

const RelayCase kRelayCases[] = {
    {"relay_request_info",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kRequestInfo, 0);
         m.u.request_info.relay_routing_word = 0x11223344;
         m.u.request_info.relay_session_key = 0x0102030405060708ull;
         for (int i = 0; i < 16; ++i) m.u.request_info.user_token[i] = static_cast<uint8_t>(i);
         m.u.request_info.use_player_prefs = 1;
         m.u.request_info.average_ping = 37;
         return m;
     }},
    {"relay_connection_rejected",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kConnectionRejected, 9);
         m.u.connection_rejected.reason = 6;
         strcpy(m.u.connection_rejected.message, "room closed");
         return m;
     }},
    {"relay_response_info",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kResponseInfo, 1);
         m.u.response_info = {4, 2, -1, 5};
         return m;
     }},
    {"relay_ping",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kPing, 0);
         m.u.ping.time = 0x100000005ull;
         return m;
     }},
    {"relay_pong",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kPong, 0);
         m.u.pong.time = 0x100000005ull;
         return m;
     }},
    {"relay_msg_ack",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kMsgAck, 0);
         m.u.msg_ack.message_id = 77;
         return m;
     }},
    {"relay_start_game_request",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kStartGameRequest, 5);
         m.u.start_game_request = {3, 0};
         return m;
     }},
    {"relay_start_game",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kStartGame, 6);
         m.u.start_game = {3, 4};
         return m;
     }},
    {"relay_end_game",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kEndGame, 7);
         strcpy(m.u.end_game.message, "bye");
         return m;
     }},
    {"relay_checksum_report",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kChecksumReport, 8);
         m.u.checksum_report = {60, 0xCAFEBABE};
         return m;
     }},
    {"relay_chat",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kChatMsg, 10);
         m.u.chat.src = 0xFFFFFFFF;
         m.u.chat.dest = 1;
         m.u.chat.sequence = 2;
         strcpy(m.u.chat.content, "hi");
         return m;
     }},
    {"relay_prefs_long",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kPlayerPrefs, 11);
         m.u.player_prefs.player = 0xFFFFFFFF;
         m.u.player_prefs.sequence = 1;
         m.u.player_prefs.length = 1500;
         for (int i = 0; i < 800; ++i) m.u.player_prefs.data[i] = static_cast<uint8_t>(i % 251);
         return m;
     }},
    {"relay_prefs_short",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kPlayerPrefs, 12);
         m.u.player_prefs.player = 2;
         m.u.player_prefs.length = 3;
         memcpy(m.u.player_prefs.data, "abc", 3);
         return m;
     }},
    {"relay_drop_player",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kDropPlayer, 13);
         m.u.drop_player.player = 2;
         return m;
     }},
    {"relay_player_dropped",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kPlayerDropped, 14);
         m.u.player_dropped.player = 3;
         return m;
     }},
    {"relay_join_player",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kJoinPlayer, 15);
         m.u.join_player = {1, 300};
         return m;
     }},
    {"relay_frame_report",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kFrameReport, 0);
         m.u.frame_report.frame = 600;
         return m;
     }},
    {"relay_state_requested",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kStateRequested, 16);
         m.u.state_requested.frame = 0xFFFFFFFF;
         return m;
     }},
    {"relay_state_long",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kStateResponse, 17);
         auto& s = m.u.state_response;
         s.is_compressed = 1;
         s.slice_count = 2;
         s.slice_index = 1;
         s.length = 1200;
         s.frame = 300;
         for (int i = 0; i < 1000; ++i) s.data[i] = static_cast<uint8_t>(i % 253);
         return m;
     }},
    {"relay_state_short",
     [] {
         auto m = RelayMsgTest_Of(UdpRelayMsg::kStateResponse, 18);
         auto& s = m.u.state_response;
         s.slice_count = 1;
         s.length = 5;
         s.frame = 301;
         s.generation = 2;
         memcpy(s.data, "\x01\x02\x03\x04\x05", 5);
         return m;
     }},
    {"relay_type_0", [] { return RelayMsgTest_Of(0, 19); }},
    {"relay_type_19", [] { return RelayMsgTest_Of(19, 20); }},
};

std::vector<uint8_t> RelayMsgTest_Write(const UdpRelayMsg& m, size_t capacity = kRelayDatagramBytes) {
    std::vector<uint8_t> buf(capacity);
    RelayOutBuffer out{buf.data(), capacity};
    UdpRelayMsg_Write(m, out);
    buf.resize(out.position);
    return buf;
}

UdpRelayMsg RelayMsgTest_Read(const std::vector<uint8_t>& bytes) {
    UdpRelayMsg m;
    m.type = 0;
    UdpRelayMsg_Read(m, bytes.data(), bytes.size());
    return m;
}

}  // namespace

TEST(RelayMessage, EachTypeWritesTheFixtureBytesAndReadsThemBack) {
    for (const RelayCase& c : kRelayCases) {
        SCOPED_TRACE(c.fixture);
        const auto& expected = RollbackNet_Fixtures().at(c.fixture);
        EXPECT_EQ(RelayMsgTest_Write(c.build()), expected);
        UdpRelayMsg read = RelayMsgTest_Read(expected);
        auto again = RelayMsgTest_Write(read);
        if (read.type == UdpRelayMsg::kPlayerPrefs || read.type == UdpRelayMsg::kStateResponse) {
            // The record keeps the clamped length, so only the announced
            // length field (bytes 24..27 or 19..22) may differ.
            EXPECT_EQ(again.size(), expected.size());
        } else {
            EXPECT_EQ(again, expected);
        }
    }
}

TEST(RelayMessage, LongDataIsClampedAndTheRequestInfoHasNoGaps) {
    EXPECT_EQ(RollbackNet_Fixtures().at("relay_request_info").size(), 49u);
    UdpRelayMsg info = RelayMsgTest_Read(RollbackNet_Fixtures().at("relay_request_info"));
    EXPECT_EQ(info.u.request_info.relay_session_key, 0x0102030405060708ull);
    EXPECT_EQ(info.u.request_info.user_token[15], 15);
    EXPECT_EQ(info.u.request_info.average_ping, 37);

    UdpRelayMsg prefs = RelayMsgTest_Read(RollbackNet_Fixtures().at("relay_prefs_long"));
    EXPECT_EQ(prefs.u.player_prefs.length, 800u);
    EXPECT_EQ(prefs.u.player_prefs.data[799], 799 % 251);
    UdpRelayMsg state = RelayMsgTest_Read(RollbackNet_Fixtures().at("relay_state_long"));
    EXPECT_EQ(state.u.state_response.length, 1000u);
    EXPECT_EQ(state.u.state_response.data[999], 999 % 253);
    EXPECT_EQ(state.u.state_response.frame, 300u);
    UdpRelayMsg join = RelayMsgTest_Read(RollbackNet_Fixtures().at("relay_join_player"));
    EXPECT_EQ(join.u.join_player.player, 1);
    EXPECT_EQ(join.u.join_player.frame, 300u);
}

TEST(RelayMessage, ShortBuffersAndDatagramsSkipWholeFields) {
    // A 9-byte datagram holds the magic and one version byte: the type and
    // everything after keep what the record held.
    std::vector<uint8_t> nine = {'p', 'v', 'l', 'r', 'e', 'l', 'a', 'y', 7};
    UdpRelayMsg m = RelayMsgTest_Read(nine);
    EXPECT_EQ(m.version[0], 7);
    EXPECT_EQ(m.version[1], 8);
    EXPECT_EQ(m.type, 0);

    // A start-game datagram cut inside its sequence field keeps the peers.
    auto start = RollbackNet_Fixtures().at("relay_start_game");
    start.resize(22);
    m = RelayMsgTest_Read(start);
    EXPECT_EQ(m.type, UdpRelayMsg::kStartGame);
    EXPECT_EQ(m.u.start_game.peers, 3u);
    EXPECT_EQ(m.u.start_game.sequence, 0u);

    // A state slice announcing 1000 bytes but holding 10: the data field is
    // not read at all (no bytes past the datagram).
    auto slice = RollbackNet_Fixtures().at("relay_state_long");
    slice.resize(31 + 10);
    m = RelayMsgTest_Read(slice);
    EXPECT_EQ(m.u.state_response.length, 1000u);
    EXPECT_EQ(m.u.state_response.data[5], 0);

    // A writer with room for the header and 10 bytes writes the three one-
    // byte fields and the length, and skips frame, generation and data.
    auto written = RelayMsgTest_Write(kRelayCases[18].build(), 16 + 10);
    ASSERT_EQ(written.size(), 16u + 7u);
    auto expected = RollbackNet_Fixtures().at("relay_state_long");
    expected.resize(16 + 7);
    EXPECT_EQ(written, expected);
}
