/*
 * Plays one session whose players are reached through a relay. The relay's room event leads to
 * DelayedInit, which builds an endpoint per player, and CheckInitialSync holds the game back until
 * the endpoints run and the relay has started it. From then on the game submits input, reads
 * synced inputs and ends the frame, while Poll moves received inputs into Sync, triggers rollbacks
 * and works out which frame is confirmed. _local_connect_status ties this together: inputs and
 * disconnects write it, and the confirmed frame is computed from it. While _synchronizing is set,
 * input is neither accepted nor read.
 */
#include "multiplayer/lib/backends/Peer2PeerBackend.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

// Starting value of the minimum searches in PollTwoPlayers and PollManyPlayers. Getting it back
// means that no queue lowered it, so there is no confirmed frame.
constexpr int32_t kP2PNoConfirmedFrame = 0xEFFFFFF;
// Frames between two looks at whether this machine should wait for its peers.
constexpr int kP2PRecommendationInterval = 240;
// Spectators are reported to the listener from this number on, so spectator 2 appears as 1002 and
// cannot be mistaken for a player queue, which counts from 0.
constexpr int kP2PSpectatorQueueBase = 1000;
// Half the frame range (over 400 days at 60 frames a second): a join frame
// beyond it is a damaged message, and frame arithmetic on it would overflow.
constexpr int32_t kP2PLatestJoinFrame = INT32_MAX / 2;

// Cuts text that does not fit and terminates the result in either case. It reads no more than
// destSize - 1 bytes of src, so destSize must be at least 1 and src must not be null.
void Peer2Peer_CopyText(char* dest, size_t destSize, const char* src) {
    size_t n = strnlen(src, destSize - 1);
    memcpy(dest, src, n);
    dest[n] = 0;
}

}  // namespace

// Sets up the socket layer and the relay connection only. The number of players is not known yet,
// so the endpoints and Sync wait for the relay's room event. An address that cannot be parsed is
// logged and does not stop construction.
Peer2PeerBackend::Peer2PeerBackend(SessionListener* listener, int32_t inputSize, uint32_t relayRoutingWord,
                                   const char* relayHost, uint16_t relayPort, uint64_t relaySessionKey,
                                   bool manualStart, bool usePlayerPrefs)
    : _listener(listener),
      _input_size(inputSize),
      _relay_routing_word(relayRoutingWord),
      _relay_port(relayPort),
      _manual_start(manualStart),
      _use_player_prefs(usePlayerPrefs) {
    _udp.Init(0, &_poll_sinks, this);
    if (!Rollback_ParseAddress(relayHost != nullptr ? relayHost : "", &_relay_ip)) {
        Rollback_Log("Failed to parse relay address %s\n", relayHost != nullptr ? relayHost : "");
        _relay_ip = 0;
    }
    _relay = std::make_unique<UdpRelayProtocol>(&_udp, relayRoutingWord, _relay_ip, relayPort, relaySessionKey,
                                                usePlayerPrefs);
    _poll_sinks.Add(_relay.get());
}

Peer2PeerBackend::~Peer2PeerBackend() = default;

// Builds the session for the slot and room size the relay assigned. _initialized is set last,
// because Poll and CheckInitialSync do no game work until then and must not find a half-built
// player table.
void Peer2PeerBackend::DelayedInit(int32_t numPlayers, int32_t localPlayer, uint32_t mask) {
    Rollback_Log("Delayed Init num_players: %u, local_player: %u.\n", numPlayers, localPlayer);
    ROLLBACK_ASSERT(numPlayers > 0);
    ROLLBACK_ASSERT(numPlayers <= UDP_MSG_MAX_PLAYERS);
    _num_players = numPlayers;
    _local_queue = localPlayer;
    Sync::Config config;
    config.listener = _listener;
    config.num_prediction_frames = 8;
    config.num_players = numPlayers;
    config.input_size = _input_size;
    _sync.Init(config);
    _sync.SetDelay(_local_queue, -1);
    _endpoints.clear();
    _is_local_endpoint.assign(static_cast<size_t>(numPlayers), false);
    // The local slot gets an endpoint object too, so the arrays can be indexed by queue without a
    // null check. It is never initialized, and the IsInitialized tests elsewhere skip it for that
    // reason.
    for (int i = 0; i < numPlayers; ++i) {
        _endpoints.push_back(std::make_unique<UdpProtocol>());
        _local_connect_status[i] = {false, -1, -1};
        _join_frame[i] = 0;
    }
    // The local player's own endpoint is never attached: a sync request to
    // itself through the relay would only come back to this machine.
    for (int i = 0; i < numPlayers; ++i) {
        if (i == _local_queue) continue;
        PlayerSpec spec;
        spec.type = PlayerSpec::kRemote;
        // Player numbers in a PlayerSpec count from 1, while queues count from 0; RegisterPlayer
        // takes the 1 off again.
        spec.player = i + 1;
        spec.address = _relay_ip;
        spec.port = _relay_port;
        int32_t queue = 0;
        RegisterPlayer(spec, &queue);
    }
    // A mask of 0 carries no selection, so everyone stays. Otherwise the players whose bit is
    // clear are dropped before the first frame.
    if (mask != 0) DisconnectOutsideMask(mask);
    _is_local_endpoint[static_cast<size_t>(_local_queue)] = true;
    _initialized = true;
}

