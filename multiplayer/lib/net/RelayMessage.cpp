/*
 * Writes, reads and logs the messages exchanged with the relay. One template, RelayMessage_Fields,
 * names the fields of each type in wire order, and a writer or a reader object passed to it
 * decides which way the bytes move. Both directions therefore follow the same layout, and a new
 * field is added in one place. The entry points return no status: a field that does not fit is
 * passed over silently, so checking magic, version and size is up to the caller.
 */
#include "multiplayer/lib/net/RelayMessage.h"

#include <algorithm>
#include <cstring>

#include "multiplayer/lib/RollbackLog.h"
#include "multiplayer/lib/net/WireBytes.h"

// Eight characters without a terminating zero, so compare it by length and not as a C string. The
// extern declaration in the header gives this const array external linkage.
const char kRelayMagic[8] = {'p', 'v', 'l', 'r', 'e', 'l', 'a', 'y'};

namespace {

// The writer and the reader walk the same field list (RelayMessage_Fields),
// each field as a whole or not at all.
struct RelayFieldWriter {
    // A reference, so the caller's write position moves along and tells the message length
    // afterwards.
    RelayOutBuffer& out;
    // Subtracting avoids the overflow that position + n could have with a large n. It relies on
    // position never exceeding capacity, which holds as long as the caller's starting position
    // does not.
    bool Room(size_t n) const { return out.capacity - out.position >= n; }
    // The writer's methods share names and argument order with the reader's, which lets one
    // template call either.
    void U8(const uint8_t& v) {
        if (Room(1)) out.data[out.position++] = v;
    }
    void U32(const uint32_t& v) {
        // The comma joins the write and the advance into one statement under the if, so a skipped
        // field leaves the position where it was.
        if (Room(4)) Wire_Put32(out.data + out.position, v), out.position += 4;
    }
    void I32(const int32_t& v) { U32(static_cast<uint32_t>(v)); }
    void U64(const uint64_t& v) {
        if (Room(8)) Wire_Put64(out.data + out.position, v), out.position += 8;
    }
    void Bytes(const void* p, size_t n) {
        if (Room(n)) memcpy(out.data + out.position, p, n), out.position += n;
    }
};

// The counterpart of the writer: it assigns a field only when all of its bytes are there. With 3
// bytes left a U32 keeps its old value and the position stays, so a U8 that follows would still be
// read.
struct RelayFieldReader {
    const uint8_t* data;
    size_t len;
    size_t position = 0;
    // Needs position <= len, which the methods keep by advancing only after this test.
    bool Has(size_t n) const { return len - position >= n; }
    void U8(uint8_t& v) {
        if (Has(1)) v = data[position++];
    }
    void U32(uint32_t& v) {
        if (Has(4)) v = Wire_Get32(data + position), position += 4;
    }
    void I32(int32_t& v) {
        if (Has(4)) v = static_cast<int32_t>(Wire_Get32(data + position)), position += 4;
    }
    void U64(uint64_t& v) {
        if (Has(8)) v = Wire_Get64(data + position), position += 8;
    }
    void Bytes(void* p, size_t n) {
        if (Has(n)) memcpy(p, data + position, n), position += n;
    }
};

// The order of the calls is the wire format. Moving or inserting a field changes it for sender and
// receiver alike.
template <class Msg, class IO>
void RelayMessage_Fields(Msg& m, IO& io) {
    // When reading, this replaces the record's magic with the received bytes, so the caller can
    // compare them; nothing is compared here. The header adds up to 8 + 3 + 1 + 4 = 16 bytes.
    io.Bytes(m.magic, 8);
    for (auto& v : m.version) io.U8(v);
    io.U8(m.type);
    io.U32(m.message_id);
    auto& u = m.u;
    // When reading, the type has just come from the datagram and picks the payload. If the
    // datagram ends before it, the record's own type is used, which is 0 in a fresh record and
    // selects no payload.
    switch (m.type) {
    case UdpRelayMsg::kRequestInfo:
        io.U32(u.request_info.relay_routing_word);
        io.U64(u.request_info.relay_session_key);
        io.Bytes(u.request_info.user_token, 16);
        io.U8(u.request_info.use_player_prefs);
        io.I32(u.request_info.average_ping);
        break;
    case UdpRelayMsg::kConnectionRejected:
        io.U8(u.connection_rejected.reason);
        // Texts travel at their full field width, however short they are, so this message takes 16
        // + 1 + 256 = 273 bytes.
        io.Bytes(u.connection_rejected.message, 256);
        break;
    case UdpRelayMsg::kResponseInfo:
        io.U8(u.response_info.room_size);
        io.U8(u.response_info.you);
        io.I32(u.response_info.join_frame);
        io.U32(u.response_info.mask);
        break;
    // Types that share a layout share a case. Their union members are declared with one struct, so
    // going through ping also serves pong.
    case UdpRelayMsg::kPing:
    case UdpRelayMsg::kPong: io.U64(u.ping.time); break;
    case UdpRelayMsg::kMsgAck: io.U32(u.msg_ack.message_id); break;
    case UdpRelayMsg::kStartGameRequest:
    case UdpRelayMsg::kStartGame:
        io.U32(u.start_game.peers);
        io.U32(u.start_game.sequence);
        break;
    case UdpRelayMsg::kEndGame: io.Bytes(u.end_game.message, 256); break;
    case UdpRelayMsg::kChecksumReport:
        io.U32(u.checksum_report.frame);
        io.U32(u.checksum_report.checksum);
        break;
    case UdpRelayMsg::kChatMsg:
        io.U32(u.chat.src);
        io.U32(u.chat.dest);
        io.U32(u.chat.sequence);
        io.Bytes(u.chat.content, 128);
        break;
    case UdpRelayMsg::kPlayerPrefs:
        io.U32(u.player_prefs.player);
        io.U32(u.player_prefs.sequence);
        // The length has to come before the data: the reader needs it to know how many bytes to
        // copy next.
        io.U32(u.player_prefs.length);
        io.Bytes(u.player_prefs.data, std::min<uint32_t>(u.player_prefs.length, kRelayPrefsMaxBytes));
        break;
    case UdpRelayMsg::kDropPlayer:
    case UdpRelayMsg::kPlayerDropped: io.U32(u.drop_player.player); break;
    case UdpRelayMsg::kJoinPlayer:
        io.U8(u.join_player.player);
        io.U32(u.join_player.frame);
        break;
    case UdpRelayMsg::kFrameReport:
    case UdpRelayMsg::kStateRequested: io.U32(u.frame_report.frame); break;
    case UdpRelayMsg::kStateResponse:
        io.U8(u.state_response.is_compressed);
        io.U8(u.state_response.slice_count);
        io.U8(u.state_response.slice_index);
        io.U32(u.state_response.length);
        io.U32(u.state_response.frame);
        io.U32(u.state_response.generation);
        // A full slice makes 16 + 15 + 1000 = 1031 bytes, which stays below kRelayDatagramBytes.
        // The minimum keeps a larger announced length from running past the data field.
        io.Bytes(u.state_response.data, std::min<uint32_t>(u.state_response.length, kMaxGameStateSliceSize));
        break;
    default: break;
    }
}

}  // namespace

