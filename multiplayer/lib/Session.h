/*
 * Sets out how a game and a network session exchange input, state and events. One of the Create
 * calls installs a back end, and until then the forwarded operations answer kNoSession. Local
 * input bytes go in through SubmitLocalInput and the inputs for a frame come back through
 * ReadSyncedInputs, before EndOfFrame closes that frame. Control also runs the other way: a back
 * end reaches the game through the listener it was created with. Poll drives the back end and then
 * refreshes the statistics held by the session.
 */
#pragma once
// The three interfaces the session library meets the game at: the session
// object that owns one back end, the abstract back end, and the listener
// through which back ends and the rollback core call the game (save, load
// and compare states, run one frame, hear session events). Every operation
// reports an integer result code; none throws.
#include <cstdint>

// Compare with kOk rather than testing the sign, since most failures are positive but kFellBehind
// is negative. The values have gaps, so they cannot index a table.
enum RollbackResult : int32_t {
    kOk = 0,
    kNoSession = 1,
    kPlayerOutOfRange = 3,
    kPredictionBarrier = 4,
    kUnsupported = 5,
    kNotRunning = 6,
    kInRollback = 7,
    kAlreadyDisconnected = 9,
    kSpectatorsFull = 10,
    kNotAllowedNow = 11,
    kNotSynced = 12,
    kBadUserToken = 13,
    kPrefsTooLarge = 14,
    kFellBehind = -1,
};

// Also sizes the prefs member of SessionEvent, so raising it enlarges every event.
constexpr int kMaxPlayerPrefsBytes = 800;

// RegisterPlayer takes this and hands back a queue index through its pointer; the later calls take
// that index, not the player number here.
struct PlayerSpec {
    enum Type : int32_t { kLocal = 0, kRemote = 1, kSpectator = 2 };
    int32_t type = kLocal;
    int32_t player = 1;  // 1-based
    uint32_t address = 0;
    uint16_t port = 0;
};

// The codes start at 1000 and so never coincide with a RollbackResult.
enum SessionEventCode : int32_t {
    kPeerConnected = 1000,
    kPeerSynchronizing = 1001,
    kPeerSynchronized = 1002,
    kRunning = 1003,
    kPeerDisconnected = 1004,
    kTimeSyncWait = 1005,
    kPeerInterrupted = 1006,
    kPeerResumed = 1007,
    kGameFull = 1008,
    kRelayConnected = 1009,
    kConnectionRejected = 1010,
    kProtocolUnsupported = 1011,
    kGameEnded = 1012,
    kChatMessage = 1013,
    kPlayerPrefsReceived = 1014,
    kLatencyTooHigh = 1015,
    kPlayerJoined = 1016,
};

// The code and the fields it selects. Player numbers are 0-based queue
// indices; texts are NUL-terminated inside their fields.
struct SessionEvent {
    int32_t code = 0;
    // The members share storage, so reading one that the code does not select yields another
    // member's bytes. The largest is prefs with 4 + 4 + 800 = 808 bytes, and each event takes up
    // that space whatever its kind.
    union {
        struct { int32_t player; } connected, synchronized, disconnected, resumed;
        struct { int32_t player, count, total; } synchronizing;
        struct { int32_t frames; } timesync;
        struct { int32_t player, timeout; } interrupted;
        struct { int32_t player, numPlayers, joinFrame; } relayConnected;
        struct { uint8_t reason; char text[256]; } protocol;
        struct { char text[256]; } ended;
        // With its terminator, a chat text holds at most 127 bytes.
        struct { int32_t from, to; char text[128]; } chat;
        struct { int32_t player, length; uint8_t data[kMaxPlayerPrefsBytes]; } prefs;
        struct { int32_t player, frame; } joined;
    } u = {};
};

// The fields have no defaults, so a newly allocated array must be filled before it is read.
struct EndpointStats {
    int32_t queue, frameAdvantage, rttMs, remoteFps, remoteInputDelay;
};

// RollbackSession::Poll refreshes this after each poll that leaves a back end in place; between
// polls the numbers stand still.
struct SessionStats {
    uint32_t kbps_sent = 0;
    uint32_t kbps_received = 0;
    uint32_t packets_sent_per_sec = 0;
    uint32_t packets_received_per_sec = 0;
    int32_t fps = 0;
    int32_t rollback_frames = 0;
    int32_t input_delay = 0;
    int32_t timesync_wait_frames = 0;
    int32_t barrier_rejects = 0;
    int32_t relay_ping = 0;
    // Stays -1, which is no valid index, until a back end sets it.
    int32_t local_player = -1;
    int32_t endpoint_count = 0;
    int32_t state_bytes = 0;
    int32_t state_instances = 0;
    // The RollbackSession destructor frees the array. A copy of the struct shares the pointer and
    // must not free it as well.
    EndpointStats* endpoints = nullptr;  // endpoint_count entries, owned
};

