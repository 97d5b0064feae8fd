// Session events as the game sees them, and the player objects: one managed
// instance per player, made after every room change with the player's
// number, locality, information and preferences set before its create event.
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/StructInit.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_Random.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "multiplayer/RollbackConstants.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameState.h"

namespace {

void SetStatus(int32_t player, const char* status) {
    // Looks the player up without inserting, so a status for an unknown player is dropped. An
    // added blank entry would make Rollback_IsReadyToStart and Rollback_CreatePlayerObject believe
    // that the player's details are known.
    auto found = g_Rollback.userInfo.find(player);
    if (found != g_Rollback.userInfo.end()) found->second.status = status;
}

// The session stays alive after this call, so the case that made it can still raise its event for
// the game.
void Leave() { Rollback_RequestLeave(); }

void OnRunning() {
    // emplace leaves an existing entry alone, so a player who already has an instance keeps its
    // id; -1 means that no instance has been made yet.
    if (!g_Rollback.lateJoin) g_Rollback.playerInstances.emplace(g_Rollback.localPlayer, -1);
    // In a sync test every player is played on this machine, so all numbers from 0 to numPlayers -
    // 1 get an entry instead of only the local one.
    if (g_Rollback.sessionKind == kSessionSyncTest)
        for (int32_t p = 0; p < g_Rollback.numPlayers; ++p) g_Rollback.playerInstances.emplace(p, -1);
    // These two kinds size the input buffers here; in a relay game the kRelayConnected case has
    // done so with the server's player count.
    if (g_Rollback.sessionKind == kSessionSinglePlayer || g_Rollback.sessionKind == kSessionSyncTest)
        RollbackInput_Resize(g_Rollback.numPlayers);
    g_Rollback.hasStarted = true;
    Run_SetCurrentFrame(g_Rollback.currentFrame);
    // A late joiner stops here, so its random sequence and the image indices are not set back in a
    // game already under way.
    if (g_Rollback.lateJoin) return;
    // Every player starts from the same seed, as the simulations must draw equal numbers. The
    // image indices below are reset for a like reason: frames shown before the start may have
    // advanced them by different amounts on each machine.
    Random_SetSeed(0);
    if (Run_Room == nullptr) return;
    for (CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->i_next) {
        uint32_t flags = i->m_Instflags;
        if ((flags & INSTFLAG_MANAGED) != 0 && Instance_FlagsActive(flags)) i->i_imageindex = 0;
    }
}

}  // namespace

