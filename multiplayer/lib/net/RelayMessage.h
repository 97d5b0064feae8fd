#pragma once
// The messages between this client and the relay server: a 16-byte header
// ("pvlrelay", version 1.8.0, type, message id) and the fields of the type
// one after another, little-endian, without padding. The writer skips a
// field that does not fit its buffer and the reader one the datagram does
// not hold whole, so neither ever goes past its bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr int kRelayHeaderBytes = 16;
constexpr int kRelayDatagramBytes = 1200;
constexpr int kMaxGameStateSliceSize = 1000;
constexpr int kMaxSlices = 256;
constexpr int kRelayPrefsMaxBytes = 800;
extern const char kRelayMagic[8];

struct UdpRelayMsg {
    // Every byte of the payload starts at zero, not only the first member
    // that a brace initialiser names: a message whose type leaves fields
    // unset (no pending input, no connect statuses) is written as zeros.
    UdpRelayMsg() { memset(&u, 0, sizeof u); }
    enum Type : uint8_t {
        kRequestInfo = 1,
        kConnectionRejected = 2,
        kResponseInfo = 3,
        kPing = 4,
        kPong = 5,
        kMsgAck = 6,
        kStartGameRequest = 7,
        kStartGame = 8,
        kEndGame = 9,
        kChecksumReport = 10,
        kChatMsg = 11,
        kPlayerPrefs = 12,
        kDropPlayer = 13,
        kPlayerDropped = 14,
        kJoinPlayer = 15,
        kFrameReport = 16,
        kStateRequested = 17,
        kStateResponse = 18,
    };
    char magic[8] = {'p', 'v', 'l', 'r', 'e', 'l', 'a', 'y'};
    uint8_t version[3] = {1, 8, 0};
    uint8_t type = 0;
    uint32_t message_id = 0;
    union {
        struct {
            uint32_t relay_routing_word;
            uint64_t relay_session_key;
            uint8_t user_token[16];
            uint8_t use_player_prefs;
            int32_t average_ping;
        } request_info;
        struct {
            uint8_t reason;
            char message[256];
        } connection_rejected;
        struct {
            uint8_t room_size;
            uint8_t you;
            int32_t join_frame;
            uint32_t mask;
        } response_info;
        struct {
            uint64_t time;
        } ping, pong;
        struct {
            uint32_t message_id;
        } msg_ack;
        struct {
            uint32_t peers;
            uint32_t sequence;
        } start_game_request, start_game;
        struct {
            char message[256];
        } end_game;
        struct {
            uint32_t frame;
            uint32_t checksum;
        } checksum_report;
        struct {
            uint32_t src;
            uint32_t dest;
            uint32_t sequence;
            char content[128];
        } chat;
        struct {
            uint32_t player;
            uint32_t sequence;
            uint32_t length;
            uint8_t data[kRelayPrefsMaxBytes];
        } player_prefs;
        struct {
            uint32_t player;
        } drop_player, player_dropped;
        struct {
            uint8_t player;
            uint32_t frame;
        } join_player;
        struct {
            uint32_t frame;
        } frame_report, state_requested;
        struct {
            uint8_t is_compressed;
            uint8_t slice_count;
            uint8_t slice_index;
            uint32_t length;
            uint32_t frame;
            uint32_t generation;
            uint8_t data[kMaxGameStateSliceSize];
        } state_response;
    } u;
};

// A byte buffer with a capacity and a write position.
struct RelayOutBuffer {
    uint8_t* data;
    size_t capacity;
    size_t position = 0;
};

void UdpRelayMsg_Write(const UdpRelayMsg& msg, RelayOutBuffer& out);
// Fills msg from a datagram; fields the datagram does not hold keep what
// msg held (the transport hands in a zeroed record).
void UdpRelayMsg_Read(UdpRelayMsg& msg, const uint8_t* data, size_t len);
void RelayMsg_Log(const char* prefix, const UdpRelayMsg& msg);