// Spectators take the next free place and are admitted only while the session is synchronizing.
// Players go to the queue given by their number. The timeouts are set on a new endpoint before it
// starts to synchronize, so values chosen earlier through the setters apply to it.
int32_t Peer2PeerBackend::RegisterPlayer(const PlayerSpec& spec, int32_t* queue) {
    if (spec.type == PlayerSpec::kSpectator) {
        if (_num_spectators == kMaxSpectators) return kSpectatorsFull;
        if (!_synchronizing) return kNotAllowedNow;
        int index = _num_spectators++;
        _spectators[index] = std::make_unique<UdpProtocol>();
        UdpProtocol& s = *_spectators[index];
        s.Init(&_udp, &_poll_sinks, kP2PSpectatorQueueBase + index, spec.address, spec.port, _local_connect_status,
               _join_frame, _relay_routing_word);
        s.SetDisconnectTimeout(_disconnect_timeout);
        s.SetDisconnectNotifyStart(_disconnect_notify_start);
        s.Synchronize();
        return kOk;
    }
    if (spec.player < 1 || spec.player > _num_players) return kPlayerOutOfRange;
    int q = spec.player - 1;
    if (queue != nullptr) *queue = q;
    if (spec.type == PlayerSpec::kRemote) {
        // Closes the game loop: SubmitLocalInput and ReadSyncedInputs answer kNotRunning until
        // CheckInitialSync finds this endpoint running as well.
        _synchronizing = true;
        UdpProtocol& e = *_endpoints[static_cast<size_t>(q)];
        e.Init(&_udp, &_poll_sinks, q, spec.address, spec.port, _local_connect_status, _join_frame, _relay_routing_word);
        e.SetDisconnectTimeout(_disconnect_timeout);
        e.SetDisconnectNotifyStart(_disconnect_notify_start);
        e.Synchronize();
    } else {
        _local_queue = q;
        _is_local_endpoint[static_cast<size_t>(q)] = true;
    }
    return kOk;
}

// Tells Sync which queues may hold the prediction barrier. A joiner with start frame 300 does not
// count at frame 300, where no input of its own can be expected yet, and counts from 301 on if its
// endpoint is running.
std::vector<bool> Peer2PeerBackend::ActivePlayers() const {
    std::vector<bool> active(static_cast<size_t>(_num_players), false);
    for (int i = 0; i < _num_players; ++i) {
        const UdpProtocol& e = *_endpoints[static_cast<size_t>(i)];
        active[static_cast<size_t>(i)] =
            IsLocal(i) || (e.IsRunning() && e.StartFrame() < _sync.GetFrameCount());
    }
    return active;
}

int32_t Peer2PeerBackend::SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size) {
    // During a rerun the inputs of those frames are already in the queues; pushing them again
    // would store them twice.
    if (_sync.InRollback()) return kInRollback;
    if (_synchronizing) return kNotRunning;
    if (queue < 0 || queue >= _num_players || size != _input_size) return kPlayerOutOfRange;
    GameInput input;
    input.Init(bytes, size);
    std::vector<GameInput> stored;
    int32_t result = _sync.PushLocalInput(queue, input, ActivePlayers(), &stored);
    if (result != kOk) return result;
    // The queue decides which frames an input fills, so the frames sent and recorded are those it
    // returned, not the current one. If it stored nothing, the call still succeeds and there is
    // nothing to send.
    if (!stored.empty()) {
        const GameInput& last = stored.back();
        Rollback_Log("setting local connect status for local queue %d to (%d, %d).\n", queue, last.generation, last.frame);
        _local_connect_status[queue].generation = last.generation;
        _local_connect_status[queue].last_frame = last.frame;
        for (const GameInput& in : stored)
            for (auto& e : _endpoints)
                if (e->IsRunning()) e->SendInput(in);
        // Once every 60 frames the relay is told the last stored frame, which can differ from the
        // current frame when an input delay is set.
        if (_sync.GetFrameCount() % 60 == 0) _relay->SendFrameReport(static_cast<uint32_t>(last.frame));
    }
    return kOk;
}

int32_t Peer2PeerBackend::ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) {
    if (_synchronizing) return kNotRunning;
    // The frame before a join has to be run on real input from every active player, since the
    // joiner starts from its result. With a join at 300, frame 299 is refused while an input is
    // missing, and Sync marks it for a rerun. Passing false leaves the generation as it is.
    if (_pending_join_frames.count(_sync.GetFrameCount() + 1) != 0 && SyncOnFrame(false) != kOk) return kNotSynced;
    int32_t flags = _sync.ReadFrameInputs(dest, size);
    if (disconnectFlags != nullptr) *disconnectFlags = flags;
    return kOk;
}

int32_t Peer2PeerBackend::EndOfFrame() {
    Rollback_Log("End of frame (%d)...\n", _sync.GetFrameCount());
    int32_t next = _sync.GetFrameCount() + 1;
    // Joins are announced while the count still stands at the frame before, ahead of AdvanceFrame
    // saving the state of the join frame. Several players may share one join frame, so the whole
    // table is searched before the entry is erased.
    if (_pending_join_frames.count(next) != 0) {
        for (int i = 0; i < _num_players; ++i) {
            if (_join_frame[i] != next) continue;
            SessionEvent e;
            e.code = kPlayerJoined;
            e.u.joined = {i, next};
            Emit(e);
        }
        _pending_join_frames.erase(next);
    }
    _sync.AdvanceFrame();
    // Frames rerun by Resimulate can pass through here too; with the relay connected, Poll then
    // returns at its InRollback test, so no rollback starts inside another.
    Poll();
    return kOk;
}

int32_t Peer2PeerBackend::DisconnectPlayer(int32_t queue) {
    if (queue < 0 || queue >= _num_players) return kPlayerOutOfRange;
    if (_local_connect_status[queue].disconnected) return kAlreadyDisconnected;
    // Leaving the game locally means dropping every initialized endpoint at the current frame. As
    // that frame is not in the past, DisconnectQueue reruns nothing.
    if (IsLocal(queue)) {
        int frame = _sync.GetFrameCount();
        Rollback_Log("Disconnecting local player %d at frame %d by user request.\n", queue, frame);
        for (int i = 0; i < _num_players; ++i)
            if (_endpoints[static_cast<size_t>(i)]->IsInitialized()) DisconnectQueue(i, frame);
    } else {
        Rollback_Log("Disconnecting queue %d at frame %d by user request.\n", queue, _local_connect_status[queue].last_frame);
        // The last frame received from the player is the cut, so whatever was predicted for it
        // after that frame is run again without it.
        DisconnectQueue(queue, _local_connect_status[queue].last_frame);
    }
    return kOk;
}

