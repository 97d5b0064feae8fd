/*
 * Converts peer messages between the UdpPeerMsg record and datagram bytes, and logs them. Encoder
 * and decoder share one table of fixed payload sizes, and each spells out the same byte offsets,
 * so a layout change has to be made in both and in the table. Decoding checks the length against
 * that table before it reads a payload, and input messages get a second check for their variable
 * bits.
 */
#include "multiplayer/lib/net/PeerMessage.h"

#include <algorithm>

#include "multiplayer/lib/RollbackLog.h"
#include "multiplayer/lib/net/WireBytes.h"

namespace {

// Bytes after the header that a type needs at least. -1 marks an unknown type, since 0 is a real
// answer for a keep-alive. For the input message it is 63 - 12 = 51.
int PeerMessage_FixedPayload(uint8_t type) {
    switch (type) {
    case UdpPeerMsg::kSyncRequest: return 7;
    case UdpPeerMsg::kSyncReply: return 4;
    case UdpPeerMsg::kInput: return kPeerInputFixedBytes - kPeerHeaderBytes;
    case UdpPeerMsg::kQualityReport: return 6;
    case UdpPeerMsg::kQualityReply: return 4;
    case UdpPeerMsg::kKeepAlive: return 0;
    case UdpPeerMsg::kInputAck: return 8;
    default: return -1;
    }
}

// Generations and the input message's acknowledged frame travel as signed
// 31-bit numbers above a flag bit.
uint32_t PeerMessage_FlagWord(int32_t value, bool flag) {
    // Shifting as unsigned keeps negative values well defined: -1 without the flag becomes
    // 0xFFFFFFFE, and 5 with the flag becomes 11. The top bit of the value is lost, so values must
    // fit 31 signed bits.
    return (static_cast<uint32_t>(value) << 1) | (flag ? 1u : 0u);
}
// The shift on the signed type drops the flag and brings the sign back: 0xFFFFFFFE gives -1 and 11
// gives 5.
int32_t PeerMessage_FlagWordValue(uint32_t word) { return static_cast<int32_t>(word) >> 1; }

}  // namespace

int PeerMsg_PayloadSize(const UdpPeerMsg& msg) {
    int fixed = PeerMessage_FixedPayload(msg.type);
    if (fixed < 0) return 0;
    // Bits are rounded up to whole bytes: 9 bits take 2, and an input message with no bits is just
    // the 51 fixed bytes.
    if (msg.type == UdpPeerMsg::kInput) return fixed + (msg.u.input.num_bits + 7) / 8;
    return fixed;
}

int PeerMsg_Encode(const UdpPeerMsg& msg, uint8_t* out) {
    Wire_Put32(out, msg.relay_routing_word);
    out[4] = msg.queue;
    Wire_Put16(out + 5, msg.magic);
    Wire_Put16(out + 7, msg.sequence_number);
    out[9] = msg.type;
    // PeerMsg_Decode does not look at bytes 10 and 11.
    out[10] = 1;
    out[11] = 0;
    uint8_t* p = out + kPeerHeaderBytes;
    switch (msg.type) {
    case UdpPeerMsg::kSyncRequest:
        Wire_Put32(p, msg.u.sync_request.random_request);
        Wire_Put16(p + 4, msg.u.sync_request.remote_magic);
        p[6] = msg.u.sync_request.remote_endpoint;
        break;
    case UdpPeerMsg::kSyncReply: Wire_Put32(p, msg.u.sync_reply.random_reply); break;
    case UdpPeerMsg::kInput: {
        const auto& in = msg.u.input;
        // All slots are written, used or not, 8 bytes each from offset 12. Slot 3 ends at 44,
        // where the next field starts, so changing UDP_MSG_MAX_PLAYERS moves every offset below as
        // well as kPeerInputFixedBytes.
        for (int i = 0; i < UDP_MSG_MAX_PLAYERS; ++i) {
            const PeerConnectStatus& s = in.peer_connect_status[i];
            Wire_Put32(p + 8 * i, PeerMessage_FlagWord(s.generation, s.disconnected));
            Wire_Put32(p + 8 * i + 4, static_cast<uint32_t>(s.last_frame));
        }
        // From here to the end of this case offsets count from the start of the datagram, not from
        // the payload.
        Wire_Put32(out + 44, in.start_generation);
        Wire_Put32(out + 48, static_cast<uint32_t>(in.start_frame));
        Wire_Put32(out + 52, in.ack_generation);
        Wire_Put32(out + 56, PeerMessage_FlagWord(in.ack_frame, in.disconnect_requested));
        Wire_Put16(out + 60, in.num_bits);
        out[62] = in.input_size;
        int bytes = std::min<int>((in.num_bits + 7) / 8, static_cast<int>(sizeof in.bits));
        for (int i = 0; i < bytes; ++i) out[63 + i] = in.bits[i];
        break;
    }
    case UdpPeerMsg::kQualityReport:
        p[0] = static_cast<uint8_t>(msg.u.quality_report.frame_rate);
        p[1] = static_cast<uint8_t>(msg.u.quality_report.input_delay);
        Wire_Put32(p + 2, msg.u.quality_report.ping);
        break;
    case UdpPeerMsg::kQualityReply: Wire_Put32(p, msg.u.quality_reply.pong); break;
    case UdpPeerMsg::kInputAck:
        Wire_Put32(p, msg.u.input_ack.ack_generation);
        // Unlike in the input message, no flag shares this word, so the frame sits unshifted in
        // bits 0..30 and bit 31 stays 0: -1 goes out as 0x7FFFFFFF.
        Wire_Put32(p + 4, static_cast<uint32_t>(msg.u.input_ack.ack_frame) & 0x7FFFFFFFu);
        break;
    default: break;
    }
    return kPeerHeaderBytes + PeerMsg_PayloadSize(msg);
}

