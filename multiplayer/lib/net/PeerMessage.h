#pragma once
// The datagram two rollback peers exchange: a 12-byte header and a payload
// fixed by the type (the input message also by its bit count). Every field
// is written and read byte by byte, little-endian, so the layout never
// depends on the compiler's packing.
#include <cstdint>
#include <cstring>


constexpr int UDP_MSG_MAX_PLAYERS = 4;
constexpr int MAX_COMPRESSED_BITS = 4096;
constexpr int kPeerHeaderBytes = 12;
constexpr int kPeerInputFixedBytes = 63;
// The largest message: an input message of 4095 bits.
constexpr int kPeerMsgMaxBytes = kPeerInputFixedBytes + MAX_COMPRESSED_BITS / 8;

// One player slot as an input message carries it (plain, for the union).
struct PeerConnectStatus {
    bool disconnected;
    int32_t generation;  // signed 31-bit on the wire
    int32_t last_frame;
};

struct UdpPeerMsg {
    // Every byte of the payload starts at zero, not only the first member
    // that a brace initialiser names: a message whose type leaves fields
    // unset (no pending input, no connect statuses) is written as zeros.
    UdpPeerMsg() { memset(&u, 0, sizeof u); }
    enum Type : uint8_t {
        kInvalid = 0,
        kSyncRequest = 1,
        kSyncReply = 2,
        kInput = 3,
        kQualityReport = 4,
        kQualityReply = 5,
        kKeepAlive = 6,
        kInputAck = 7,
    };
    uint32_t relay_routing_word = 0;
    uint8_t queue = 0;
    uint16_t magic = 0;
    uint16_t sequence_number = 0;
    uint8_t type = kInvalid;
    union {
        struct {
            uint32_t random_request;
            uint16_t remote_magic;
            uint8_t remote_endpoint;
        } sync_request;
        struct {
            uint32_t random_reply;
        } sync_reply;
        struct {
            PeerConnectStatus peer_connect_status[UDP_MSG_MAX_PLAYERS];
            uint32_t start_generation;
            int32_t start_frame;
            uint32_t ack_generation;
            bool disconnect_requested;
            int32_t ack_frame;
            uint16_t num_bits;
            uint8_t input_size;
            uint8_t bits[MAX_COMPRESSED_BITS / 8];
        } input;
        struct {
            int8_t frame_rate;
            int8_t input_delay;
            uint32_t ping;
        } quality_report;
        struct {
            uint32_t pong;
        } quality_reply;
        struct {
            uint32_t ack_generation;
            int32_t ack_frame;
        } input_ack;
    } u;
};

// Payload bytes of a locally built message (types 1..7); 0 otherwise.
int PeerMsg_PayloadSize(const UdpPeerMsg& msg);
// Writes header and payload into out (kPeerMsgMaxBytes at least); returns
// the datagram length, 12 + the payload size.
int PeerMsg_Encode(const UdpPeerMsg& msg, uint8_t* out);
// Reads a received datagram. False for a type outside 1..7 or a datagram
// shorter than its type's fixed part (for an input message, also than its
// announced bits, or a bit count of 4096 or more): nothing of such a
// datagram is trusted.
bool PeerMsg_Decode(const uint8_t* data, int len, UdpPeerMsg* msg);
void PeerMsg_Log(const char* prefix, const UdpPeerMsg& msg);