void Peer2PeerBackend::DisconnectQueue(int queue, int frame) {
    int current = _sync.GetFrameCount();
    _endpoints[static_cast<size_t>(queue)]->Disconnect();
    Rollback_Log("Changing queue %d local connect status for last frame from %d to %d on disconnect request (current: %d).\n",
                 queue, _local_connect_status[queue].last_frame, frame, current);
    // The status has to change before Resimulate, so that code consulting it during the rerun sees
    // the player as gone after `frame`. With a cut at 50 and the game at 56, frames 50 to 55 are
    // run again. A frame of -1, from a player who never sent input, causes no rerun.
    _local_connect_status[queue].disconnected = true;
    _local_connect_status[queue].last_frame = frame;
    if (frame >= 0 && frame < current) {
        Rollback_Log("adjusting simulation to account for the fact that %d disconnected @ %d.\n", queue, frame);
        _sync.Resimulate(frame);
        Rollback_Log("finished adjusting simulation.\n");
    }
    SessionEvent e;
    e.code = kPeerDisconnected;
    e.u.disconnected.player = queue;
    Emit(e);
    // The player who left may have been the last one the start was waiting for.
    CheckInitialSync();
}

// The result is reset first, so a queue out of range leaves default values instead of those of an
// earlier call.
int32_t Peer2PeerBackend::GetEndpointStats(EndpointStats* out, int32_t queue) {
    *out = EndpointStats{};
    if (queue < 0 || queue >= _num_players) return kPlayerOutOfRange;
    UdpNetworkStats s{};
    _endpoints[static_cast<size_t>(queue)]->GetNetworkStats(&s);
    out->queue = queue;
    out->frameAdvantage = s.local_frame_advantage;
    out->rttMs = s.ping;
    out->remoteFps = _endpoints[static_cast<size_t>(queue)]->RemoteFrameRate();
    out->remoteInputDelay = _endpoints[static_cast<size_t>(queue)]->RemoteInputDelay();
    return kOk;
}

// A negative number hands the delay over to UpdateAutoDelay, which Poll calls at every 60th frame.
// Zero or more switches that off, so the chosen value is not overwritten.
int32_t Peer2PeerBackend::SetInputFrameDelay(int32_t frames) {
    if (frames < 0) {
        _auto_input_delay = true;
        return kOk;
    }
    _auto_input_delay = false;
    if (_local_queue >= 0 && _num_players > 0) _sync.SetDelay(_local_queue, frames);
    return kOk;
}

// The value is kept as well as passed on, because endpoints created or reattached later take it
// from the member.
int32_t Peer2PeerBackend::SetPeerTimeout(int32_t ms) {
    _disconnect_timeout = ms;
    for (auto& e : _endpoints)
        if (e->IsInitialized()) e->SetDisconnectTimeout(ms);
    for (int i = 0; i < _num_spectators; ++i) _spectators[i]->SetDisconnectTimeout(ms);
    return kOk;
}

int32_t Peer2PeerBackend::SetInterruptNotifyDelay(int32_t ms) {
    _disconnect_notify_start = ms;
    for (auto& e : _endpoints)
        if (e->IsInitialized()) e->SetDisconnectNotifyStart(ms);
    for (int i = 0; i < _num_spectators; ++i) _spectators[i]->SetDisconnectNotifyStart(ms);
    return kOk;
}

// The latency is not remembered: it reaches the relay and the endpoints that are running at the
// time of the call.
int32_t Peer2PeerBackend::SetExtraLatency(int32_t ms) {
    for (auto& e : _endpoints)
        if (e->IsRunning()) e->SetSendLatency(ms);
    _relay->SetExtraLatency(ms);
    return kOk;
}

void Peer2PeerBackend::OnPeerMsg(const sockaddr_in& from, const uint8_t* data, int len) {
    for (auto& e : _endpoints) {
        // DelayedInit gives every player endpoint the relay's address, so the sender alone does
        // not tell them apart. HandlesMsg therefore sees the datagram too, and the first endpoint
        // to claim it is the only one to receive it.
        if (e->HandlesMsg(from, data, len)) {
            e->OnMsgReceived(data, len);
            return;
        }
    }
    for (int i = 0; i < _num_spectators; ++i) {
        if (_spectators[i]->HandlesMsg(from, data, len)) {
            _spectators[i]->OnMsgReceived(data, len);
            return;
        }
    }
    // What the relay forwards before this machine has its room (or for a
    // slot it has no endpoint for) is dropped; the peer sends again. Only
    // datagrams from anywhere else count as a stranger's.
    if (Udp_SameAddress(from, _relay->RelayAddress())) {
        Rollback_Log("dropping forwarded peer datagram for no endpoint (len: %d).\n", len);
        return;
    }
    ++_stranger_drops;
    Rollback_Log("dropping peer datagram from no known endpoint (len: %d).\n", len);
}

void Peer2PeerBackend::OnRelayMsg(const sockaddr_in& from, const UdpRelayMsg& msg, int len) {
    // Only the relay's own address and port speak for the relay: anyone
    // else could end the game, drop a player or inject a state.
    if (!Udp_SameAddress(from, _relay->RelayAddress())) {
        ++_stranger_drops;
        Rollback_Log("dropping relay datagram from a stranger (type: %u).\n", msg.type);
        return;
    }
    Rollback_Log("Received relay msg: %u, type: %u.\n", msg.message_id, msg.type);
    _relay->OnRelayMsg(msg, len);
}

// Translates the events that players and spectators have in common. Inputs and disconnects fall
// through to the default, because the two callers treat them differently.
void Peer2PeerBackend::HandleEndpointEvent(const UdpProtocolEvent& event, int player) {
    SessionEvent e;
    switch (event.type) {
    case UdpProtocolEvent::kConnected:
        e.code = kPeerConnected;
        e.u.connected.player = player;
        Emit(e);
        break;
    case UdpProtocolEvent::kSynchronizing:
        e.code = kPeerSynchronizing;
        e.u.synchronizing = {player, event.count, event.total};
        Emit(e);
        break;
    case UdpProtocolEvent::kSynchronized:
        e.code = kPeerSynchronized;
        e.u.synchronized.player = player;
        Emit(e);
        CheckInitialSync();
        break;
    case UdpProtocolEvent::kNetworkInterrupted:
        e.code = kPeerInterrupted;
        e.u.interrupted = {player, event.disconnect_timeout};
        Emit(e);
        break;
    case UdpProtocolEvent::kNetworkResumed:
        e.code = kPeerResumed;
        e.u.resumed.player = player;
        Emit(e);
        break;
    default: break;
    }
}