// The session passes the listener on to the back end and never deletes it, so the game must keep
// it alive as long as the back end may call it.
class SessionListener {
public:
    // State and aux form a pair: LoadState expects both buffers back with their sizes.
    virtual bool SaveState(uint8_t** state, int32_t* size, uint8_t** aux, int32_t* auxSize) = 0;
    virtual bool CompressState(const uint8_t* data, int32_t size, uint8_t** out, int32_t* outSize) = 0;
    virtual bool LoadState(const uint8_t* state, int32_t size, const uint8_t* aux, int32_t auxSize) = 0;
    virtual bool DecompressState(const uint8_t* data, int32_t size, uint8_t** out, int32_t* outSize) = 0;
    virtual void LogState(const char* fileName, const uint8_t* state, int32_t size) = 0;
    // Each state carries its own size, so the two may differ in length.
    virtual void CompareStates(const uint8_t* a, int32_t sizeA, const uint8_t* b, int32_t sizeB) = 0;
    // The game supplies both halves of the allocator, so a buffer from here goes back through
    // FreeBuffer, not delete[].
    virtual uint8_t* AllocBuffer(int32_t size) = 0;
    virtual void FreeBuffer(uint8_t* buffer) = 0;
    // One game frame the way the frame hook runs it: ReadSyncedInputs, the
    // update, EndOfFrame exactly once.
    virtual bool RunFrame() = 0;
    // The game may close the session from inside this call; RollbackSession::Poll checks for a
    // back end again afterwards.
    virtual bool OnSessionEvent(const SessionEvent& event) = 0;
    virtual bool IsReadyToStart() = 0;
    virtual ~SessionListener() = default;
};

class Backend {
public:
    // Must stay virtual, because RollbackSession deletes back ends through this base type.
    virtual ~Backend() = default;
    virtual int32_t Poll() = 0;
    virtual int32_t RegisterPlayer(const PlayerSpec& spec, int32_t* queue) = 0;
    virtual int32_t SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size) = 0;
    virtual int32_t ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) = 0;
    virtual int32_t EndOfFrame() = 0;
    virtual int32_t DisconnectPlayer(int32_t queue) = 0;
    virtual int32_t GetEndpointStats(EndpointStats* out, int32_t queue) = 0;
    virtual int32_t SetInputFrameDelay(int32_t frames) = 0;
    // RollbackSession has no forwarder for this one; callers reach it through GetBackend and must
    // check for null first.
    virtual int32_t SetPeerTimeout(int32_t ms) = 0;
    virtual int32_t SetInterruptNotifyDelay(int32_t ms) = 0;
    virtual int32_t SetChecksumReporting(bool on) = 0;
    virtual int32_t SetRandomInput(bool on) = 0;
    virtual int32_t SyncOnFrame(bool apply) = 0;
    virtual int32_t StartGame() = 0;
    virtual int32_t SendChat(const char* text, int32_t to) = 0;
    virtual int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t length) = 0;
    virtual int32_t SetLocalPlayerPrefs(const uint8_t* bytes, int32_t length, int32_t player) = 0;
    virtual int32_t SetUserToken(const char* token) = 0;
    virtual int32_t SetExtraLatency(int32_t ms) = 0;
    virtual int32_t GetConfirmedFrame() = 0;
    // The same struct comes in at each poll with its earlier endpoints array, so an implementation
    // that replaces the array has to release the old one.
    virtual void GetSessionStats(SessionStats* stats) = 0;
};

// Owns at most one back end; every call goes to it.
class RollbackSession {
public:
    RollbackSession() = default;
    // A copy would delete the same back end and endpoint array twice. Deleting the copy operations
    // also rules out moving.
    RollbackSession(const RollbackSession&) = delete;
    RollbackSession& operator=(const RollbackSession&) = delete;
    ~RollbackSession();

    int32_t CreateSinglePlayer(SessionListener* listener, bool manualStart, bool usePrefs);
    int32_t CreateSyncTest(SessionListener* listener, const char* gameName, int32_t numPlayers, int32_t inputSize,
                           bool manualStart, bool usePrefs);
    // Networked: every peer talks through the relay at relayHost:relayPort.
    int32_t CreatePeerToPeer(SessionListener* listener, int32_t inputSize, uint32_t relayRoutingWord,
                             const char* relayHost, uint16_t relayPort, uint64_t relaySessionKey, bool manualStart,
                             bool usePlayerPrefs);
    // Watches the game of the host at hostIp:hostPort, which registered this
    // machine's address and localPort as a spectator.
    int32_t CreateSpectator(SessionListener* listener, uint16_t localPort, int32_t numPlayers, int32_t inputSize,
                            const char* hostIp, uint16_t hostPort);
    // The pointer is null without a session and dangles after Close, a successful Create call or
    // the session's destruction.
    Backend* GetBackend() { return _backend; }
    int32_t Close();
    int32_t Poll();
    bool HasBackend() const { return _backend != nullptr; }
    // Refers to the live member, so the values change with the next Poll; copy what has to be
    // kept.
    SessionStats& Stats() { return _stats; }

    int32_t RegisterPlayer(const PlayerSpec& spec, int32_t* queue);
    int32_t SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size);
    int32_t ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags);
    int32_t EndOfFrame();
    int32_t DisconnectPlayer(int32_t queue);
    int32_t SetInputFrameDelay(int32_t frames);
    int32_t SetRandomInput(bool on);
    int32_t SyncOnFrame(bool apply);
    int32_t StartGame();
    int32_t SendChat(const char* text, int32_t to);
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t length);
    int32_t SetLocalPlayerPrefs(const uint8_t* bytes, int32_t length, int32_t player);
    int32_t SetExtraLatency(int32_t ms);
    int32_t GetConfirmedFrame();

private:
    void Replace(Backend* backend);

    // Null means no session, the one condition the forwarders test.
    Backend* _backend = nullptr;
    SessionStats _stats;
};
