// The rollback frame driver and the game's session listener: while a
// rollback game runs, every frame goes through Rollback_FrameStep, which
// polls the session, submits the local input, runs the update with the
// synchronised inputs of all players, ends the frame so that the session
// saves the state, and draws with the managed objects locked. The
// simulation draws from its own random sequence, saved in every state.
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <zlib.h>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/StructInit.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Option/ParameterList.h"
#include "Files/Run/Run.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "multiplayer/Rollback.h"
#include "multiplayer/RollbackGameDiagnostics.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameState.h"
#include "multiplayer/RollbackGameStateBytes.h"

// Each frame enters at Rollback_FrameStep, which swaps in the simulation's random generator, polls
// the session and hands over to RunFrameBody; that submits the local input and calls
// Rollback_SyncOnFrame. The listener's RunFrame calls the same Rollback_SyncOnFrame, so frames
// driven by the session share the live update path. The listener also turns the game state into
// byte buffers and back. The parts share g_Rollback, whose session pointer can become null, so it
// is tested again after steps that may end the game. Leaving is only requested by a flag and is
// carried out at the start of a later frame.
RollbackScriptState g_Rollback;
// Set by GeneratorIn and cleared by GeneratorOut, so the update runs with it on and the draw with
// it off.
bool g_RandomSeedReadOnly = false;

namespace {

class QXSessionListener : public SessionListener {
public:
    // Both buffers come from new[], matching the delete[] in FreeBuffer; the caller takes them
    // over. An empty state still gets one byte, so the state pointer refers to real storage.
    bool SaveState(uint8_t** state, int32_t* size, uint8_t** aux, int32_t* auxSize) override {
        int32_t instanceBytes = 0, instanceCount = 0;
        Rollback_WriteState(m_writer, m_ids, &instanceBytes, &instanceCount);
        if (g_Rollback.session != nullptr) {
            g_Rollback.session->Stats().state_bytes = instanceBytes;
            g_Rollback.session->Stats().state_instances = instanceCount;
        }
        *size = static_cast<int32_t>(m_writer.Size());
        *state = new uint8_t[m_writer.Size() > 0 ? m_writer.Size() : 1];
        memcpy(*state, m_writer.Data(), m_writer.Size());
        *auxSize = static_cast<int32_t>(m_ids.size() * sizeof(int32_t));
        *aux = new uint8_t[m_ids.size() * sizeof(int32_t)];
        memcpy(*aux, m_ids.data(), m_ids.size() * sizeof(int32_t));
        return true;
    }
    bool CompressState(const uint8_t* data, int32_t size, uint8_t** out, int32_t* outSize) override {
        // compress reads bound as the capacity of packed and overwrites it with the length really
        // used, so the copy below is trimmed to the compressed size.
        uLongf bound = compressBound(static_cast<uLong>(size));
        std::vector<uint8_t> packed(bound);
        if (size <= 0 || compress(packed.data(), &bound, data, static_cast<uLong>(size)) != Z_OK || bound == 0)
            return false;
        *out = new uint8_t[bound];
        memcpy(*out, packed.data(), bound);
        *outSize = static_cast<int32_t>(bound);
        return true;
    }
    bool LoadState(const uint8_t* state, int32_t size, const uint8_t* aux, int32_t auxSize) override {
        const int32_t* ids = nullptr;
        int32_t idCount = 0;
        // The block starts with an int32 count followed by the ids. The count is clamped to what
        // the block can hold: with auxSize 20 there is room for 4 ids, so a count of 9 becomes 4
        // and a count of -1 becomes 0. A null or shorter block gives no ids.
        if (aux != nullptr && auxSize >= 4) {
            int32_t count = 0;
            memcpy(&count, aux, 4);
            int32_t most = auxSize / 4 - 1;
            idCount = count < 0 ? 0 : (count > most ? most : count);
            ids = reinterpret_cast<const int32_t*>(aux + 4);
        }
        Rollback_ReadState(state, size, ids, idCount);
        return true;
    }
    bool DecompressState(const uint8_t* data, int32_t size, uint8_t** out, int32_t* outSize) override {
        if (size <= 0) return false;
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) return false;
        // The unpacked length is not stored with the data, so the result grows by one chunk at a
        // time. A state of 40000 bytes arrives as 16384, 16384 and 7232 bytes, the last together
        // with Z_STREAM_END.
        std::vector<uint8_t> result;
        uint8_t chunk[16384];
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        int status = Z_OK;
        while (status == Z_OK) {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) break;
            result.insert(result.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        }
        inflateEnd(&stream);
        // Input that stops early makes inflate report an error instead of Z_STREAM_END, so a
        // cut-off state is refused and no buffer is handed out.
        if (status != Z_STREAM_END || result.empty()) return false;
        *out = new uint8_t[result.size()];
        memcpy(*out, result.data(), result.size());
        *outSize = static_cast<int32_t>(result.size());
        return true;
    }
    void LogState(const char*, const uint8_t* state, int32_t size) override { Rollback_LogState(state, size); }
    void CompareStates(const uint8_t* a, int32_t sizeA, const uint8_t* b, int32_t sizeB) override {
        Rollback_DiffStates(a, sizeA, b, sizeB);
    }
    uint8_t* AllocBuffer(int32_t size) override { return new uint8_t[size > 0 ? size : 1]; }
    void FreeBuffer(uint8_t* buffer) override { delete[] buffer; }
    // Runs the update with synchronised inputs only; reading local input, polling and drawing
    // belong to the live frame and are left out here.
    bool RunFrame() override { return Rollback_SyncOnFrame(); }
    bool OnSessionEvent(const SessionEvent& event) override { return Rollback_OnSessionEvent(event); }
    bool IsReadyToStart() override { return Rollback_IsReadyToStart(); }

private:
    StateBytesWriter m_writer;
    std::vector<int32_t> m_ids;
};

