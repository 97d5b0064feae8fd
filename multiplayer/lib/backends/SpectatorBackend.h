/*
 * Declares the back end of a machine that watches a match and takes no part in it. It is both the
 * Backend the game calls and the callback receiver of its own UDP socket, so host datagrams arrive
 * in OnPeerMsg while the game asks for inputs through ReadSyncedInputs. Calls that would change a
 * match or its timing, such as registering a player, chat or frame delay, answer kUnsupported.
 */
#pragma once
// Watches a game: one endpoint to a host that registered this machine as a
// spectator, the confirmed inputs of every player in a ring of 64 frames,
// handed out frame by frame. Peers are told apart by address, not by the
// relay.
#include <cstdint>

#include "multiplayer/lib/GameInput.h"
#include "multiplayer/lib/Session.h"
#include "multiplayer/lib/net/Udp.h"
#include "multiplayer/lib/net/UdpProtocol.h"

constexpr int kSpectatorFrameBuffer = 64;

class SpectatorBackend : public Backend, public Udp::Callbacks {
public:
    SpectatorBackend(SessionListener* listener, uint16_t localPort, int32_t numPlayers, int32_t inputSize,
                     const char* hostIp, uint16_t hostPort);

    int32_t Poll() override;
    int32_t RegisterPlayer(const PlayerSpec&, int32_t*) override { return kUnsupported; }
    // Answers kOk and drops the bytes, so a game loop that submits input runs unchanged while
    // watching.
    int32_t SubmitLocalInput(int32_t, const uint8_t*, int32_t) override { return kOk; }
    int32_t ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) override;
    int32_t EndOfFrame() override;
    int32_t DisconnectPlayer(int32_t) override { return kUnsupported; }
    int32_t GetEndpointStats(EndpointStats*, int32_t) override { return kUnsupported; }
    int32_t SetInputFrameDelay(int32_t) override { return kUnsupported; }
    int32_t SetPeerTimeout(int32_t) override { return kUnsupported; }
    int32_t SetInterruptNotifyDelay(int32_t) override { return kUnsupported; }
    int32_t SetChecksumReporting(bool) override { return kUnsupported; }
    int32_t SetRandomInput(bool) override { return kUnsupported; }
    int32_t SyncOnFrame(bool) override { return kUnsupported; }
    int32_t StartGame() override { return kUnsupported; }
    int32_t SendChat(const char*, int32_t) override { return kUnsupported; }
    int32_t SetPlayerPrefs(const uint8_t*, int32_t) override { return kUnsupported; }
    int32_t SetLocalPlayerPrefs(const uint8_t*, int32_t, int32_t) override { return kUnsupported; }
    int32_t SetUserToken(const char*) override { return kUnsupported; }
    int32_t SetExtraLatency(int32_t) override { return kUnsupported; }
    // Gives -1 whatever frame has been reached; NextFrame tells the position instead.
    int32_t GetConfirmedFrame() override { return -1; }
    void GetSessionStats(SessionStats*) override {}

    void OnPeerMsg(const sockaddr_in& from, const uint8_t* data, int len) override;
    void OnRelayMsg(const sockaddr_in&, const UdpRelayMsg&, int) override {}

    uint16_t LocalPort() const { return _udp.BoundPort(); }
    int32_t NextFrame() const { return _next_input_to_send; }

private:
    void PollHostEvents();

    // Not owned: the class declares no destructor to free it, and the listener has to outlive this
    // object.
    SessionListener* _listener;
    // Members are built in this order and destroyed in reverse, so the sink list outlives the
    // socket and the socket outlives the endpoint.
    PollSinkList _poll_sinks;
    Udp _udp;
    UdpProtocol _host;
    bool _synchronizing = true;
    int32_t _num_players;
    int32_t _input_size;
    int32_t _next_input_to_send = 0;
    GameInput _inputs[kSpectatorFrameBuffer];
};
