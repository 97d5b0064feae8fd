// The rollback built-ins and variables: configuring a rollback game (player
// object, input definition, options), creating it as a single-player game or
// a local sync test, starting and leaving it, and reading each player's
// input and information and the rollback frame counters.
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/CInstance.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "multiplayer/Rollback.h"
#include "multiplayer/RollbackConstants.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameState.h"

namespace {

// Script built-ins and variables that all work on one shared record, g_Rollback. The configuration
// calls store their values there, and F_CreateGame reads them to build a session, register its
// players and install the per-frame hook, so most of them are refused once a game has been
// created. After that, the start, input, info and preference calls act on the live session or on
// the record, and many test the session pointer or hasStarted first. An online game or a join gets
// no session here. The two registration functions at the end make everything reachable from
// scripts.
bool IsStruct(const RValue* v) {
    return RValue_IsObject(v) && v->obj != nullptr && v->obj->objectKind == OBJKIND_STRUCT;
}

// Answers true, after reporting the error, when the caller must stop; callers return at once on
// true. The flag it tests is also set by F_JoinGame and by the online branch of F_CreateGame, so
// configuration is closed after those calls too, even though they build no session.
bool RefusedAfterCreation(const char* name) {
    if (!g_Rollback.gameCreated) return false;
    RuntimeError_Report("%s must be called before rollback_create_game and rollback_join_game.", name);
    return true;
}

// Sets the three marks of a locally run game together. F_CreateGame calls it only after the online
// case has returned, because an online request must leave managed mode and the seed lock alone.
void EnterManagedGame() {
    Rollback_SetManagedMode(true);
    g_Rollback.gameCreated = true;
    g_RandomSeedReadOnly = true;
}

// Unlike the other definitions, this may be repeated after creation as long as the object stays
// the same. With object 5 defined, a later call with 5 passes and can still change the layer,
// while a call with 6 is refused.
void F_DefinePlayer(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    int32_t object = Arg_GetInt32(args, 0);
    if (g_Rollback.gameCreated && object != g_Rollback.playerObject) {
        RefusedAfterCreation("rollback_define_player");
        return;
    }
    // The layer name is optional. When it is absent or not a string, the name stored by an earlier
    // call stays in force.
    if (argc >= 2 && RValue_IsString(&args[1])) g_Rollback.playerLayerName = SharedString_Text(args[1].str);
    g_Rollback.playerObject = object;
}

// An argument that is not a struct is ignored without an error, and the earlier definition stays.
void F_DefineInput(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (RefusedAfterCreation("rollback_define_input")) return;
    if (IsStruct(&args[0])) RollbackInput_Define(args[0].obj);
}

// Needs both an index and a struct. With one argument, or a second one that is not a struct, the
// call does nothing.
void F_DefineMockInput(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (RefusedAfterCreation("rollback_define_mock_input")) return;
    if (argc >= 2 && IsStruct(&args[1])) RollbackInput_DefineMock(RValue_ToInt32(&args[0]), args[1].obj);
}

// Allowed at any time: the value is kept in g_Rollback, and a session that already exists is told
// at once.
void F_DefineInputFrameDelay(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_Rollback.inputFrameDelay = Arg_GetInt32(args, 0);
    if (g_Rollback.session != nullptr) g_Rollback.session->SetInputFrameDelay(g_Rollback.inputFrameDelay);
}

void F_DefineExtraLatency(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_Rollback.extraLatency = Arg_GetInt32(args, 0);
    if (g_Rollback.session != nullptr) g_Rollback.session->SetExtraLatency(g_Rollback.extraLatency);
}

// May be called before or after creation. The stored flag is what F_CreateGame hands to a new sync
// test session, while an existing session gets the change directly.
void F_UseRandomInput(RValue&, CInstance*, CInstance*, int, RValue* args) {
    g_Rollback.randomInput = Arg_GetBool(args, 0);
    if (g_Rollback.session != nullptr) g_Rollback.session->SetRandomInput(g_Rollback.randomInput);
}

// The flag is passed to the session when F_CreateGame builds it, so setting it later would have no
// effect on that session; hence the refusal.
void F_UseManualStart(RValue&, CInstance*, CInstance*, int, RValue*) {
    if (RefusedAfterCreation("rollback_use_manual_start")) return;
    g_Rollback.manualStart = true;
}

void F_UseLateJoin(RValue&, CInstance*, CInstance*, int, RValue*) {
    if (RefusedAfterCreation("rollback_use_late_join")) return;
    g_Rollback.lateJoinEnabled = true;
}

// Turns preferences on and, when given an argument, keeps it as the local record. F_CreateGame
// passes both on: the flag when the session is created, the record after each player is
// registered.
void F_UsePlayerPrefs(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (RefusedAfterCreation("rollback_use_player_prefs")) return;
    g_Rollback.usePlayerPrefs = true;
    if (argc >= 1) g_Rollback.localPrefs = RollbackPrefs_FromValue(&args[0]);
}

// True only for an online session still waiting for its connection. Sync test and single-player
// sessions are never held back by it.
bool OnlineNotConnected() { return g_Rollback.sessionKind == kSessionOnline && !g_Rollback.connected; }

// Chooses between keeping the record for later and giving it to the session now. Either way it has
// to happen before the game starts.
void F_SetPlayerPrefs(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (!g_Rollback.usePlayerPrefs)
        RuntimeError_Report("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
    if (g_Rollback.hasStarted) {
        RuntimeError_Report("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    PlayerPrefsRecord record = RollbackPrefs_FromValue(&args[0]);
    // Nobody can take the record yet, so it waits in localPrefs, where F_CreateGame picks it up if
    // no session existed.
    if (g_Rollback.session == nullptr || OnlineNotConnected()) {
        g_Rollback.localPrefs = record;
        return;
    }
    if (g_Rollback.session->SetLocalPlayerPrefs(record.data, static_cast<int32_t>(record.length),
                                                g_Rollback.localPlayer) != kOk)
        RuntimeError_Report("rollback_set_player_prefs failed to set the preferences.");
}

// Without an argument the local player is meant. If no valid record is found, result is left as
// the caller passed it.
void F_GetPlayerPrefs(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!g_Rollback.usePlayerPrefs)
        RuntimeError_Report("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
    int32_t player = argc >= 1 ? RValue_ToInt32(&args[0]) : g_Rollback.localPlayer;
    // While an online game is not connected, the player's own record is still only in localPrefs,
    // so it is answered from there. In other cases the playerPrefs map, keyed by player number, is
    // the source.
    if (g_Rollback.localPrefs.valid && player == g_Rollback.localPlayer && OnlineNotConnected()) {
        RollbackPrefs_ToValue(g_Rollback.localPrefs, &result);
        return;
    }
    auto found = g_Rollback.playerPrefs.find(player);
    if (found != g_Rollback.playerPrefs.end() && found->second.valid) RollbackPrefs_ToValue(found->second, &result);
}

// Only reports: F_CreateGame goes on with the remaining players and still answers true when a
// preference record is refused.
void ReportIfFailed(int32_t code) {
    if (code != kOk) RuntimeError_Report("rollback_create_game failed to set the default player preferences.");
}

// Result begins as false, so each early return answers false; it becomes true only on the last
// line, once the session exists and its players are registered.
void F_CreateGame(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, false);
    int32_t players = Arg_GetInt32(args, 0);
    // Sync test is the default. A call with (2) gives a sync test of two players, (1, false) a
    // single-player game and (2, false) an online one. Any count other than 1 with false, 0
    // included, takes the online branch before the range check.
    bool syncTest = argc < 2 || RValue_ToBool(&args[1]);
    int32_t kind = syncTest ? kSessionSyncTest : (players == 1 ? kSessionSinglePlayer : kSessionOnline);
    if (argc >= 3) Arg_GetString(args, 2);
    if (kind == kSessionOnline) {
        // No online target here: managed mode and the seed lock stay as they
        // were and no hook is installed, so the game keeps drawing.
        g_Rollback.gameCreated = true;
        RuntimeError_Report("Multiplayer rollback is only supported in the parvelvt target.");
        return;
    }
    EnterManagedGame();
    // Calling from an unmanaged instance only prints a warning; creation continues.
    if (self != nullptr && IsInstanceObject(ObjectOf(self)) && (self->m_Instflags & INSTFLAG_MANAGED) == 0)
        g_RunnerConsole->Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    // A host given on the command line replaces the stored one; an empty answer leaves it
    // unchanged.
    std::string api = Rollback_GetCommandLineValue("api_env");
    if (!api.empty()) g_Rollback.apiHost = api;
    std::string frontend = Rollback_GetCommandLineValue("frontend_env");
    if (!frontend.empty()) g_Rollback.frontendHost = frontend;
    if (players < 1 || players > 4)
        RuntimeError_Report("rollback_create_game, number of players set to %d but must be in the range 1 to 4.",
                            players);
    RollbackInput_SetDefault();
    int32_t size = RollbackInput_Size();
    // Every player's input must fit one record, and a session of no players
    // has none to run.
    if (players < 1 || players > 4 || size * players > kRollbackInputMaxBytes) {
        // A bad player count has already been reported above, so only the size failure is reported
        // here. Four players of 8 bytes, for example, are compared as 32 bytes.
        if (players >= 1 && players <= 4)
            RuntimeError_Report("rollback_create_game: %d players of %d input bytes do not fit the %d bytes of a "
                                "rollback input.",
                                players, size, kRollbackInputMaxBytes);
        return;
    }
    g_Rollback.sessionKind = kind;
    g_Rollback.numPlayers = players;
    // g_Rollback owns the session. A second creation frees the old one here, after all checks have
    // passed, so a refused call leaves the earlier session in place.
    delete g_Rollback.session;
    g_Rollback.session = new RollbackSession();
    RollbackSession* session = g_Rollback.session;
    g_Rollback.localPlayer = 0;
    if (kind == kSessionSyncTest) {
        g_RunnerConsole->Output("Starting in local synctest mode, all events will fire twice.\n");
        session->CreateSyncTest(Rollback_GetListener(), "quoxel", players, size, g_Rollback.manualStart,
                                g_Rollback.usePlayerPrefs);
        session->SetRandomInput(g_Rollback.randomInput);
        Run_SetFrameHook(Rollback_FrameStep);
        Run_SetRollbackActive(true);
        // The loop index counts from 0 but the player number in the spec from 1. With two players,
        // index 0 becomes local player 1 and index 1 becomes remote player 2. Every player
        // receives the same local preferences, addressed by the index.
        for (int32_t i = 0; i < players; ++i) {
            RollbackPlayerInfo_AddLocal(i, i != 0);
            PlayerSpec spec;
            spec.type = i == 0 ? PlayerSpec::kLocal : PlayerSpec::kRemote;
            spec.player = i + 1;
            int32_t queue = 0;
            session->RegisterPlayer(spec, &queue);
            if (g_Rollback.localPrefs.valid)
                ReportIfFailed(session->SetLocalPlayerPrefs(g_Rollback.localPrefs.data,
                                                            static_cast<int32_t>(g_Rollback.localPrefs.length), i));
        }
    } else {
        g_RunnerConsole->Output("Starting in single player mode.\n");
        session->CreateSinglePlayer(Rollback_GetListener(), g_Rollback.manualStart, g_Rollback.usePlayerPrefs);
        Run_SetFrameHook(Rollback_FrameStep);
        RollbackPlayerInfo_AddLocal(0, false);
        // The spec keeps its default values, as there is just one player to register.
        PlayerSpec spec;
        int32_t queue = 0;
        session->RegisterPlayer(spec, &queue);
        if (g_Rollback.localPrefs.valid)
            ReportIfFailed(session->SetPlayerPrefs(g_Rollback.localPrefs.data,
                                                   static_cast<int32_t>(g_Rollback.localPrefs.length)));
    }
    RValue_InitBool(&result, true);
}

// Answers false, yet marks the game as created, so later configuration calls are refused.
void F_JoinGame(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitBool(&result, false);
    g_Rollback.gameCreated = true;
    // No online target here: no hook is installed and managed mode and the
    // seed lock stay as they were, so the game keeps running and drawing.
    g_RunnerConsole->Output("Warning: You can only join multiplayer games in the parvelvt target.\n");
}

// Does nothing without a session or once the game has started, so repeated calls are harmless. The
// hasStarted flag is not set here.
void F_StartGame(RValue&, CInstance*, CInstance*, int, RValue*) {
    if (g_Rollback.session != nullptr && !g_Rollback.hasStarted) g_Rollback.session->StartGame();
}

// Managed mode ends at once, while leaving is only requested; the session is not deleted here.
void F_LeaveGame(RValue&, CInstance*, CInstance*, int, RValue*) {
    Rollback_SetManagedMode(false);
    Rollback_RequestLeave();
}

// The player id for an input or info read: the argument, or the calling
// instance's player_id.
int32_t PlayerIdOf(CInstance* self, int argc, RValue* args, const char* missing) {
    if (argc >= 1) return RValue_ToInt32(&args[0]);
    RValue* member = self != nullptr ? self->FindMember("player_id") : nullptr;
    // After the error is reported the answer is 0, so a caller that continues reads player 0.
    if (member == nullptr || RValue_IsUnset(member)) {
        RuntimeError_Report("%s", missing);
        return 0;
    }
    return RValue_ToInt32(member);
}

// The result is made a null object first, so a script reading too early gets that rather than a
// leftover value.
void F_GetInput(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    result.kind = KIND_OBJECT;
    result.obj = nullptr;
    if (!g_Rollback.hasStarted) {
        RuntimeError_Report("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    int32_t player = PlayerIdOf(self, argc, args,
                                "Could not find player_id on this instance, you need to pass it in to "
                                "rollback_get_input().");
    RollbackInput_BuildStruct(&result, player, g_Rollback.sessionKind == kSessionSyncTest);
}

// Follows the same order as F_GetInput: null object, started check, player id, then the struct.
void F_GetInfo(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    result.kind = KIND_OBJECT;
    result.obj = nullptr;
    if (!g_Rollback.hasStarted) {
        RuntimeError_Report("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    int32_t player = PlayerIdOf(self, argc, args,
                                "Could not find player_id on this instance, you need to pass it in to "
                                "rollback_get_info().");
    RollbackPlayerInfo_BuildStruct(&result, player);
}

// Calling it with no argument turns the display on.
void F_DisplayEvents(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    g_Rollback.displayEvents = argc >= 1 ? RValue_ToBool(&args[0]) : true;
}

// Answers whether the session accepted the sync. A pending user request is cleared even when the
// sync fails, but stays when there is no session.
void F_SyncOnFrame(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitBool(&result, false);
    if (g_Rollback.session == nullptr) return;
    int32_t code = g_Rollback.session->SyncOnFrame(false);
    g_Rollback.userSyncRequested = false;
    RValue_InitBool(&result, code == kOk);
}

void F_Chat(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (OnlineNotConnected()) {
        RuntimeError_Report(
            "Could not call rollback_chat before fully connected to the game. Try waiting for the rollback_game_info "
            "event.");
        return;
    }
    Arg_GetString(args, 0);
    if (argc >= 2) Arg_GetInt32(args, 1);
}

// Pairs each script name with its function; Rollback_RegisterBuiltins hands over the whole table,
// so a new built-in must be listed here to be callable.
constexpr BuiltinTableEntry kRollbackBuiltins[] = {
    {"rollback_define_player", F_DefinePlayer, 1},
    {"rollback_define_input", F_DefineInput, 1},
    {"rollback_define_mock_input", F_DefineMockInput, 1},
    {"rollback_define_input_frame_delay", F_DefineInputFrameDelay, 1},
    {"rollback_define_extra_network_latency", F_DefineExtraLatency, 1},
    {"rollback_use_random_input", F_UseRandomInput, 1},
    {"rollback_use_manual_start", F_UseManualStart, 0},
    {"rollback_use_late_join", F_UseLateJoin, 0},
    {"rollback_use_player_prefs", F_UsePlayerPrefs, 1},
    {"rollback_set_player_prefs", F_SetPlayerPrefs, 1},
    {"rollback_get_player_prefs", F_GetPlayerPrefs, 1},
    {"rollback_create_game", F_CreateGame, 1},
    {"rollback_join_game", F_JoinGame, 1},
    {"rollback_start_game", F_StartGame, 1},
    {"rollback_leave_game", F_LeaveGame, 1},
    {"rollback_get_input", F_GetInput, 1},
    {"rollback_get_info", F_GetInfo, 1},
    {"rollback_display_events", F_DisplayEvents, 1},
    {"rollback_sync_on_frame", F_SyncOnFrame, 1},
    {"rollback_chat", F_Chat, 2},
};

// This and the getters below share one signature: they ignore the instance and the index, write
// the value to out and return true.
bool GV_CurrentFrame(CInstance*, int32_t, RValue* out) {
    RValue_InitInt64(out, g_Rollback.currentFrame);
    return true;
}
// Reads -1 while there is no session, so the variable can be read before a game is created.
bool GV_ConfirmedFrame(CInstance*, int32_t, RValue* out) {
    RValue_InitInt64(out, g_Rollback.session != nullptr ? g_Rollback.session->GetConfirmedFrame() : -1);
    return true;
}
bool GV_EventId(CInstance*, int32_t, RValue* out) {
    RValue_InitInt64(out, g_Rollback.eventId);
    return true;
}
bool GV_EventParam(CInstance*, int32_t, RValue* out) {
    RValue_CopyInto(out, &g_Rollback.eventParam);
    return true;
}
// Follows the start, not the creation: it is still false for a game that was created but has not
// started.
bool GV_GameRunning(CInstance*, int32_t, RValue* out) {
    RValue_InitBool(out, g_Rollback.hasStarted);
    return true;
}
// The command line comes first, then the host kept in g_Rollback, then the built-in service host.
// It is looked up on each read, so it also works before F_CreateGame has run.
bool GV_ApiServer(CInstance*, int32_t, RValue* out) {
    std::string host = Rollback_GetCommandLineValue("api_env");
    if (host.empty()) host = g_Rollback.apiHost.empty() ? Rollback_ServiceHosts.apiHost : g_Rollback.apiHost;
    RValue_InitString(out, ("https://" + host).c_str());
    return true;
}

}  // namespace

void Rollback_RegisterBuiltins() { Builtin_RegisterTable(kRollbackBuiltins); }

// The null last argument means no setter is registered, which keeps these variables read-only for
// scripts.
void Rollback_RegisterVariables() {
    Variable_BuiltIn_Register("rollback_current_frame", GV_CurrentFrame, nullptr);
    Variable_BuiltIn_Register("rollback_confirmed_frame", GV_ConfirmedFrame, nullptr);
    Variable_BuiltIn_Register("rollback_event_id", GV_EventId, nullptr);
    Variable_BuiltIn_Register("rollback_event_param", GV_EventParam, nullptr);
    Variable_BuiltIn_Register("rollback_game_running", GV_GameRunning, nullptr);
    Variable_BuiltIn_Register("rollback_api_server", GV_ApiServer, nullptr);
}