QXSessionListener s_listener;

// Holds the generator of everything outside the simulation while the game's own sequence is
// active.
RandomState s_outsideRandom;

// Must be paired with GeneratorOut and not nested: a second call in a row would save the game's
// sequence over the outside one, which would then be lost.
void GeneratorIn() {
    Random_SaveState(&s_outsideRandom);
    Random_RestoreState(&g_Rollback.gameRandom);
    g_RandomSeedReadOnly = true;
}

void GeneratorOut() {
    g_RandomSeedReadOnly = false;
    // The game's sequence has to be saved before the outside one is restored, or the numbers drawn
    // during this frame would be forgotten and repeated on the next.
    Random_SaveState(&g_Rollback.gameRandom);
    Random_RestoreState(&s_outsideRandom);
}

void RunFrameBody(void* argument) {
    Run_StepInput(argument);
    // Until the session reports that it is running, the room still updates, but with managed
    // objects locked and without the session. The number of such frames can differ between
    // players, so they must not alter shared state.
    if (!g_Rollback.hasStarted) {
        Rollback_LockManaged("Managed object can't be changed before the game has started");
        Run_StepUpdate(argument);
        Rollback_UnlockManaged();
        return;
    }
    if (!g_Rollback.firstStartDone) {
        g_Rollback.firstStartDone = true;
        Rollback_RaiseStartEvent(true, g_Rollback.lateJoin);
        // A start handler may ask for another room. The frame then stops before any player objects
        // are made, and the request stays pending for Rollback_SyncOnFrame on a later frame.
        if (PendingRoom != PENDING_ROOM_NONE) return;
    }
    if (g_Rollback.playerObjectsPending) {
        g_Rollback.playerObjectsPending = false;
        Rollback_WarnForeignReferences();
        // A late joiner skips this step; only the warning about references runs for it.
        if (!g_Rollback.lateJoin) Rollback_CreatePlayerObjects();
    }
    if (g_Rollback.session == nullptr) return;
    if (g_Rollback.localPlayer != -1) {
        const std::vector<uint8_t>& local = RollbackInput_ReadLocal();
        // If the session does not accept the input, the simulation stays on the same frame and the
        // caller goes on to draw it unchanged.
        if (g_Rollback.session->SubmitLocalInput(g_Rollback.localPlayer, local.data(),
                                                 static_cast<int32_t>(local.size())) != kOk)
            return;
    }
    Rollback_SyncOnFrame();
}

// Walks the values reachable from one variable of a persistent instance.
struct ReferenceWalker {
    // Ids of the managed instances in the current room. It must be complete before the first walk,
    // or valid references would be reported as missing.
    std::unordered_set<int32_t> ids;
    // Structs and arrays already walked, which stops endless recursion when they refer to each
    // other or to themselves. The set is shared by all instances of one check, so a shared struct
    // is walked once.
    std::unordered_set<const void*> visited;
    CInstance* walking = nullptr;