bool Rollback_OnSessionEvent(const SessionEvent& event) {
    RValue param;
    ZZObjectBase* payload = Struct_NewPlain(&param);
    tagIConsole* console = g_RunnerConsole;
    // Cases that are of no concern to game code clear this, and the payload is then freed instead
    // of being handed over.
    bool raise = true;
    switch (event.code) {
        case kPeerConnected:
            console->Output("Connected to player %d.\n", event.u.connected.player);
            g_Rollback.playerInstances.emplace(event.u.connected.player, -1);
            payload->AddReal("player_id", event.u.connected.player);
            break;
        case kPeerSynchronizing: {
            const auto& e = event.u.synchronizing;
            // Progress is printed for the first step only, so 100 / total is that step's share:
            // 20% for a total of 5. The game event is raised for every step with the raw counts.
            if (e.count == 1)
                console->Output("Synchronizing with player %d, progress: %d%%\n", e.player,
                                e.total != 0 ? 100 / e.total : 0);
            payload->AddReal("player_id", e.player);
            payload->AddReal("count", e.count);
            payload->AddReal("total", e.total);
            break;
        }
        case kPeerSynchronized:
            console->Output("Synchronized with player %d.\n", event.u.synchronized.player);
            payload->AddReal("player_id", event.u.synchronized.player);
            break;
        case kRunning:
            console->Output("Game is running! You are player %u.\n", static_cast<uint32_t>(g_Rollback.localPlayer));
            OnRunning();
            // The game learns of the start through Rollback_RaiseStartEvent on a frame after
            // hasStarted is set, not through this event.
            raise = false;
            break;
        case kPeerDisconnected: {
            int32_t player = event.u.disconnected.player;
            console->Output("Disconnected from player %u.\n", static_cast<uint32_t>(player));
            auto found = g_Rollback.playerInstances.find(player);
            if (found != g_Rollback.playerInstances.end()) {
                // The entry may still hold -1, or the id of an instance that is already gone; in
                // both cases there is nothing to destroy, but the entry is dropped all the same so
                // that no object is made for this player in the next room.
                if (found->second != -1) {
                    CInstance* instance = InstanceIdMap_Find(found->second);
                    if (instance != nullptr) Instance_Destroy(instance, true, false);
                }
                g_Rollback.playerInstances.erase(found);
            }
            SetStatus(player, Rollback_StateNames[2]);
            payload->AddReal("player_id", player);
            break;
        }
        case kTimeSyncWait: {
            // Frames are turned into microseconds by the frame rate: 3 frames at 60 frames per
            // second give 3000000 / 60 = 50000. Rollback_FrameStep skips updates until the
            // deadline. A rate of zero gives no wait instead of a division by zero.
            int32_t micros = event.u.timesync.frames * 1000000;
            double fps = FrameTimer::GetFPS();
            g_Rollback.timeSyncDeadline = Timing_Time() + static_cast<int64_t>(fps > 0 ? micros / fps : 0);
            raise = false;
            break;
        }
        case kPeerInterrupted:
            console->Output("Connection to player %u interrupted, timeout: %d\n",
                            static_cast<uint32_t>(event.u.interrupted.player), event.u.interrupted.timeout);
            SetStatus(event.u.interrupted.player, Rollback_StateNames[0]);
            payload->AddReal("player_id", event.u.interrupted.player);
            payload->AddReal("timeout", event.u.interrupted.timeout);
            break;
        case kPeerResumed:
            console->Output("Connection to player %u resumed.\n", static_cast<uint32_t>(event.u.resumed.player));
            SetStatus(event.u.resumed.player, Rollback_StateNames[1]);
            payload->AddReal("player_id", event.u.resumed.player);
            break;
        case kGameFull:
            console->Output("Game is full!\n");
            Leave();
            break;
        case kRelayConnected: {
            const auto& e = event.u.relayConnected;
            console->Output("Server says you are player %d of total %d players.\n", e.player, e.numPlayers);
            // The sequence and the frame counter start from the same point for every player. A
            // joinFrame of 0 or more means the game is already running, so counting starts there
            // and lateJoin changes the later start steps.
            Random_SetSeed(0);
            g_Rollback.currentFrame = 0;
            if (e.joinFrame >= 0) {
                g_Rollback.currentFrame = e.joinFrame;
                g_Rollback.lateJoin = true;
            }
            g_Rollback.localPlayer = e.player;
            g_Rollback.numPlayers = e.numPlayers;
            g_Rollback.connected = true;
            // The delay, latency and preferences may have been chosen before the connection
            // existed, so they are passed to the session now.
            if (g_Rollback.session != nullptr) {
                g_Rollback.session->SetInputFrameDelay(g_Rollback.inputFrameDelay);
                g_Rollback.session->SetExtraLatency(g_Rollback.extraLatency);
                if (g_Rollback.usePlayerPrefs && g_Rollback.localPrefs.valid)
                    g_Rollback.session->SetPlayerPrefs(g_Rollback.localPrefs.data,
                                                       static_cast<int32_t>(g_Rollback.localPrefs.length));
            }
            RollbackInput_Resize(e.numPlayers);
            payload->AddReal("player_id", e.player);
            payload->AddReal("num_players", e.numPlayers);
            break;
        }
        case kConnectionRejected:
            console->Output("Client version unsupported\n");
            Leave();
            break;
        case kProtocolUnsupported:
            console->Output("Unsupported protocol version. Error: %.255s\n", event.u.protocol.text);
            Leave();
            break;
        case kGameEnded:
            console->Output("The game has ended. Error: %.255s\n", event.u.ended.text);
            // Managed mode is switched off at once, whereas the session itself is only removed
            // when the requested leave is carried out.
            Rollback_SetManagedMode(false);
            Leave();
            break;
        case kChatMessage: {
            const auto& e = event.u.chat;
            // A recipient of -1 stands for everyone.
            if (e.to == -1)
                console->Output("Received chat message from player %d to everyone: \"%.127s\".\n", e.from, e.text);
            else
                console->Output("Received chat message from player %d to %d: \"%.127s\".\n", e.from, e.to, e.text);
            char text[128];
            // Copies at most 127 characters, which leaves room for the terminator in the 128 byte
            // buffer even when the message fills its field.
            snprintf(text, sizeof text, "%.127s", e.text);
            payload->AddString("message", text);
            payload->AddReal("from", e.from);
            payload->AddReal("to", e.to);
            break;
        }
        case kPlayerPrefsReceived: {
            const auto& e = event.u.prefs;
            console->Output("Preferences set for player %d.\n", e.player);
            PlayerPrefsRecord record;
            // The length comes with the event, so it is limited to the range 0 to
            // kMaxPlayerPrefsBytes before it is used to copy into the fixed-size record.
            int32_t length = e.length < 0 ? 0 : (e.length > kMaxPlayerPrefsBytes ? kMaxPlayerPrefsBytes : e.length);
            record.length = static_cast<uint32_t>(length);
            record.valid = 1;
            memcpy(record.data, e.data, static_cast<size_t>(length));
            // Stored before the event is raised; Rollback_CreatePlayerObject reads the record
            // later to fill player_prefs.
            g_Rollback.playerPrefs[e.player] = record;
            RValue prefs;
            RollbackPrefs_ToValue(record, &prefs);
            payload->AddValue("preferences", &prefs);
            RValue_Free(&prefs);
            payload->AddReal("player_id", e.player);
            break;
        }
        case kLatencyTooHigh:
            console->Output("Latency too high, not allowed to join game.\n");
            Leave();
            break;
        // Someone joining a running game gets an object straight away, as no room change is due
        // that would create it. This happens before the event is raised.
        case kPlayerJoined: {
            console->Output("Player %d joined the game.\n", event.u.joined.player);
            const char* name = g_Rollback.playerLayerName.empty() ? "Instances" : g_Rollback.playerLayerName.c_str();
            CLayer* layer = Run_Room != nullptr ? Layer_FindByName(Run_Room, name) : nullptr;
            if (layer == nullptr)
                RuntimeError_Report(
                    "Could not get the layer to create players. You should pass layer name to the "
                    "rollback_define_player function or create Instances layer.");
            else
                Rollback_CreatePlayerObject(layer, event.u.joined.player);
            break;
        }
        default:
            break;
    }
    // Nobody takes over the payload on this path, so it has to be freed here or each such event
    // would leak it.
    if (!raise) {
        RValue_Free(&param);
        return true;
    }
    g_Rollback.eventId = event.code;
    // The previous payload is released before it is replaced. From here on g_Rollback owns the new
    // one, so param must not be freed as well.
    RValue_Free(&g_Rollback.eventParam);
    g_Rollback.eventParam = param;
    Perform_Event_All(EVENT_OTHER, 78);
    return true;
}