void Peer2PeerBackend::HandlePlayerEndpointEvent(const UdpProtocolEvent& event, int queue) {
    HandleEndpointEvent(event, queue);
    if (event.type == UdpProtocolEvent::kDisconnected) {
        DisconnectPlayer(queue);
        return;
    }
    // Input still waiting in the endpoint after a disconnect is ignored; storing it would move
    // last_frame past the frame at which the player was cut off.
    if (event.type != UdpProtocolEvent::kInput || _local_connect_status[queue].disconnected) return;
    ConnectStatus& status = _local_connect_status[queue];
    const GameInput& in = event.input;
    // A peer's stream that steps back a generation without continuing the
    // frames, or carries another record size, is not this session's input.
    if ((status.generation > in.generation && in.frame != status.last_frame + 1) || in.size != _input_size) {
        Rollback_Log("dropping inconsistent remote input (%d, %d) for queue %d.\n", in.generation, in.frame, queue);
        return;
    }
    _sync.PushRemoteInput(queue, in);
    Rollback_Log("setting remote connect status for queue %d to %d\n", queue, in.frame);
    status.generation = in.generation;
    status.last_frame = in.frame;
}

// Spectators supply no input, so losing one needs no rollback: the endpoint is closed and the
// event raised.
void Peer2PeerBackend::HandleSpectatorEndpointEvent(const UdpProtocolEvent& event, int index) {
    HandleEndpointEvent(event, kP2PSpectatorQueueBase + index);
    if (event.type == UdpProtocolEvent::kDisconnected) {
        _spectators[index]->Disconnect();
        SessionEvent e;
        e.code = kPeerDisconnected;
        e.u.disconnected.player = kP2PSpectatorQueueBase + index;
        Emit(e);
    }
}

int32_t Peer2PeerBackend::Poll() {
    // Without a relay connection only the sinks are polled: no event is handled and no rollback is
    // run.
    if (!_relay->IsConnected()) {
        _poll_sinks.PollAll();
        return kOk;
    }
    // A rerun calls back into the game, which can end up here. Handling events then could push
    // inputs or start another rollback while Sync is halfway through one.
    if (_sync.InRollback()) return kOk;
    _poll_sinks.PollAll();
    while (_relay->PopEvent(&_relay_event)) HandleRelayEvent(_relay_event);
    UdpProtocolEvent event;
    for (size_t i = 0; i < _endpoints.size(); ++i)
        while (_endpoints[i]->GetEvent(&event)) HandlePlayerEndpointEvent(event, static_cast<int>(i));
    for (int i = 0; i < _num_spectators; ++i)
        while (_spectators[i]->GetEvent(&event)) HandleSpectatorEndpointEvent(event, i);
    if (!_initialized) return kOk;
    if (_synchronizing) {
        // Tried again at each poll, since IsReadyToStart can turn true without a network event to
        // announce it.
        CheckInitialSync();
        return kOk;
    }
    int frame = _sync.GetFrameCount();
    if (_auto_input_delay && frame % 60 == 0) UpdateAutoDelay();
    // Has to follow the endpoint events, so that the inputs just received are compared with their
    // predictions, and to precede SendRequestedStates, so that the states sent out are the
    // corrected ones.
    _sync.CheckForRollback();
    SendRequestedStates();
    if (frame % 30 == 0) {
        SampleFrameRate();
        int fps = FrameRateAverage();
        for (auto& e : _endpoints) e->SetLocalFrameRate(fps);
    }
    int delay = _sync.GetDelay(_local_queue);
    for (auto& e : _endpoints) e->SetLocalFrameNumber(_sync.GetFrameCount(), delay);

    // With two players the local record of received frames is enough. With more, a frame also has
    // to have reached the other peers, so their reports are taken into account.
    int minConfirmed = _num_players <= 2 ? PollTwoPlayers() : PollManyPlayers();
    if (_checksum_reporting) ReportChecksums(minConfirmed);
    Rollback_Log("last confirmed frame in p2p backend is %d.\n", minConfirmed);
    // With every queue disconnected nothing confirms a frame: the confirmed
    // frame and the spectators stay where they are.
    if (minConfirmed >= 0 && minConfirmed != kP2PNoConfirmedFrame) {
        if (_num_spectators > 0) {
            // Each confirmed frame goes out once and in order. The records lie side by side: with
            // 8-byte inputs, player 2 starts at byte 16. A disconnected player's record is zero,
            // and the flags are not passed on.
            for (; _next_spectator_frame <= minConfirmed; ++_next_spectator_frame) {
                Rollback_Log("pushing frame %d to spectators.\n", _next_spectator_frame);
                GameInput input;
                input.Init(nullptr, _num_players * _input_size);
                input.frame = _next_spectator_frame;
                _sync.ReadConfirmedInputs(input.bits, input.size, _next_spectator_frame);
                for (int i = 0; i < _num_spectators; ++i) _spectators[i]->SendInput(input);
            }
        }
        Rollback_Log("setting confirmed frame in sync to %d.\n", minConfirmed);
        _sync.SetConfirmedFrame(minConfirmed);
    }
    // The next look is fixed even when no wait comes out of this one: a look at frame 500 puts the
    // next at 741, the first frame above 740. The longest wait asked for by a running endpoint is
    // used.
    if (_sync.GetFrameCount() > _next_recommended_sleep) {
        _next_recommended_sleep = _sync.GetFrameCount() + kP2PRecommendationInterval;
        int wait = 0;
        for (auto& e : _endpoints)
            if (e->IsRunning()) wait = std::max(wait, e->RecommendFrameDelay());
        if (wait > 0) {
            _timesync_wait_total += wait;
            SessionEvent e;
            e.code = kTimeSyncWait;
            e.u.timesync.frames = wait;
            Emit(e);
        }
    }
    return kOk;
}