// Appends at out.position and does not reset it, so the buffer must arrive with the position where
// the message should begin.
void UdpRelayMsg_Write(const UdpRelayMsg& msg, RelayOutBuffer& out) {
    RelayFieldWriter writer{out};
    // The field list takes a mutable record for the reader; the writer only
    // reads through it.
    RelayMessage_Fields(const_cast<UdpRelayMsg&>(msg), writer);
}

// The result depends on what msg held before, because fields missing from the datagram stay as
// they were.
void UdpRelayMsg_Read(UdpRelayMsg& msg, const uint8_t* data, size_t len) {
    RelayFieldReader reader{data, len};
    RelayMessage_Fields(msg, reader);
    // The kept lengths never exceed the data fields that hold the bytes.
    if (msg.type == UdpRelayMsg::kPlayerPrefs)
        msg.u.player_prefs.length = std::min<uint32_t>(msg.u.player_prefs.length, kRelayPrefsMaxBytes);
    // The field walk limits the copy but stores the length as received. A slice announced with
    // 1500 bytes is therefore cut to 1000 here, so later users can take the length as a bound for
    // data.
    if (msg.type == UdpRelayMsg::kStateResponse)
        msg.u.state_response.length = std::min<uint32_t>(msg.u.state_response.length, kMaxGameStateSliceSize);
}

