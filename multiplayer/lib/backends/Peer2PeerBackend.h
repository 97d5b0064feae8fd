/*
 * Joins three flows in one object: the game's per-frame calls made through Backend, the datagrams
 * that _udp hands back through Udp::Callbacks, and the events raised by the relay connection. Emit
 * passes session events on to the listener. The constructor receives neither the player count nor
 * the local player; both are parameters of DelayedInit, so the object starts with zero players and
 * a local queue of -1. Frame counting and the confirmed frame are answered by _sync, which is
 * built on the connection status table held here.
 */
#pragma once
// The networked back end: the rollback core for up to four players whose
// endpoints all talk through the relay server (each peer message carries
// the routing word and the addressee's queue so that the relay can forward
// it), the relay connection that drives membership, start, late joins and
// state transfer, and up to 32 spectators fed with confirmed inputs.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "multiplayer/lib/Session.h"
#include "multiplayer/lib/Sync.h"
#include "multiplayer/lib/net/Udp.h"
#include "multiplayer/lib/net/UdpProtocol.h"
#include "multiplayer/lib/net/UdpRelayProtocol.h"

constexpr int kMaxSpectators = 32;

class Peer2PeerBackend : public Backend, public Udp::Callbacks {
public:
    Peer2PeerBackend(SessionListener* listener, int32_t inputSize, uint32_t relayRoutingWord, const char* relayHost,
                     uint16_t relayPort, uint64_t relaySessionKey, bool manualStart, bool usePlayerPrefs);
    ~Peer2PeerBackend() override;
    // An instance is itself a Udp::Callbacks receiver and owns its endpoints through unique_ptr,
    // so a copy could take over neither role.
    Peer2PeerBackend(const Peer2PeerBackend&) = delete;
    Peer2PeerBackend& operator=(const Peer2PeerBackend&) = delete;

    int32_t Poll() override;
    int32_t RegisterPlayer(const PlayerSpec& spec, int32_t* queue) override;
    int32_t SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size) override;
    int32_t ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) override;
    int32_t EndOfFrame() override;
    int32_t DisconnectPlayer(int32_t queue) override;
    int32_t GetEndpointStats(EndpointStats* out, int32_t queue) override;
    int32_t SetInputFrameDelay(int32_t frames) override;
    int32_t SetPeerTimeout(int32_t ms) override;
    int32_t SetInterruptNotifyDelay(int32_t ms) override;
    int32_t SetChecksumReporting(bool on) override {
        _checksum_reporting = on;
        return kOk;
    }
    int32_t SetRandomInput(bool) override { return kUnsupported; }
    int32_t SyncOnFrame(bool apply) override;
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t to) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t length) override;
    int32_t SetLocalPlayerPrefs(const uint8_t*, int32_t, int32_t) override { return kUnsupported; }
    int32_t SetUserToken(const char* token) override;
    int32_t SetExtraLatency(int32_t ms) override;
    int32_t GetConfirmedFrame() override { return _sync.ConfirmedFrame(); }
    void GetSessionStats(SessionStats* stats) override;

    // Player endpoints talk through the relay, so the sender's address alone does not tell one
    // player from another.
    void OnPeerMsg(const sockaddr_in& from, const uint8_t* data, int len) override;
    void OnRelayMsg(const sockaddr_in& from, const UdpRelayMsg& msg, int len) override;

    // For the harness and the bench: the bound port, the frame count, and
    // datagrams dropped because no endpoint (or not the relay) sent them.
    uint16_t LocalPort() const { return _udp.BoundPort(); }
    int32_t FrameCount() const { return _sync.GetFrameCount(); }
    uint32_t StrangerDrops() const { return _stranger_drops; }
    bool IsSynchronizing() const { return _synchronizing; }
    int32_t LocalQueue() const { return _local_queue; }
    const Sync& Core() const { return _sync; }
    Udp& Transport() { return _udp; }

