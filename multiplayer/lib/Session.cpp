// The session object: creates a back end and forwards to it.
#include "multiplayer/lib/Session.h"

#include "multiplayer/lib/backends/Peer2PeerBackend.h"
#include "multiplayer/lib/backends/SinglePlayerBackend.h"
#include "multiplayer/lib/backends/SpectatorBackend.h"
#include "multiplayer/lib/backends/SyncTestBackend.h"

// The endpoint array is released with delete[], so whoever fills it must allocate it with new[].
RollbackSession::~RollbackSession() {
    delete _backend;
    delete[] _stats.endpoints;
}

// Callers construct the new back end before this runs, so old and new exist together for a moment.
// Passing null just closes. The statistics are not reset and keep their last polled values.
void RollbackSession::Replace(Backend* backend) {
    delete _backend;
    _backend = backend;
}

int32_t RollbackSession::CreateSinglePlayer(SessionListener* listener, bool manualStart, bool usePrefs) {
    Replace(new SinglePlayerBackend(listener, manualStart, usePrefs));
    return kOk;
}

// The game name is ignored, and the sizes go to the back end unchecked.
int32_t RollbackSession::CreateSyncTest(SessionListener* listener, const char*, int32_t numPlayers,
                                        int32_t inputSize, bool manualStart, bool usePrefs) {
    Replace(new SyncTestBackend(listener, numPlayers, inputSize, manualStart, usePrefs));
    return kOk;
}

int32_t RollbackSession::CreatePeerToPeer(SessionListener* listener, int32_t inputSize, uint32_t relayRoutingWord,
                                          const char* relayHost, uint16_t relayPort, uint64_t relaySessionKey,
                                          bool manualStart, bool usePlayerPrefs) {
    // The check comes before Replace, so a refused call leaves the current session running.
    if (inputSize < 1 || inputSize > GAMEINPUT_MAX_TOTAL) return kPlayerOutOfRange;
    Replace(new Peer2PeerBackend(listener, inputSize, relayRoutingWord, relayHost, relayPort, relaySessionKey,
                                 manualStart, usePlayerPrefs));
    return kOk;
}

int32_t RollbackSession::CreateSpectator(SessionListener* listener, uint16_t localPort, int32_t numPlayers,
                                         int32_t inputSize, const char* hostIp, uint16_t hostPort) {
    // The limit applies to all players together: 4 players with 8 bytes each count as 32.
    if (numPlayers < 1 || inputSize < 1 || numPlayers * inputSize > GAMEINPUT_MAX_TOTAL) return kPlayerOutOfRange;
    Replace(new SpectatorBackend(listener, localPort, numPlayers, inputSize, hostIp, hostPort));
    return kOk;
}

int32_t RollbackSession::Close() {
    // A second Close in a row reports kNoSession and changes nothing.
    if (_backend == nullptr) return kNoSession;
    Replace(nullptr);
    return kOk;
}

int32_t RollbackSession::Poll() {
    if (_backend == nullptr) return kNoSession;
    // The result is held in a local because the back end may be gone by the time it is returned.
    // If an event has installed another back end, the statistics come from that one.
    int32_t result = _backend->Poll();
    // A back end's event may have closed the session.
    if (_backend != nullptr) _backend->GetSessionStats(&_stats);
    return result;
}

// Without a back end the arguments are not evaluated and output parameters stay as the caller left
// them.
#define FORWARD(call) return _backend == nullptr ? kNoSession : _backend->call

int32_t RollbackSession::RegisterPlayer(const PlayerSpec& spec, int32_t* queue) { FORWARD(RegisterPlayer(spec, queue)); }
int32_t RollbackSession::SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size) {
    FORWARD(SubmitLocalInput(queue, bytes, size));
}
int32_t RollbackSession::ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* flags) {
    FORWARD(ReadSyncedInputs(dest, size, flags));
}
int32_t RollbackSession::EndOfFrame() { FORWARD(EndOfFrame()); }
int32_t RollbackSession::DisconnectPlayer(int32_t queue) { FORWARD(DisconnectPlayer(queue)); }
int32_t RollbackSession::SetInputFrameDelay(int32_t frames) { FORWARD(SetInputFrameDelay(frames)); }
int32_t RollbackSession::SetRandomInput(bool on) { FORWARD(SetRandomInput(on)); }
int32_t RollbackSession::SyncOnFrame(bool apply) { FORWARD(SyncOnFrame(apply)); }
int32_t RollbackSession::StartGame() { FORWARD(StartGame()); }
int32_t RollbackSession::SendChat(const char* text, int32_t to) { FORWARD(SendChat(text, to)); }
int32_t RollbackSession::SetPlayerPrefs(const uint8_t* bytes, int32_t length) { FORWARD(SetPlayerPrefs(bytes, length)); }
int32_t RollbackSession::SetLocalPlayerPrefs(const uint8_t* bytes, int32_t length, int32_t player) {
    FORWARD(SetLocalPlayerPrefs(bytes, length, player));
}
int32_t RollbackSession::SetExtraLatency(int32_t ms) { FORWARD(SetExtraLatency(ms)); }
// This returns a frame number, not a result code: kNoSession is 1 and would read as frame 1, so -1
// stands for no session.
int32_t RollbackSession::GetConfirmedFrame() { return _backend == nullptr ? -1 : _backend->GetConfirmedFrame(); }

#undef FORWARD