// The confirmed frame is the lowest last_frame of the players still connected: 57 and 54 give 54.
// Each endpoint is asked only about its own player, so a peer that reports itself gone is
// disconnected here.
int Peer2PeerBackend::PollTwoPlayers() {
    int total = kP2PNoConfirmedFrame;
    for (int i = 0; i < _num_players; ++i) {
        bool connected = true;
        int32_t ignore = 0;
        UdpProtocol& e = *_endpoints[static_cast<size_t>(i)];
        if (e.IsRunning()) connected = e.GetPeerConnectStatus(i, &ignore);
        if (!_local_connect_status[i].disconnected) total = std::min(total, _local_connect_status[i].last_frame);
        Rollback_Log("  local endp: connected = %d, last_received = %d, total_min_confirmed = %d.\n",
                     !_local_connect_status[i].disconnected, _local_connect_status[i].last_frame, total);
        if (!connected && !_local_connect_status[i].disconnected) {
            Rollback_Log("disconnecting i %d by remote request.\n", i);
            DisconnectQueue(i, total);
        }
        Rollback_Log("  total_min_confirmed = %d.\n", total);
    }
    return total;
}

// A frame of a queue is confirmed only when this machine and every running peer have it: 60 here
// with peers reporting 58 and 61 gives 58. The lowest such value over the queues is the result. A
// queue that a peer reports as gone is left out.
int Peer2PeerBackend::PollManyPlayers() {
    int total = kP2PNoConfirmedFrame;
    for (int q = 0; q < _num_players; ++q) {
        bool connected = true;
        int queueMin = kP2PNoConfirmedFrame;
        Rollback_Log("considering queue %d.\n", q);
        for (int i = 0; i < _num_players; ++i) {
            UdpProtocol& e = *_endpoints[static_cast<size_t>(i)];
            if (e.IsRunning()) {
                int32_t last = 0;
                bool c = e.GetPeerConnectStatus(q, &last);
                connected = connected && c;
                queueMin = std::min(queueMin, last);
                Rollback_Log("  endpoint %d: connected = %d, last_received = %d, queue_min_confirmed = %d.\n", i, c, last,
                             queueMin);
            } else {
                Rollback_Log("  endpoint %d: ignoring... not running.\n", i);
            }
        }
        // Once the queue is disconnected here, its local last_frame is only the cut chosen earlier
        // and no longer counts; the peers' reports still do.
        if (!_local_connect_status[q].disconnected) queueMin = std::min(queueMin, _local_connect_status[q].last_frame);
        Rollback_Log("  local endp: connected = %d, last_received = %d, queue_min_confirmed = %d.\n",
                     !_local_connect_status[q].disconnected, _local_connect_status[q].last_frame, queueMin);
        if (connected) {
            total = std::min(total, queueMin);
        } else if (!_local_connect_status[q].disconnected || _local_connect_status[q].last_frame > queueMin) {
            Rollback_Log("disconnecting queue %d by remote request.\n", q);
            DisconnectQueue(q, queueMin);
        }
        Rollback_Log("  total_min_confirmed = %d.\n", total);
    }
    return total;
}

void Peer2PeerBackend::UpdateAutoDelay() {
    // The relay ping is doubled to stand for the way to a peer through the relay, and a connected
    // endpoint with a shorter round trip lowers the value.
    int r = static_cast<int>(_relay->GetAveragePing() * 2.0f);
    for (auto& e : _endpoints)
        if (e->IsConnected()) r = std::min(r, e->RoundTripTime());
    int target = 0;
    if (r != kP2PNoConfirmedFrame) {
        // Half the round trip, turned into frames at 60 a second: 100 ms gives 50 * 60 / 1000 = 3.
        // If a peer uses a delay of 1, its shortfall of 2 is added and the target becomes 5. Only
        // the largest shortfall counts.
        int d = (r / 2) * 60 / 1000;
        int extra = 0;
        for (auto& e : _endpoints)
            if (e->IsConnected() && e->RemoteInputDelay() < d) extra = std::max(extra, d - e->RemoteInputDelay());
        target = d + extra;
    }
    _sync.SmoothDelay(_local_queue, target);
}

void Peer2PeerBackend::SampleFrameRate() {
    uint32_t t = Rollback_Millis();
    int frame = _sync.GetFrameCount();
    // Poll can run several times within a frame and a rollback can lower the count; neither may
    // produce a sample.
    if (frame <= _fps_last_frame) return;
    // The first call only sets the starting point, and equal times would divide by zero. 30 frames
    // in 500 ms give a sample of 60. The upper bound keeps the conversion to int in range.
    if (_fps_last_frame >= 0 && t != _fps_last_time) {
        double rate = (frame - _fps_last_frame) * 1000.0 / static_cast<double>(t - _fps_last_time);
        _fps_samples[_fps_sample_count % 10] = static_cast<int>(std::lround(std::min(rate, 1.0e6)));
        ++_fps_sample_count;
    }
    _fps_last_frame = frame;
    _fps_last_time = t;
}

// Divides by ten however many samples have been taken, so places not yet written count with their
// initial value.
int Peer2PeerBackend::FrameRateAverage() const {
    int64_t sum = 0;
    for (int s : _fps_samples) sum += s;
    return static_cast<int>(std::lround(static_cast<double>(sum) / 10.0));
}