bool PeerMsg_Decode(const uint8_t* data, int len, UdpPeerMsg* msg) {
    // Has to come first, because the type is read from byte 9 on the next line.
    if (len < kPeerHeaderBytes) return false;
    int fixed = PeerMessage_FixedPayload(data[9]);
    // Longer datagrams are accepted and their extra bytes ignored. Below this line the fixed part
    // can be read without further checks.
    if (fixed < 0 || len < kPeerHeaderBytes + fixed) return false;
    *msg = UdpPeerMsg{};
    msg->relay_routing_word = Wire_Get32(data);
    msg->queue = data[4];
    msg->magic = Wire_Get16(data + 5);
    msg->sequence_number = Wire_Get16(data + 7);
    msg->type = data[9];
    const uint8_t* p = data + kPeerHeaderBytes;
    switch (msg->type) {
    case UdpPeerMsg::kSyncRequest:
        msg->u.sync_request.random_request = Wire_Get32(p);
        msg->u.sync_request.remote_magic = Wire_Get16(p + 4);
        msg->u.sync_request.remote_endpoint = p[6];
        break;
    case UdpPeerMsg::kSyncReply: msg->u.sync_reply.random_reply = Wire_Get32(p); break;
    case UdpPeerMsg::kInput: {
        auto& in = msg->u.input;
        // Read ahead of the other fields because it decides whether the datagram is long enough.
        // On the false return below msg is already partly filled, so callers may use it only after
        // true.
        in.num_bits = Wire_Get16(data + 60);
        int bytes = std::min<int>((in.num_bits + 7) / 8, static_cast<int>(sizeof in.bits));
        // The largest accepted count, 4095 bits, needs 512 bytes, which fills the bits array
        // exactly and makes a datagram of 63 + 512 = 575 bytes.
        if (in.num_bits >= MAX_COMPRESSED_BITS || len < kPeerInputFixedBytes + bytes) return false;
        for (int i = 0; i < UDP_MSG_MAX_PLAYERS; ++i) {
            uint32_t word = Wire_Get32(p + 8 * i);
            in.peer_connect_status[i].disconnected = (word & 1u) != 0;
            in.peer_connect_status[i].generation = PeerMessage_FlagWordValue(word);
            in.peer_connect_status[i].last_frame = static_cast<int32_t>(Wire_Get32(p + 8 * i + 4));
        }
        in.start_generation = Wire_Get32(data + 44);
        in.start_frame = static_cast<int32_t>(Wire_Get32(data + 48));
        in.ack_generation = Wire_Get32(data + 52);
        uint32_t ack = Wire_Get32(data + 56);
        in.disconnect_requested = (ack & 1u) != 0;
        in.ack_frame = PeerMessage_FlagWordValue(ack);
        in.input_size = data[62];
        for (int i = 0; i < bytes; ++i) in.bits[i] = data[63 + i];
        break;
    }
    case UdpPeerMsg::kQualityReport:
        // The cast restores the sign of a negative value: byte 0xFE reads as -2.
        msg->u.quality_report.frame_rate = static_cast<int8_t>(p[0]);
        msg->u.quality_report.input_delay = static_cast<int8_t>(p[1]);
        msg->u.quality_report.ping = Wire_Get32(p + 2);
        break;
    case UdpPeerMsg::kQualityReply: msg->u.quality_reply.pong = Wire_Get32(p); break;
    case UdpPeerMsg::kInputAck:
        msg->u.input_ack.ack_generation = Wire_Get32(p);
        // Bits 0..30, sign-extended from bit 30.
        msg->u.input_ack.ack_frame = static_cast<int32_t>(Wire_Get32(p + 4) << 1) >> 1;
        break;
    default: break;
    }
    return true;
}

// Logs one line for a known type and nothing for others. The random numbers are printed as signed,
// so those from 0x80000000 up show as negative.
void PeerMsg_Log(const char* prefix, const UdpPeerMsg& msg) {
    switch (msg.type) {
    case UdpPeerMsg::kSyncRequest:
        Rollback_Log("%s sync-request (%d).\n", prefix, static_cast<int>(msg.u.sync_request.random_request));
        break;
    case UdpPeerMsg::kSyncReply:
        Rollback_Log("%s sync-reply (%d).\n", prefix, static_cast<int>(msg.u.sync_reply.random_reply));
        break;
    case UdpPeerMsg::kInput:
        Rollback_Log("%s game-compressed-input (%d, %d) (+ %d bits).\n", prefix,
                     static_cast<int>(msg.u.input.start_generation), msg.u.input.start_frame, msg.u.input.num_bits);
        break;
    case UdpPeerMsg::kQualityReport: Rollback_Log("%s quality report.\n", prefix); break;
    case UdpPeerMsg::kQualityReply: Rollback_Log("%s quality reply.\n", prefix); break;
    case UdpPeerMsg::kKeepAlive: Rollback_Log("%s keep alive.\n", prefix); break;
    case UdpPeerMsg::kInputAck: Rollback_Log("%s input ack.\n", prefix); break;
    default: break;
    }
}