// Every known player must have user details and an avatar sprite with usable metrics. A sprite of
// exactly 1 by 1 counts as not ready, while 1 by 2 passes. With no players listed the answer is
// true, and once the game has started it stays true without further checks.
bool Rollback_IsReadyToStart() {
    if (g_Rollback.hasStarted) return true;
    for (const auto& entry : g_Rollback.playerInstances) {
        auto info = g_Rollback.userInfo.find(entry.first);
        if (info == g_Rollback.userInfo.end()) return false;
        float width = 0, height = 0, xo = 0, yo = 0;
        if (!Sprite_GetMetrics(info->second.avatarSprite, &width, &height, &xo, &yo)) return false;
        if (width == 1 && height == 1) return false;
    }
    return true;
}

void Rollback_CreatePlayerObjects() {
    g_RunnerConsole->Output("Creating %d player objects in room.\n",
                            static_cast<int32_t>(g_Rollback.playerInstances.size()));
    const char* name = g_Rollback.playerLayerName.empty() ? "Instances" : g_Rollback.playerLayerName.c_str();
    CLayer* layer = Run_Room != nullptr ? Layer_FindByName(Run_Room, name) : nullptr;
    if (layer == nullptr) {
        RuntimeError_Report(
            "Could not get the layer to create players. You should pass layer name to the rollback_define_player "
            "function or create Instances layer.");
        return;
    }
    // The numbers are copied out first because each creation writes to playerInstances and runs
    // events with game code, which should not happen while the map is being iterated.
    std::vector<int32_t> players;
    for (const auto& entry : g_Rollback.playerInstances) players.push_back(entry.first);
    for (int32_t player : players) Rollback_CreatePlayerObject(layer, player);
}