void Peer2PeerBackend::GetSessionStats(SessionStats* stats) {
    if (_num_players == 0) return;
    uint32_t now = Rollback_Millis();
    // A time of 0 means that no sample exists yet, which is why a clock reading of 0 is stored as
    // 1. The first call only takes this baseline and leaves the caller's numbers alone.
    if (_stats_sample.time == 0) {
        _stats_sample = {now == 0 ? 1u : now, _udp.packets_sent, _udp.packets_received, _udp.bytes_sent, _udp.bytes_received};
        return;
    }
    uint32_t elapsed = now - _stats_sample.time;
    // Calls less than half a second apart change nothing, so the rates are not computed over a
    // tiny interval.
    if (elapsed < 500) return;
    // Bits per millisecond equal kilobits per second: 12500 bytes in 1000 ms give 100.
    stats->kbps_sent = (_udp.bytes_sent - _stats_sample.bytes_sent) * 8 / elapsed;
    stats->kbps_received = (_udp.bytes_received - _stats_sample.bytes_received) * 8 / elapsed;
    stats->packets_sent_per_sec = (_udp.packets_sent - _stats_sample.packets_sent) * 1000 / elapsed;
    stats->packets_received_per_sec = (_udp.packets_received - _stats_sample.packets_received) * 1000 / elapsed;
    _stats_sample = {now, _udp.packets_sent, _udp.packets_received, _udp.bytes_sent, _udp.bytes_received};
    stats->fps = FrameRateAverage();
    stats->rollback_frames = _sync.RollbackFrames();
    stats->barrier_rejects = _sync.BarrierRejects();
    stats->input_delay = _local_queue >= 0 ? _sync.GetDelay(_local_queue) : 0;
    stats->timesync_wait_frames = _timesync_wait_total;
    stats->relay_ping = static_cast<int32_t>(_relay->GetAveragePing());
    stats->local_player = _local_queue;
    int count = _num_players - 1;
    // The array belongs to the stats object and is reused while the count fits. The pointer passed
    // in must therefore be null or come from new[], as it is released with delete[].
    if (stats->endpoint_count != count || stats->endpoints == nullptr) {
        delete[] stats->endpoints;
        stats->endpoints = count > 0 ? new EndpointStats[count] : nullptr;
        stats->endpoint_count = count;
    }
    int n = 0;
    // The local slot is skipped and the rest is packed, so a position in the array is not a queue
    // number; the entry carries its queue. Unused entries get queue -1.
    for (int i = 0; i < _num_players && n < count; ++i) {
        UdpProtocol& e = *_endpoints[static_cast<size_t>(i)];
        if (!e.IsInitialized()) continue;
        stats->endpoints[n++] = {i, e.FrameAdvantage(), e.RoundTripTime(), e.RemoteFrameRate(), e.RemoteInputDelay()};
    }
    for (; n < count; ++n) stats->endpoints[n] = {-1, 0, 0, 0, 0};
}

// --- What the relay drives: start, generations, joins, states, reports.

uint32_t Peer2PeerBackend::StartMask() const {
    // Bit i stands for player i: a local player 0 with only peer 2 connected gives binary 101,
    // which is 5. This is the line-up proposed to the relay in a start request.
    uint32_t mask = 0;
    for (int i = 0; i < _num_players; ++i)
        if (IsLocal(i) || _endpoints[static_cast<size_t>(i)]->IsConnected()) mask |= 1u << i;
    return mask;
}

