#pragma once
// The session's connection to the relay server: ping rounds, the request to
// join a room, numbered messages repeated until acknowledged, ordered
// delivery of chat and of start requests with preferences, and game states
// cut into 1000-byte slices for late joiners. What arrives becomes relay
// events that the peer-to-peer back end collects each frame.
#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <queue>
#include <vector>

#include "multiplayer/lib/net/RelayMessage.h"
#include "multiplayer/lib/net/Udp.h"

constexpr int kMaxGameStateBytes = kMaxSlices * kMaxGameStateSliceSize;

struct RelayEvent {
    enum Type {
        kConnected = 0,
        kConnectionRejected = 1,
        kGameFull = 2,
        kStartGame = 3,
        kEndGame = 4,
        kNotSupportedProtocolVersion = 5,
        kChatMsg = 6,
        kPlayerPrefs = 7,
        kHighLatency = 8,
        kDropPlayer = 9,
        kJoinPlayer = 10,
        kStateRequest = 11,
        kGameState = 12,
    };
    Type type = kConnected;
    struct {
        int32_t room_size, you, join_frame;
        uint32_t mask;
    } connected = {};
    uint32_t peers = 0;
    uint32_t sequence = 0;
    char text[256] = {};
    uint8_t reason = 0;
    int32_t src = 0, dest = 0;
    int32_t player = 0, frame = 0, length = 0, generation = 0;
    bool is_compressed = false;
    // Preference bytes, or the whole reassembled game state.
    std::vector<uint8_t> data;
};

class UdpRelayProtocol : public IPollSink {
public:
    enum State { kStart = 0, kPinging = 1, kAwaitingPong = 2, kAwaitingRoom = 3, kConnectedState = 4 };

    UdpRelayProtocol(Udp* udp, uint32_t routingWord, uint32_t relayIp, uint16_t relayPort, uint64_t sessionKey,
                     bool usePlayerPrefs);
    ~UdpRelayProtocol() override = default;
    UdpRelayProtocol(const UdpRelayProtocol&) = delete;
    UdpRelayProtocol& operator=(const UdpRelayProtocol&) = delete;

    int32_t SetUserToken(const char* text);
    void SendChat(const char* text, uint32_t dest);
    void SendPlayerPrefs(const uint8_t* data, uint32_t length);
    void SendStartGameRequest(uint32_t peers);
    void SendChecksumReport(uint32_t frame, uint32_t checksum);
    void SendPlayerDropped(uint32_t player);
    void SendFrameReport(uint32_t frame);
    // False (nothing sent) for an empty state or one of 256 slices or more.
    bool SendStateSlices(uint32_t frame, uint32_t generation, const uint8_t* data, uint32_t length, bool isCompressed);
    // len: the datagram's length; a state slice or preference record that
    // announces more bytes than its datagram holds is dropped.
    void OnRelayMsg(const UdpRelayMsg& msg, int len);
    bool PopEvent(RelayEvent* out);
    bool IsConnected() const { return _state == kConnectedState; }
    float GetAveragePing() const { return _average_ping; }
    void SetExtraLatency(int ms) { _extra_latency = ms; }
    const sockaddr_in& RelayAddress() const { return _relay_addr; }
    State CurrentState() const { return _state; }
    size_t PendingReliable() const { return _msg_by_id.size(); }
    bool Poll() override;

private:
    struct Pending {
        uint32_t due;
        std::unique_ptr<UdpRelayMsg> msg;
    };
    struct StreamEvent {
        uint32_t sequence;
        uint64_t order;  // arrival order among equal numbers
        std::shared_ptr<RelayEvent> event;
        bool operator>(const StreamEvent& o) const {
            return sequence != o.sequence ? sequence > o.sequence : order > o.order;
        }
    };
    std::unique_ptr<UdpRelayMsg> NewMsg(uint8_t type) const;
    void SendReliable(std::unique_ptr<UdpRelayMsg> msg);
    void SendUnreliable(std::unique_ptr<UdpRelayMsg> msg, const char* prefix);
    void Transmit(const UdpRelayMsg& msg);
    void ResendDue();
    void SendPing();
    bool HandleControl(const UdpRelayMsg& msg);
    void HandleMessage(const UdpRelayMsg& msg);
    void HandleStateSlice(const UdpRelayMsg& msg);
    void QueueEvent(std::unique_ptr<RelayEvent> event);
    uint32_t LatencyDelay() const;

    Udp* _udp;
    sockaddr_in _relay_addr{};
    uint32_t _routing_word;
    uint64_t _session_key;
    bool _use_player_prefs;
    uint8_t _user_token[16] = {};

    State _state = kStart;
    uint32_t _last_ping_time = 0;
    int _pings_sent = 0, _pongs_received = 0;
    uint32_t _ping_samples[10] = {};
    uint64_t _ping_sum = 0;
    uint32_t _ping_count = 0;
    float _average_ping = 0;

    uint32_t _next_message_id = 0;
    std::map<uint32_t, Pending> _msg_by_id;
    uint32_t _last_chat_time = 0;
    bool _chat_sent = false;
    std::map<uint8_t, uint32_t> _send_streams = {{UdpRelayMsg::kChatMsg, 0}, {UdpRelayMsg::kPlayerPrefs, 0}};
    std::map<int, uint32_t> _recv_streams = {{6, 0}, {7, 0}};
    std::priority_queue<StreamEvent, std::vector<StreamEvent>, std::greater<StreamEvent>> _stream_heap;
    uint64_t _stream_order = 0;

    int _extra_latency = 0;
    struct Delayed {
        uint32_t due;
        std::unique_ptr<UdpRelayMsg> msg;
    };
    std::deque<Delayed> _receive_delay;

    int64_t _waiting_game_state_frame = -1;
    // The download in progress: its bytes at each slice's place, and the
    // length each received slice brought (-1: not yet received).
    std::vector<uint8_t> _slice_bytes;
    std::vector<int32_t> _slice_lengths;
    int _slices_received = 0;
    int _slice_count = 0;

    std::deque<std::unique_ptr<RelayEvent>> _events;
};
