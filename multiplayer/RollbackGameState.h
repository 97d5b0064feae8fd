#pragma once
// What the rollback built-ins, the frame driver and the session events
// share: the one RollbackScriptState of the process, the per-player records
// it holds and the reset that returns it to idle.
#include <cstdint>
#include <map>
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Support/Support_Random.h"
#include "multiplayer/lib/Session.h"

struct CLayer;

struct PlayerPrefsRecord {
    uint32_t length = 0;
    uint8_t valid = 0;
    uint8_t data[kMaxPlayerPrefsBytes] = {};
};

struct UserInfo {
    std::string name;
    std::string avatarUrl;
    int32_t avatarSprite = -1;
    std::string status;
    bool guest = false;
    std::string userId;
};

enum RollbackSessionKind : int32_t {
    kSessionSinglePlayer = 0,
    kSessionSyncTest = 1,
    kSessionOnline = 2,
    kSessionNone = 3,
};

struct RollbackScriptState {
    RollbackSession* session = nullptr;
    bool playerObjectsPending = true;
    bool firstStartDone = false;
    bool gameCreated = false;
    bool leaveRequested = false;
    bool connected = false;
    bool hasStarted = false;
    bool lateJoin = false;
    int32_t numPlayers = 0;
    std::map<int32_t, int32_t> playerInstances;
    std::map<int32_t, UserInfo> userInfo;
    int32_t localPlayer = -1;
    int32_t inputFrameDelay = -1;
    int32_t extraLatency = 0;
    int32_t playerObject = -1;
    std::string playerLayerName;
    int32_t sessionKind = kSessionNone;
    bool displayEvents = true;
    bool randomInput = true;
    bool manualStart = false;
    bool lateJoinEnabled = false;
    bool usePlayerPrefs = false;
    PlayerPrefsRecord localPrefs;
    std::map<int32_t, PlayerPrefsRecord> playerPrefs;
    int64_t currentFrame = 0;
    int64_t eventId = 0;
    // Holds the last event's struct; kept alive as a root by the built-in
    // variable's getter handing out copies.
    RValue eventParam = {{0}, 0, KIND_UNDEFINED};
    RandomState gameRandom = {};
    int64_t timeSyncDeadline = 0;
    bool userSyncRequested = false;
    std::string apiHost;
    std::string frontendHost;
};

extern RollbackScriptState g_Rollback;

// The session listener every session of the game is created with.
SessionListener* Rollback_GetListener();
// Back to idle: the session deleted, the frame hook removed, the fields
// reset (the player object, its layer, delay, latency and options kept).
void Rollback_ResetGameState();
void Rollback_RequestLeave();
// The frame hook installed by rollback_create_game.
void Rollback_FrameStep(void* argument);
// Advances the game one frame with the session's inputs; false when the
// frame is to run again or the game is leaving. Also the listener's RunFrame.
bool Rollback_SyncOnFrame();
// The managed-instance mode: managed objects refuse scripted writes while
// locked, and managed instances stay out of the collision index.
void Rollback_SetManagedMode(bool on);
// The value of a program parameter "name=value", or "".
std::string Rollback_GetCommandLineValue(const char* name);
// The listener's handling of session events, and whether every player's
// avatar is there for a start.
bool Rollback_OnSessionEvent(const SessionEvent& event);
bool Rollback_IsReadyToStart();
// Makes every player object of playerInstances in the current room, or one.
void Rollback_CreatePlayerObjects();
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player);
// The rollback start event (other event 77) for every instance.
void Rollback_RaiseStartEvent(bool firstStart, bool lateJoin);
// Warns about references in persistent managed instances that the state
// cannot hold.
void Rollback_WarnForeignReferences();
// Raises the managed-object lock with a reason, and lowers it.
void Rollback_LockManaged(const char* reason);
void Rollback_UnlockManaged();