    void Walk(const char* variable, const RValue* value) {
        uint32_t kind = value->kind & KIND_MASK;
        if (kind == KIND_REF) {
            if (RValue_RefKindOf(value) == REFKIND_INSTANCE && ids.count(RValue_RefIndexOf(value)) == 0)
                g_RunnerConsole->Output(
                    "Warning! Object referenced in variable '%s' does not exist in the current room. Likely caused "
                    "by creating the object in a different room. This reference will be replaced with 'undefined' "
                    "in Rollback state.\n",
                    variable);
        } else if (kind == KIND_OBJECT) {
            ZZObjectBase* object = value->obj;
            // Instances reached by pointer are not entered, as each persistent managed one gets a
            // walk of its own from Rollback_WarnForeignReferences.
            if (object == nullptr || object == walking || object->objectKind == OBJKIND_INSTANCE) return;
            if (!visited.insert(object).second) return;
            WalkMembers(object, nullptr);
        } else if (kind == KIND_ARRAY) {
            RValueArray* array = value->arr;
            if (array == nullptr || !visited.insert(array).second) return;
            // Elements are reported under the name of the array's variable, because they have none
            // of their own.
            for (int32_t i = 0; i < array->length; ++i) Walk(variable, &array->items[i]);
        }
    }
    // Each member is walked under its own name.
    void WalkMembers(ZZObjectBase* object, const char*) {
        ObjectMemberMap* map = object->members;
        if (map == nullptr) return;
        for (uint32_t i = 0; i < map->Capacity(); ++i) {
            const ObjectMemberMap::Entry entry = map->EntryAt(i);
            // A zero hash marks an unused slot of the map, so the loop runs over the capacity and
            // skips the gaps.
            if (entry.hash == 0 || entry.value == nullptr || RValue_IsUnset(entry.value)) continue;
            const char* name = Variable_GetName(vm::SCOPE_SELF, entry.key);
            Walk(name != nullptr ? name : "", entry.value);
        }
    }
};

}  // namespace

SessionListener* Rollback_GetListener() { return &s_listener; }

void Rollback_LockManaged(const char* reason) {
    // Locks are counted, so an inner lock and unlock pair leaves an outer lock in force. The
    // reason text is copied and belongs to the latest lock.
    ++g_RollbackReadOnlyDepth;
    snprintf(g_RollbackReadOnlyReason, sizeof g_RollbackReadOnlyReason, "%s", reason);
}

void Rollback_UnlockManaged() {
    if (g_RollbackReadOnlyDepth > 0) --g_RollbackReadOnlyDepth;
}

void Rollback_SetManagedMode(bool on) {
    g_RollbackSessionRunning = on;
    if (on)
        Collision_ExcludeManagedInstances();
    else
        Collision_IncludeManagedInstances();
}

void Rollback_FrameStep(void* argument) {
    // The leave is done here, before the session is polled, because it deletes the session.
    // Requests can come from event handlers that run while the session is still at work, and
    // deleting it there would pull it from under its own call.
    if (g_Rollback.leaveRequested) {
        Rollback_ResetGameState();
        RollbackInput_Clear();
        return;
    }
    if (g_Rollback.session == nullptr) return;
    GeneratorIn();
    Run_StepFrameStart(argument);
    g_Rollback.session->Poll();
    if (g_Rollback.timeSyncDeadline > 0) {
        // While waiting for the other players the session is still polled above, but update and
        // draw are skipped. This early exit needs its own GeneratorOut to keep the pair balanced.
        if (Timing_Time() < g_Rollback.timeSyncDeadline) {
            Run_StepGarbageCollect(argument);
            GeneratorOut();
            return;
        }
        g_Rollback.timeSyncDeadline = 0;
    }
    RunFrameBody(argument);
    GeneratorOut();
    // The draw runs with the outside generator, so random numbers used for drawing do not shift
    // the simulation's sequence, which must match between players.
    Rollback_LockManaged("Managed object can't be changed during the draw event");
    Run_StepDraw(argument);
    Rollback_UnlockManaged();
    GeneratorIn();
    Run_StepGarbageCollect(argument);
    GeneratorOut();
}

bool Rollback_SyncOnFrame() {
    RollbackSession* session = g_Rollback.session;
    if (session == nullptr) return false;
    std::vector<uint8_t>& inputs = RollbackInput_CurrentAll();
    int32_t flags = 0;
    // Without inputs for this frame nothing has changed yet, so returning false lets the same
    // frame be tried again. The rotation follows only a successful read.
    if (session->ReadSyncedInputs(inputs.data(), static_cast<int32_t>(inputs.size()), &flags) != kOk) return false;
    RollbackInput_Rotate();
    Run_StepUpdate(nullptr);
    if (g_Rollback.leaveRequested) return false;
    // The frame counts as not run: any room request is dropped, since the rerun can make it again,
    // and neither the frame number nor the saved state moves on.
    if (g_Rollback.userSyncRequested) {
        g_RunnerConsole->Output("sync_on_frame called from user, so rerun frame: %ld.\n",
                                static_cast<long>(g_Rollback.currentFrame));
        g_Rollback.userSyncRequested = false;
        PendingRoom = PENDING_ROOM_NONE;
        return false;
    }
    if (PendingRoom != PENDING_ROOM_NONE) {
        // A room change goes ahead only if the session agrees. On refusal the request is cleared
        // before currentFrame moves, so a refused frame 120 is run again as frame 120.
        if (session->SyncOnFrame(true) != kOk) {
            g_RunnerConsole->Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                                    static_cast<long>(g_Rollback.currentFrame), PendingRoom);
            PendingRoom = PENDING_ROOM_NONE;
            return false;
        }
        g_RunnerConsole->Output("Success sync_on_frame: %ld, change room to %d.\n",
                                static_cast<long>(g_Rollback.currentFrame), PendingRoom);
    }
    g_Rollback.currentFrame += 1;
    Run_SetCurrentFrame(g_Rollback.currentFrame);
    Run_SetConfirmedFrame(session->GetConfirmedFrame());
    if (PendingRoom != PENDING_ROOM_NONE) {
        if (Run_HandlePendingRoom()) return false;
        // The room change may have ended the game and its session.
        if (g_Rollback.session != session) return false;
        // Player objects are made after the new room exists and before the start event, so its
        // handlers can find them. EndOfFrame comes last and thus sees the finished room.
        Rollback_WarnForeignReferences();
        Rollback_CreatePlayerObjects();
        Rollback_RaiseStartEvent(false, false);
    }
    session->EndOfFrame();
    return true;
}