void Peer2PeerBackend::HandleRelayEvent(const RelayEvent& event) {
    SessionEvent e;
    switch (event.type) {
    case RelayEvent::kConnected: {
        int count = event.connected.room_size, you = event.connected.you;
        // A room the library cannot hold is refused rather than trusted.
        if (_initialized || count < 1 || count > UDP_MSG_MAX_PLAYERS || you < 0 || you >= count ||
            event.connected.join_frame > kP2PLatestJoinFrame) {
            Rollback_Log("ignoring relay room (size: %d, you: %d).\n", count, you);
            break;
        }
        DelayedInit(count, you, event.connected.mask);
        int j = event.connected.join_frame;
        // A join frame of 0 or more means entering a game that is already running. It counts as
        // started, but with _state_present cleared CheckInitialSync waits for the game state.
        if (j >= 0) {
            _started = true;
            _state_present = false;
            // Must come after DelayedInit, because Sync::Init sets the frame count to 0.
            _sync.SetFrameCount(j);
            _join_frame[_local_queue] = j;
            _pending_join_frames.insert(j);
            for (int i = 0; i < _num_players; ++i) {
                if ((event.connected.mask & (1u << i)) == 0) continue;
                // The players already in the game are treated as if everything before the join had
                // been received: for a join at 300 the last frame is 299 and the endpoint starts
                // at 300. DisconnectOutsideMask asserts a last frame of -1, so this cannot be set
                // before DelayedInit has run.
                _local_connect_status[i].last_frame = j - 1;
                _sync.SetQueueStartFrame(i, j - 1);
                _endpoints[static_cast<size_t>(i)]->SetStartFrame(j);
            }
            _next_checksum_frame = j + 1;
        }
        e.code = kRelayConnected;
        e.u.relayConnected = {_local_queue, _num_players, j};
        Emit(e);
        CheckInitialSync();
        break;
    }
    case RelayEvent::kConnectionRejected: e.code = kConnectionRejected; Emit(e); break;
    case RelayEvent::kGameFull: e.code = kGameFull; Emit(e); break;
    case RelayEvent::kStartGame:
        if (!_synchronizing || !_initialized) break;
        // Set before CheckInitialSync, which would otherwise send another start request. The
        // relay's mask then decides who takes part, and those outside it are no longer waited for.
        _started = true;
        DisconnectOutsideMask(event.peers);
        CheckInitialSync();
        break;
    case RelayEvent::kEndGame:
        e.code = kGameEnded;
        Peer2Peer_CopyText(e.u.ended.text, sizeof e.u.ended.text, event.text);
        Emit(e);
        break;
    case RelayEvent::kNotSupportedProtocolVersion:
        e.code = kProtocolUnsupported;
        e.u.protocol.reason = event.reason;
        Peer2Peer_CopyText(e.u.protocol.text, sizeof e.u.protocol.text, event.text);
        Emit(e);
        break;
    case RelayEvent::kChatMsg:
        e.code = kChatMessage;
        e.u.chat.from = event.src;
        e.u.chat.to = event.dest;
        Peer2Peer_CopyText(e.u.chat.text, sizeof e.u.chat.text, event.text);
        Emit(e);
        break;
    case RelayEvent::kPlayerPrefs:
        e.code = kPlayerPrefsReceived;
        e.u.prefs.player = event.player;
        e.u.prefs.length = std::min<int32_t>(event.length, kMaxPlayerPrefsBytes);
        memcpy(e.u.prefs.data, event.data.data(), std::min<size_t>(event.data.size(), kMaxPlayerPrefsBytes));
        Emit(e);
        break;
    case RelayEvent::kHighLatency: e.code = kLatencyTooHigh; Emit(e); break;
    case RelayEvent::kDropPlayer:
        // The relay hears of the drop only if the slot was really reset; DropPlayer refuses once
        // the session has left synchronization.
        if (DropPlayer(event.player)) _relay->SendPlayerDropped(static_cast<uint32_t>(event.player));
        break;
    case RelayEvent::kJoinPlayer: {
        int p = event.player;
        // A join for a slot this room lacks, a live endpoint or a frame
        // already run would corrupt the session: it is refused. A joiner
        // stands at its own join frame without having run it, so another
        // player joining at that same frame is welcome.
        bool frameRun = event.frame < _sync.GetFrameCount() ||
                        (event.frame == _sync.GetFrameCount() && event.frame != _join_frame[_local_queue]);
        if (!_initialized || p < 0 || p >= _num_players || IsLocal(p) || _endpoints[static_cast<size_t>(p)]->IsConnected() ||
            _endpoints[static_cast<size_t>(p)]->IsRunning() || frameRun || event.frame > kP2PLatestJoinFrame) {
            Rollback_Log("refusing join of player %d at frame %d.\n", p, event.frame);
            break;
        }
        ScheduleJoin(p, event.frame);
        break;
    }
    case RelayEvent::kStateRequest: {
        // A negative frame asks for the latest confirmed one. If nothing is confirmed yet, that is
        // negative as well and the request is ignored.
        int f = event.frame < 0 ? _sync.ConfirmedFrame() : event.frame;
        if (f >= 0) _requested_state_frames.insert(f);
        break;
    }
    case RelayEvent::kGameState: {
        // Only the current frame and the one before are accepted, so the rerun below covers at
        // most one frame. At 300, a state of 299 is loaded and run forward once, and a state of
        // 300 is only loaded.
        if (!_initialized || event.frame < _sync.GetFrameCount() - 1 || event.frame > _sync.GetFrameCount()) {
            Rollback_Log("ignoring game state of frame %d at frame %d.\n", event.frame, _sync.GetFrameCount());
            break;
        }
        if (event.is_compressed) {
            uint8_t* expanded = nullptr;
            int32_t size = 0;
            if (!_listener->DecompressState(event.data.data(), event.length, &expanded, &size)) {
                Rollback_Log("could not expand the game state of frame %d.\n", event.frame);
                break;
            }
            _sync.StoreReceivedState(event.generation, event.frame, expanded, size);
            // StoreReceivedState made its own copy, so the expanded buffer is released here.
            _listener->FreeBuffer(expanded);
        } else {
            _sync.StoreReceivedState(event.generation, event.frame, event.data.data(), event.length);
        }
        _state_present = true;
        // The state has to be stored and the generation set before Resimulate: it loads the frame
        // from the ring, and the frames it reruns are read and saved under the current generation.
        _sync.SetGeneration(event.generation);
        _sync.Resimulate(event.frame);
        for (int i = 0; i < _num_players; ++i) _sync.SetQueueGeneration(i, event.generation, event.frame);
        CheckInitialSync();
        break;
    }
    }
}

// The one place that ends synchronization. It is called whenever something it waits for may have
// changed, and returns at the first condition not met. Without a start from the relay it only
// sends a request; the kStartGame answer sets _started and leads back here. With manual start or
// player preferences it sends no request of its own.
void Peer2PeerBackend::CheckInitialSync() {
    if (!_initialized || !_synchronizing) return;
    if ((_manual_start || _use_player_prefs) && !_started) return;
    if (!_state_present) return;
    for (int i = 0; i < _num_players; ++i) {
        UdpProtocol& e = *_endpoints[static_cast<size_t>(i)];
        // The local endpoint is never initialized and a disconnected player will not come back by
        // itself, so neither is waited for.
        if (e.IsInitialized() && !e.IsRunning() && !_local_connect_status[i].disconnected) return;
    }
    for (int i = 0; i < _num_spectators; ++i)
        if (_spectators[i]->IsInitialized() && !_spectators[i]->IsRunning()) return;
    if (!_listener->IsReadyToStart()) return;
    if (_started) {
        // A later join passes through synchronization again, but the listener is told only once
        // that the game is running.
        if (!_running_sent) {
            SessionEvent e;
            e.code = kRunning;
            Emit(e);
            _running_sent = true;
        }
        _synchronizing = false;
        return;
    }
    _relay->SendStartGameRequest(StartMask());
}

// Removes players before they have sent any input, hence the assert on -1. With nothing to rerun,
// it needs neither the rollback nor the event of DisconnectQueue. In a room of four, mask binary
// 0011 removes players 2 and 3.
void Peer2PeerBackend::DisconnectOutsideMask(uint32_t mask) {
    for (int i = 0; i < _num_players; ++i) {
        if ((mask & (1u << i)) != 0 || IsLocal(i)) continue;
        if (_local_connect_status[i].disconnected) continue;
        Rollback_Log("Disconnecting endpoint: %u.\n", i);
        _endpoints[static_cast<size_t>(i)]->Disconnect();
        _local_connect_status[i].disconnected = true;
        ROLLBACK_ASSERT(_local_connect_status[i].last_frame == -1);
    }
}

