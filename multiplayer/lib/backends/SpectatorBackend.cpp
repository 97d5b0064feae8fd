/*
 * Follows a match as a viewer: the host endpoint receives each frame's inputs for all players,
 * PollHostEvents files them in a ring indexed by frame number, and ReadSyncedInputs hands them out
 * strictly in order. Host events are translated into session events on the way, with the host
 * reported as player 0. Reading is refused until the host has synchronized.
 */
#include "multiplayer/lib/backends/SpectatorBackend.h"

#include <cstring>

SpectatorBackend::SpectatorBackend(SessionListener* listener, uint16_t localPort, int32_t numPlayers,
                                   int32_t inputSize, const char* hostIp, uint16_t hostPort)
    : _listener(listener), _num_players(numPlayers), _input_size(inputSize) {
    // Marks every slot empty: -1 is lower than any real frame, so a read finds its input not yet
    // arrived.
    for (GameInput& in : _inputs) in.frame = -1;
    _udp.Init(localPort, &_poll_sinks, this);
    uint32_t host = 0;
    if (!Rollback_ParseAddress(hostIp != nullptr ? hostIp : "", &host)) {
        Rollback_Log("Failed to parse host address %s\n", hostIp != nullptr ? hostIp : "");
        host = 0;
    }
    _host.Init(&_udp, &_poll_sinks, 0, host, hostPort, nullptr, nullptr, 0);
    _host.Synchronize();
}

int32_t SpectatorBackend::Poll() {
    _poll_sinks.PollAll();
    PollHostEvents();
    return kOk;
}

int32_t SpectatorBackend::ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) {
    if (_synchronizing) return kNotRunning;
    const GameInput& input = _inputs[_next_input_to_send % kSpectatorFrameBuffer];
    // A slot is reused every kSpectatorFrameBuffer frames. When frame f is wanted, an older number
    // means f has not arrived, while f + kSpectatorFrameBuffer means it was overwritten and is
    // lost.
    if (input.frame < _next_input_to_send) return kPredictionBarrier;
    if (input.frame > _next_input_to_send) return kFellBehind;
    // The destination must take all players at once: two players with 4 bytes each need 8.
    ROLLBACK_ASSERT(size >= _input_size * _num_players);
    memcpy(dest, input.bits, static_cast<size_t>(_input_size * _num_players));
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    // Advances only on success, so a caller turned away at the barrier asks for the same frame
    // next time.
    ++_next_input_to_send;
    return kOk;
}

int32_t SpectatorBackend::EndOfFrame() {
    // The counter already points at the next frame, hence the minus one.
    Rollback_Log("End of frame (%d)...\n", _next_input_to_send - 1);
    Poll();
    PollHostEvents();
    return kOk;
}

void SpectatorBackend::OnPeerMsg(const sockaddr_in& from, const uint8_t* data, int len) {
    if (_host.HandlesMsg(from, data, len)) _host.OnMsgReceived(data, len);
}

void SpectatorBackend::PollHostEvents() {
    UdpProtocolEvent event;
    while (_host.GetEvent(&event)) {
        SessionEvent e;
        switch (event.type) {
        case UdpProtocolEvent::kConnected:
            e.code = kPeerConnected;
            e.u.connected.player = 0;
            _listener->OnSessionEvent(e);
            break;
        case UdpProtocolEvent::kSynchronizing:
            e.code = kPeerSynchronizing;
            e.u.synchronizing = {0, event.count, event.total};
            _listener->OnSessionEvent(e);
            break;
        case UdpProtocolEvent::kSynchronized:
            // Running is announced once; a later synchronized event is ignored.
            if (!_synchronizing) break;
            e.code = kPeerSynchronized;
            e.u.synchronized.player = 0;
            _listener->OnSessionEvent(e);
            e = SessionEvent{};
            e.code = kRunning;
            _listener->OnSessionEvent(e);
            // Cleared after both callbacks, so a listener that reads inputs from inside them still
            // gets kNotRunning.
            _synchronizing = false;
            break;
        case UdpProtocolEvent::kInput:
            _host.SendInputAck();
            // Only a record of every player's input, at a frame of its own,
            // goes into the ring.
            if (event.input.frame >= 0 && event.input.size == _num_players * _input_size)
                _inputs[event.input.frame % kSpectatorFrameBuffer] = event.input;
            break;
        // Only reported: the ring is left alone, so frames already received can still be read.
        case UdpProtocolEvent::kDisconnected:
            e.code = kPeerDisconnected;
            e.u.disconnected.player = 0;
            _listener->OnSessionEvent(e);
            break;
        case UdpProtocolEvent::kNetworkInterrupted:
            e.code = kPeerInterrupted;
            e.u.interrupted = {0, event.disconnect_timeout};
            _listener->OnSessionEvent(e);
            break;
        case UdpProtocolEvent::kNetworkResumed:
            e.code = kPeerResumed;
            e.u.resumed.player = 0;
            _listener->OnSessionEvent(e);
            break;
        }
    }
}