void Rollback_RaiseStartEvent(bool firstStart, bool lateJoin) {
    RValue param;
    ZZObjectBase* payload = Struct_NewPlain(&param);
    payload->AddReal("num_players", g_Rollback.numPlayers);
    payload->AddReal("player_id", g_Rollback.localPlayer);
    payload->AddBool("first_start", firstStart);
    payload->AddBool("late_join", lateJoin);
    // The payload passes to g_Rollback by plain assignment, so the old one is freed first and
    // param is not freed here. Both fields must be set before the event, whose handlers run at
    // once.
    g_Rollback.eventId = 0;
    RValue_Free(&g_Rollback.eventParam);
    g_Rollback.eventParam = param;
    Perform_Event_All(EVENT_OTHER, 77);
}

void Rollback_ResetGameState() {
    g_RunnerConsole->Output("Resetting the game state\n");
    RollbackSession* session = g_Rollback.session;
    // The global pointer is cleared before the delete, so code reached from the destructor sees no
    // session instead of a half-destroyed one.
    g_Rollback.session = nullptr;
    delete session;
    // Only the settings and values copied below outlive the session; the rest, such as the player
    // list and the start flags, returns to its defaults. A new field that must survive has to be
    // added here.
    RollbackScriptState fresh;
    fresh.inputFrameDelay = g_Rollback.inputFrameDelay;
    fresh.extraLatency = g_Rollback.extraLatency;
    fresh.playerObject = g_Rollback.playerObject;
    fresh.playerLayerName = g_Rollback.playerLayerName;
    fresh.displayEvents = g_Rollback.displayEvents;
    fresh.randomInput = g_Rollback.randomInput;
    fresh.manualStart = g_Rollback.manualStart;
    fresh.lateJoinEnabled = g_Rollback.lateJoinEnabled;
    fresh.gameRandom = g_Rollback.gameRandom;
    fresh.timeSyncDeadline = g_Rollback.timeSyncDeadline;
    fresh.apiHost = g_Rollback.apiHost;
    fresh.frontendHost = g_Rollback.frontendHost;
    RValue_Free(&g_Rollback.eventParam);
    g_Rollback = fresh;
    Run_SetFrameHook(nullptr);
    Run_SetRollbackActive(false);
}

// Only sets flags, so it can be called from within an event or update; Rollback_FrameStep does the
// actual reset.
void Rollback_RequestLeave() {
    g_Rollback.leaveRequested = true;
    g_Rollback.hasStarted = false;
}

void Rollback_WarnForeignReferences() {
    std::vector<CInstance*> managed;
    Rollback_CollectManaged(managed);
    ReferenceWalker walker;
    // All ids are gathered in a first pass, because an instance may refer to one that comes later
    // in the list. Only persistent instances are walked, as they can carry references over from
    // another room.
    for (CInstance* instance : managed) walker.ids.insert(instance->i_id);
    for (CInstance* instance : managed) {
        if ((instance->m_Instflags & INSTFLAG_PERSISTENT) == 0) continue;
        walker.walking = instance;
        walker.WalkMembers(instance, nullptr);
    }
}

// Returns the text after the first equals sign: for the name "size", "size=3" gives "3" and
// "size=a=b" gives "a=b". A match without the sign is passed over and the search goes on. A
// missing parameter and an empty value both give an empty string.
std::string Rollback_GetCommandLineValue(const char* name) {
    size_t length = strlen(name);
    for (int i = 1; i < Parameter_Count(); ++i) {
        const char* parameter = Parameter_Get(i);
        if (parameter == nullptr || strncmp(parameter, name, length) != 0) continue;
        const char* equals = strchr(parameter, '=');
        if (equals == nullptr) continue;
        return equals + 1;
    }
    return "";
}