void RelayMsg_Log(const char* prefix, const UdpRelayMsg& msg) {
    const auto& u = msg.u;
    // Converts the unsigned fields to int to match %d; values from 0x80000000 up print as
    // negative.
    auto d = [](uint32_t v) { return static_cast<int>(v); };
    switch (msg.type) {
    case UdpRelayMsg::kRequestInfo: Rollback_Log("%s request-info (%d).\n", prefix, d(u.request_info.relay_routing_word)); break;
    case UdpRelayMsg::kConnectionRejected: Rollback_Log("%s connection-rejected.\n", prefix); break;
    case UdpRelayMsg::kResponseInfo:
        Rollback_Log("%s response-info room_size: %d, you: %d.\n", prefix, u.response_info.room_size, u.response_info.you);
        break;
    // Logs the low 32 bits of the 64-bit time, enough to match a ping with its pong by eye.
    case UdpRelayMsg::kPing: Rollback_Log("%s ping (%d).\n", prefix, d(static_cast<uint32_t>(u.ping.time))); break;
    case UdpRelayMsg::kPong: Rollback_Log("%s pong (%d).\n", prefix, d(static_cast<uint32_t>(u.pong.time))); break;
    case UdpRelayMsg::kMsgAck: Rollback_Log("%s msg-ack (%d).\n", prefix, d(u.msg_ack.message_id)); break;
    case UdpRelayMsg::kStartGameRequest:
        Rollback_Log("%s start-game-request (peers: %d).\n", prefix, d(u.start_game_request.peers));
        break;
    case UdpRelayMsg::kStartGame: Rollback_Log("%s start-game (peers: %d).\n", prefix, d(u.start_game.peers)); break;
    // The precision stops printing after 256 characters, since a received text may fill the field
    // without a terminating zero. The chat text below is limited to its 128 in the same way.
    case UdpRelayMsg::kEndGame: Rollback_Log("%s end-game (message: %.256s).\n", prefix, u.end_game.message); break;
    case UdpRelayMsg::kChatMsg:
        Rollback_Log("%s chat-msg (content: %.128s, src: %d, dest: %d).\n", prefix, u.chat.content, d(u.chat.src),
                     d(u.chat.dest));
        break;
    case UdpRelayMsg::kPlayerPrefs:
        Rollback_Log("%s player-prefs (player: %d, length: %d).\n", prefix, d(u.player_prefs.player),
                     d(u.player_prefs.length));
        break;
    case UdpRelayMsg::kDropPlayer: Rollback_Log("%s drop-player (player: %d).\n", prefix, d(u.drop_player.player)); break;
    case UdpRelayMsg::kPlayerDropped:
        Rollback_Log("%s player-dropped (player: %d).\n", prefix, d(u.player_dropped.player));
        break;
    case UdpRelayMsg::kJoinPlayer:
        Rollback_Log("%s join-player (player: %d, frame: %d).\n", prefix, u.join_player.player, d(u.join_player.frame));
        break;
    case UdpRelayMsg::kFrameReport: Rollback_Log("%s frame-report (frame: %d).\n", prefix, d(u.frame_report.frame)); break;
    case UdpRelayMsg::kStateRequested:
        Rollback_Log("%s state-requested (frame: %d).\n", prefix, d(u.state_requested.frame));
        break;
    case UdpRelayMsg::kStateResponse:
        Rollback_Log("%s state-response (frame: %d, generation: %d, is_compressed: %d, length: %d).\n", prefix,
                     d(u.state_response.frame), d(u.state_response.generation), u.state_response.is_compressed,
                     d(u.state_response.length));
        break;
    default: Rollback_Log("Unknown UdpRelayMsg type: %u.\n", msg.type); break;
    }
}