void Rollback_CreatePlayerObject(CLayer* layer, int32_t player) {
    g_RunnerConsole->Output("Creating player object for player %d.\n", player);
    // With no player object defined, the game makes its own, and the entry in playerInstances
    // keeps the value it had.
    if (g_Rollback.playerObject == -1) {
        g_RunnerConsole->Output(
            "If player objects are created manually, make sure they are managed or multiplayer may not work "
            "correctly.\n");
        return;
    }
    CObject* object = Object_Exists(g_Rollback.playerObject) ? ObjectMap_Find(g_Rollback.playerObject) : nullptr;
    if (object == nullptr || Run_Room == nullptr) {
        g_RunnerConsole->Output("Could not find the provided player object: %d.\n", g_Rollback.playerObject);
        return;
    }
    CInstance* instance = Run_Room->AddInstanceOnLayer(layer, object, 0, 0);
    if (instance == nullptr) return;
    if ((instance->m_Instflags & INSTFLAG_MANAGED) == 0)
        RuntimeError_Report("Player objects must be managed when running multiplayer games.");
    // Recorded before the events below run, so that a later disconnect can find and destroy this
    // instance.
    g_Rollback.playerInstances[player] = instance->i_id;
    auto info = g_Rollback.userInfo.find(player);
    if (info != g_Rollback.userInfo.end())
        instance->AddString("player_name", info->second.name.c_str());
    else if (g_Rollback.numPlayers == 1 || g_Rollback.sessionKind == kSessionSyncTest)
        instance->AddString("player_name", ("local player " + std::to_string(player)).c_str());
    else
        RuntimeError_Report("Failed to get user info for player_id %d.", player);
    instance->AddReal("player_id", player);
    instance->AddBool("player_local", player == g_Rollback.localPlayer);
    // A default record stands in when there are no user details, so the variables below exist on
    // every player object whatever the kind of session.
    const UserInfo none;
    const UserInfo& user = info != g_Rollback.userInfo.end() ? info->second : none;
    instance->AddString("player_avatar_url", user.avatarUrl.c_str());
    instance->AddReal("player_avatar_sprite", user.avatarSprite);
    instance->AddString("player_type", user.guest ? "Guest" : "User");
    instance->AddString("player_user_id", user.userId.c_str());
    RValue prefs;
    // Stays undefined unless valid preferences were received, which lets game code tell missing
    // preferences from empty ones.
    RValue_InitUndefined(&prefs);
    auto record = g_Rollback.playerPrefs.find(player);
    if (record != g_Rollback.playerPrefs.end() && record->second.valid) RollbackPrefs_ToValue(record->second, &prefs);
    instance->AddValue("player_prefs", &prefs);
    RValue_Free(&prefs);
    Perform_Event(instance, instance, EVENT_PRECREATE, 0);
    // The flag is set between the two events, so pre-create code runs on an instance not yet
    // marked as created and create code on one that is.
    instance->m_Instflags |= INSTFLAG_CREATED;
    Perform_Event(instance, instance, EVENT_CREATE, 0);
}