private:
    void DelayedInit(int32_t numPlayers, int32_t localPlayer, uint32_t mask);
    void DisconnectQueue(int queue, int frame);
    void HandleEndpointEvent(const UdpProtocolEvent& event, int player);
    void HandlePlayerEndpointEvent(const UdpProtocolEvent& event, int queue);
    void HandleSpectatorEndpointEvent(const UdpProtocolEvent& event, int index);
    void HandleRelayEvent(const RelayEvent& event);
    void CheckInitialSync();
    void DisconnectOutsideMask(uint32_t mask);
    bool DropPlayer(int player);
    void ScheduleJoin(int player, int frame);
    void SendRequestedStates();
    void ReportChecksums(int minConfirmed);
    int PollTwoPlayers();
    int PollManyPlayers();
    void UpdateAutoDelay();
    void SampleFrameRate();
    int FrameRateAverage() const;
    uint32_t StartMask() const;
    std::vector<bool> ActivePlayers() const;
    // Calls the listener synchronously and without a null check: the listener must be non-null and
    // must outlive every call that can raise an event.
    void Emit(SessionEvent& event) { _listener->OnSessionEvent(event); }
    // While _local_queue is still -1 this is false for every valid queue number, so no player
    // counts as local yet.
    bool IsLocal(int queue) const { return queue == _local_queue; }

    SessionListener* _listener;
    std::unique_ptr<UdpRelayProtocol> _relay;
    PollSinkList _poll_sinks;
    // Must stay declared above _sync. Members are initialised in declaration order, and _sync
    // takes this table in its initialiser.
    ConnectStatus _local_connect_status[UDP_MSG_MAX_PLAYERS];
    Sync _sync{_local_connect_status};
    Udp _udp;
    // Declared after _udp and _poll_sinks, so the endpoints are destroyed before the socket and
    // the sink list. Keep that order when adding members.
    std::vector<std::unique_ptr<UdpProtocol>> _endpoints;
    // Slots are null until filled, so test a slot before using it.
    std::unique_ptr<UdpProtocol> _spectators[kMaxSpectators];
    int32_t _num_spectators = 0;
    int32_t _input_size;
    bool _synchronizing = true;
    bool _initialized = false;
    bool _running_sent = false;
    int32_t _num_players = 0;
    int32_t _next_recommended_sleep = 0;
    int32_t _timesync_wait_total = 0;
    int32_t _next_spectator_frame = 0;
    int32_t _next_checksum_frame = 0;
    bool _checksum_reporting = false;
    // Milliseconds, like the arguments of the two setters. With these defaults an interruption is
    // reported after 750 ms of silence, which leaves 4250 ms before the peer is given up.
    int32_t _disconnect_timeout = 5000;
    int32_t _disconnect_notify_start = 750;
    uint32_t _relay_routing_word;
    uint32_t _relay_ip = 0;
    uint16_t _relay_port;
    struct {
        uint32_t time = 0;
        uint32_t packets_sent = 0, packets_received = 0, bytes_sent = 0, bytes_received = 0;
    } _stats_sample;
    int32_t _local_queue = -1;
    bool _manual_start;
    bool _use_player_prefs;
    bool _started = false;
    bool _state_present = true;
    bool _auto_input_delay = false;
    int32_t _fps_sample_count = 0;
    // Frame numbers start at 0, so -1 cannot be mistaken for a frame already sampled.
    int32_t _fps_last_frame = -1;
    uint32_t _fps_last_time = 0;
    // Seeded with 60 rather than zero, so that an average over the ten slots starts at 600 / 10 =
    // 60 instead of being dragged down by empty entries.
    int32_t _fps_samples[10] = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
    // A set keeps the frames in ascending order and folds duplicates: two requests for frame 120
    // leave one entry.
    std::set<int32_t> _requested_state_frames;
    int32_t _join_frame[UDP_MSG_MAX_PLAYERS] = {};
    std::set<int32_t> _pending_join_frames;
    std::vector<bool> _is_local_endpoint;
    uint32_t _stranger_drops = 0;
    RelayEvent _relay_event;
};
