#pragma once
// The connection to one remote participant: the five-round-trip handshake,
// the stream of every unacknowledged local input in each input message,
// acknowledgement and decoding of the remote inputs, round trip and frame
// advantage, keep-alives, and the timers that notice a silent peer. It can
// hold datagrams back in both directions to emulate latency, and reorder
// outgoing ones. Polled once per frame; events wait in a queue for the
// back end.
#include <netinet/in.h>

#include <cstdint>

#include "multiplayer/lib/GameInput.h"
#include "multiplayer/lib/Sync.h"
#include "multiplayer/lib/net/PeerMessage.h"
#include "multiplayer/lib/net/ReusedQueue.h"
#include "multiplayer/lib/net/Udp.h"

struct UdpProtocolEvent {
    enum Type { kConnected, kSynchronizing, kSynchronized, kInput, kDisconnected, kNetworkInterrupted, kNetworkResumed };
    Type type = kConnected;
    GameInput input;
    int32_t total = 0, count = 0;
    int32_t disconnect_timeout = 0;
};

// What one endpoint reports of its link.
struct UdpNetworkStats {
    int32_t send_queue_len, ping, kbps_sent, local_frame_advantage;
};

class UdpProtocol : public IPollSink {
public:
    enum State { kSyncing = 0, kSynchronized = 1, kRunning = 2, kDisconnected = 3 };
    static constexpr int kNumSyncPackets = 5;

    UdpProtocol();
    ~UdpProtocol() override = default;
    UdpProtocol(const UdpProtocol&) = delete;
    UdpProtocol& operator=(const UdpProtocol&) = delete;

    void Init(Udp* udp, PollSinkList* sinks, int queue, uint32_t ip, uint16_t port, ConnectStatus* localStatus,
              int32_t* joinFrames, uint32_t relayRoutingWord);
    void SetDisconnectTimeout(int ms) { _disconnect_timeout = ms; }
    void SetDisconnectNotifyStart(int ms) { _disconnect_notify_start = ms; }
    void Synchronize();
    void SendInput(const GameInput& input);
    void SendInputAck();
    // A datagram the transport routed here (see HandlesMsg).
    void OnMsgReceived(const uint8_t* data, int len);
    bool HandlesMsg(const sockaddr_in& from, const uint8_t* data, int len) const;
    bool GetEvent(UdpProtocolEvent* out);
    void Disconnect();
    void SetStartFrame(int frame);
    bool GetPeerConnectStatus(int slot, int32_t* lastFrame) const;
    void ResetPeerConnectStatus(int slot);
    void SetLocalFrameNumber(int localFrame, int inputDelay);
    int RecommendFrameDelay() const { return _timesync.RecommendWait(false); }
    void OnNewGeneration(int generation);
    void GetNetworkStats(UdpNetworkStats* out) const;
    void SetSendLatency(int ms) { _send_latency = ms; }
    void SetLocalFrameRate(int fps) { _local_frame_rate = fps; }
    // A dropped player's endpoint, made ready for whoever takes the slot:
    // everything reset, the remote magic forgotten, attached again.
    void Reattach(Udp* udp);
    // Forgets the transport (the local player's endpoint, a finished one).
    void Detach() { _udp = nullptr; }
    bool Poll() override;

    bool IsInitialized() const { return _udp != nullptr; }
    bool IsSynchronized() const { return _current_state == kRunning; }
    bool IsRunning() const { return _current_state == kRunning; }
    bool IsConnected() const { return _connected; }
    State CurrentState() const { return _current_state; }
    int Queue() const { return _queue; }
    int RoundTripTime() const { return _round_trip_time; }
    int RemoteFrameRate() const { return _remote_frame_rate; }
    int RemoteInputDelay() const { return _remote_input_delay; }
    int FrameAdvantage() const { return _local_frame_advantage; }
    int StartFrame() const { return _start_frame; }
    const GameInput& LastReceived() const { return _last_received_input; }
    // Datagrams refused before reaching a handler: undecodable, wrong magic,
    // out of order, or breaking the input stream's invariants.
    uint32_t Rejected() const { return _rejected; }

private:
    struct QueueEntry {
        uint32_t queue_time;
        sockaddr_in dest;
        UdpPeerMsg msg;
    };
    void Reset();
    UdpPeerMsg NewMsg(uint8_t type) const;
    void SendMsg(UdpPeerMsg& msg);
    void PumpSendQueue();
    void Transmit(UdpPeerMsg& msg, const sockaddr_in& dest);
    void SendSyncRequest();
    void SendPendingInput();
    void OnMsg(const UdpPeerMsg& msg);
    bool OnSyncRequest(const UdpPeerMsg& msg);
    bool OnSyncReply(const UdpPeerMsg& msg);
    bool OnInput(const UdpPeerMsg& msg);
    void DiscardAcked(uint32_t generation, int32_t frame);
    void QueueEvent(const UdpProtocolEvent& event);
    void UpdateNetworkStats();
    void EnterRunning(uint16_t remoteMagic);
    uint32_t LatencyDelay() const;

    Udp* _udp = nullptr;
    sockaddr_in _peer_addr{};
    int _queue = -1;
    uint32_t _relay_routing_word = 0;

    uint16_t _magic_number = 0;
    uint16_t _remote_magic_number = 0;
    bool _connected = false;
    State _current_state = kSyncing;
    int _roundtrips_remaining = 0;
    uint32_t _sync_random = 0;
    bool _sync_request_received = false;
    uint32_t _last_sync_request_time = 0;
    // The Running timers have storage of their own and start at 0 when
    // Running begins, so the first report, statistics line and resend go
    // out at the first Running poll rather than after a leftover value.
    uint32_t _last_quality_report_time = 0;
    uint32_t _last_network_stats_interval = 0;
    uint32_t _last_input_packet_recv_time = 0;

    ReusedQueue<QueueEntry> _send_queue;
    bool _oo_held = false;
    uint32_t _oo_send_time = 0;
    QueueEntry _oo_packet{};
    int _send_latency = 0;
    int _oop_percent = 0;
    uint16_t _next_send_seq = 0;

    struct DelayedReceive {
        uint32_t due;
        UdpPeerMsg msg;
    };
    ReusedQueue<DelayedReceive> _receive_delay;
    uint16_t _next_recv_seq = 0;

    int _packets_sent = 0;
    int _bytes_sent = 0;
    int _kbps_sent = 0;
    uint32_t _stats_start_time = 0;
    int _round_trip_time = 0;

    int _local_frame_advantage = 0;
    int _local_frame_rate = 60;
    int _remote_frame_rate = 60;
    int _local_input_delay = 0;
    int _remote_input_delay = 0;
    AdvantageWindow _timesync;

    ReusedQueue<GameInput> _pending_output;
    GameInput _last_received_input, _last_sent_input, _last_acked_input;
    uint32_t _last_input_time = 0;
    int _start_frame = -1;

    PeerConnectStatus _peer_connect_status[UDP_MSG_MAX_PLAYERS] = {};
    ConnectStatus* _local_connect_status = nullptr;
    int32_t* _join_frames = nullptr;

    uint32_t _last_send_time = 0, _last_recv_time = 0;
    int _disconnect_timeout = 0, _disconnect_notify_start = 0;
    bool _disconnect_notify_sent = false, _disconnect_event_sent = false;
    uint32_t _shutdown_timeout = 0;
    uint32_t _rejected = 0;

    ReusedQueue<UdpProtocolEvent> _event_queue;
};