// Empties a remote slot and starts its endpoint synchronizing again, so that another peer can take
// it. Returns false without touching anything when the session is not synchronizing or the slot is
// local or out of range.
bool Peer2PeerBackend::DropPlayer(int player) {
    if (!_synchronizing || player < 0 || player >= _num_players || IsLocal(player)) return false;
    _sync.ResetQueue(player);
    _local_connect_status[player] = {false, -1, -1};
    // Two players can be due at the same frame. The pending entry has to stay for the other one,
    // or its join would never be announced.
    bool shared = false;
    for (int i = 0; i < _num_players; ++i)
        if (i != player && _join_frame[i] == _join_frame[player]) shared = true;
    if (!shared) _pending_join_frames.erase(_join_frame[player]);
    _join_frame[player] = 0;
    // What the peers last reported about this slot concerns the previous player; an old disconnect
    // report would make PollManyPlayers drop the new one.
    for (auto& e : _endpoints) e->ResetPeerConnectStatus(player);
    UdpProtocol& e = *_endpoints[static_cast<size_t>(player)];
    e.Reattach(&_udp);
    e.SetDisconnectTimeout(_disconnect_timeout);
    e.SetDisconnectNotifyStart(_disconnect_notify_start);
    e.Synchronize();
    return true;
}

// _synchronizing is set first because DropPlayer refuses without it, and the join values are
// written afterwards because DropPlayer resets them. For a join at 300 the slot counts as received
// up to 299. Until the new endpoint runs, no input is taken.
void Peer2PeerBackend::ScheduleJoin(int player, int frame) {
    _synchronizing = true;
    DropPlayer(player);
    _local_connect_status[player].last_frame = frame - 1;
    _join_frame[player] = frame;
    _pending_join_frames.insert(frame);
    _sync.SetQueueStartFrame(player, frame - 1);
    _endpoints[static_cast<size_t>(player)]->SetStartFrame(frame);
}

// Only asks: the session starts when the relay answers with kStartGame. Outside synchronization
// nothing is sent and the result is still kOk.
int32_t Peer2PeerBackend::StartGame() {
    if (_synchronizing && _initialized) _relay->SendStartGameRequest(StartMask());
    return kOk;
}

// Without `apply` this only tests whether the active players' inputs have arrived. With it, Sync
// opens a new generation and the running endpoints are told its number.
int32_t Peer2PeerBackend::SyncOnFrame(bool apply) {
    if (!_sync.SyncOnFrame(apply, ActivePlayers())) return kNotSynced;
    if (!apply) return kOk;
    int generation = _sync.Generation();
    for (int i = 0; i < _num_players; ++i) {
        UdpProtocol& e = *_endpoints[static_cast<size_t>(i)];
        if (!e.IsRunning()) continue;
        // A status from another generation is moved up to the sync frame, so the first input of
        // the new generation follows on from it: last_frame 299, next input 300.
        if (_local_connect_status[i].generation != generation) _local_connect_status[i].last_frame = _sync.GetFrameCount();
        e.OnNewGeneration(generation);
    }
    _next_checksum_frame = generation;
    return kOk;
}

int32_t Peer2PeerBackend::SendChat(const char* text, int32_t to) {
    _relay->SendChat(text, static_cast<uint32_t>(to));
    return kOk;
}

// Once the game runs, the call succeeds without sending anything, and that test comes before the
// length check.
int32_t Peer2PeerBackend::SetPlayerPrefs(const uint8_t* bytes, int32_t length) {
    if (!_use_player_prefs) return kNotAllowedNow;
    if (!_synchronizing) return kOk;
    if (length < 0 || length > kMaxPlayerPrefsBytes) return kPrefsTooLarge;
    _relay->SendPlayerPrefs(bytes, static_cast<uint32_t>(length));
    return kOk;
}

int32_t Peer2PeerBackend::SetUserToken(const char* token) {
    return _relay->SetUserToken(token) == 0 ? kOk : kBadUserToken;
}

void Peer2PeerBackend::SendRequestedStates() {
    while (!_requested_state_frames.empty()) {
        int f = *_requested_state_frames.begin();
        // A requested frame that has not been saved yet stays in the set, and a later poll tries
        // again.
        if (_sync.LastSavedFrame() < f) return;
        Sync::SavedStateSlot* slot = _sync.SavedFrameFor(f);
        // Removed before compression: the `continue` after a failed CompressState would otherwise
        // meet the same frame again and never leave the loop.
        _requested_state_frames.erase(_requested_state_frames.begin());
        if (slot == nullptr) {
            Rollback_Log("state of frame %d is no longer saved.\n", f);
            continue;
        }
        uint8_t* compressed = nullptr;
        int32_t size = 0;
        if (!_listener->CompressState(slot->state, slot->state_size, &compressed, &size)) continue;
        // The one-byte slice count cannot describe 256 slices or more.
        if (size <= 0 || size >= (kMaxSlices - 1) * kMaxGameStateSliceSize + 1)
            Rollback_Log("state of frame %d too large to send (%d bytes).\n", f, size);
        else
            _relay->SendStateSlices(static_cast<uint32_t>(f), static_cast<uint32_t>(slot->generation), compressed,
                                    static_cast<uint32_t>(size), true);
        _listener->FreeBuffer(compressed);
    }
}

// Reports only frames that are both confirmed and saved, since an unconfirmed state may still be
// changed by a rollback. A frame whose slot has been reused is passed over without a report.
void Peer2PeerBackend::ReportChecksums(int minConfirmed) {
    while (minConfirmed != kP2PNoConfirmedFrame && minConfirmed >= _next_checksum_frame &&
           _sync.LastSavedFrame() >= _next_checksum_frame) {
        int c = _next_checksum_frame;
        uint32_t checksum = 0;
        if (_sync.SavedChecksum(c, &checksum)) {
            Rollback_Log("Report checksum of confirmed frame: %i, checksum: %i.\n", c, static_cast<int>(checksum));
            _relay->SendChecksumReport(static_cast<uint32_t>(c), checksum);
        }
        // The first ten frames of a generation one by one (g .. g + 9), then
        // every 60th frame.
        int generation = _sync.Generation();
        // For generation 300 the frames 300 to 309 are reported; after 309 the step is 309 + 60 -
        // 9 = 360, then 420 and so on, at multiples of 60.
        _next_checksum_frame = c + 1 < generation + 10 ? c + 1 : c + 60 - c % 60;
    }
}
