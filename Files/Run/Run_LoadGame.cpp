// Loading a saved game. game_load and game_load_buffer only queue a buffer;
// the next frame body loads it before input and before any event, and the
// game carries on from the saved state without room events.
#include <climits>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Debug/Debug.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Run/SavedGame.h"
#include "Files/Runner/GameFile.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

namespace {

// The script buffer a load waits on (-1 none; kept by index, as a script may
// delete its buffer before the next frame), and the copy of a file a load
// waits on, owned here and out of the scripts' reach (a plain pointer: a
// load still queued when the process exits is left to the system).
int32_t s_queuedBuffer = -1;
IBuffer* s_queuedFile = nullptr;

SharedString* CaptionOf(const char* text) {
    return text != nullptr && text[0] != '\0' ? SharedString_Create(text) : nullptr;
}

void ReplaceCaption(SharedString*& caption, const char* text) {
    SharedString* replacement = CaptionOf(text);
    if (caption != nullptr) SharedString_Release(caption);
    caption = replacement;
}

void ApplyHeader(const SavedGameHeader& h) {
    GameId = static_cast<uint32_t>(h.gameId);
    Run_RoomIndex = h.room;
    PendingRoom = h.pendingRoom;
    Room_TransitionKind = h.transitionKind;
    GameScoreState& game = g_GameScore;
    game.score = h.score;
    game.showScore = h.showScore;
    game.showScoreSet = h.showScoreSet;
    ReplaceCaption(game.captionScore, h.scoreCaption);
    game.lives = h.lives;
    game.showLives = h.showLives;
    ReplaceCaption(game.captionLives, h.livesCaption);
    game.health = h.health;
    game.showHealth = h.showHealth;
    ReplaceCaption(game.captionHealth, h.healthCaption);
    IO_CursorSprite = h.cursorSprite;
    Run_DrawnFrameCount = h.drawnFrames;
    Run_DrawEnabled = h.drawEnabled;
}

// The values go into the global slots they were saved from.
void ApplyGlobals(SavedGame& saved) {
    if (GlobalObject != nullptr && GlobalObject->slotCount != 0) {
        for (size_t k = 0; k < saved.globals.size(); ++k) {
            RValue& value = saved.globals[k];
            const int32_t id = vm::VARIABLE_ID_BASE + static_cast<int32_t>(k);
            RValue* cell = ZZObjectBase::FindOwnSlot(GlobalObject, id);
            if (cell == nullptr && RValue_IsUnset(&value)) continue;
            if (cell == nullptr) cell = GlobalObject->FindOrAddOwnSlot(id);
            if (cell == nullptr) continue;
            const uint32_t flags = RValue_IsUnset(cell) ? 7u : cell->flags;
            RValue_Free(cell);
            *cell = value;
            cell->flags = flags;
            RValue_InitUndefined(&value);
            if (RValue_IsArray(cell) && cell->arr != nullptr) GC_WriteBarrier(GlobalObject, cell->arr->thing);
        }
    }
    Variable_Global_SetDefinedFlags(saved.definedFlags.data(), static_cast<int32_t>(saved.definedFlags.size()));
}

// Every instance of the running game goes, without events (no script runs
// while the game is half replaced): the current room's and those that
// persistent rooms keep.
void DropRunningInstances() {
    for (int32_t i = 0; i < Room_LiveCount(); ++i)
        if (CRoom* room = Room_GetLive(i)) room->DeleteInstances();
    if (Run_Room != nullptr) Run_Room->DeleteInstances();
    Object_ClearInstanceLists();
    InstanceIdMap_Clear();
    g_InstanceActiveSnapshotStale = true;
    g_InstanceDeactiveSnapshotStale = true;
}

void ReplaceRooms(SavedGame& saved) {
    Run_SetCurrentRoom(nullptr);
    const int32_t count = static_cast<int32_t>(saved.rooms.size());
    Room_ResizeLive(count);
    for (int32_t i = 0; i < count; ++i) {
        if (CRoom* old = Room_GetLive(i)) {
            // The cameras are the loaded ones now: freeing must leave them be.
            for (RoomView& view : old->m_views) view.cameraId = -1;
            Room_SetLive(i, nullptr);
            old->Free();
            delete old;
        }
        SavedRoom& entry = saved.rooms[static_cast<size_t>(i)];
        if (entry.room != nullptr) Room_SetLive(i, Room_RestoreSaved(entry, i == Run_RoomIndex));
    }
    Room_SetLastInstanceId(saved.lastInstanceId);
    GameLastTileId = static_cast<uint32_t>(saved.secondIdCounter);
    Run_SetCurrentRoom(Room_GetLive(Run_RoomIndex));
    Room_SetupWindowSize();
}

}  // namespace

bool SavedGame_Apply(SavedGame& saved) {
    ApplyHeader(saved.header);
    ApplyGlobals(saved);
    g_CameraManager.ApplyState(saved.cameras);
    DropRunningInstances();
    ReplaceRooms(saved);
    Collision_RebuildIndex(true);
    return IO_ApplyState(saved.keys);
}

bool Run_QueueLoadGameBuffer(int32_t bufferIndex) {
    if (s_queuedFile != nullptr) {
        g_RunnerConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (Buffer_Get(bufferIndex) == nullptr) {
        g_RunnerConsole->Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    s_queuedBuffer = bufferIndex;
    if (!DebuggingDisabled) Debug_QueueMessage("Load game", 2);
    return true;
}

void Run_LoadGameFile(const char* fileName) {
    if (fileName == nullptr) {
        g_RunnerConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    char path[LOADSAVE_PATH_SIZE] = "";
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (LoadSave_SaveFileExists(fileName)) {
        LoadSave_GetSavePath(path, fileName);
        data = LoadSave_ReadSaveFile(fileName, &size);
    } else if (LoadSave_BundleFileExists(fileName)) {
        LoadSave_GetBundlePath(path, fileName);
        data = LoadSave_ReadBundleFile(fileName, &size);
    }
    // A buffer holds at most 2 GiB.
    if (data != nullptr && size > static_cast<uint32_t>(INT32_MAX)) {
        MemoryManager::Free(data);
        data = nullptr;
    }
    if (data == nullptr) {
        g_RunnerConsole->Output("WARNING: Game load failed, %s not found\n", path);
        return;
    }
    if (s_queuedFile != nullptr) {
        g_RunnerConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        MemoryManager::Free(data);
        return;
    }
    s_queuedFile = new Buffer_Standard(data, static_cast<int32_t>(size), BUFFER_GROW, 1, true);
    s_queuedFile->m_UsedSize = static_cast<int32_t>(size);
    s_queuedBuffer = -1;
    if (!DebuggingDisabled) Debug_QueueMessage("Load game", 2);
}

bool Run_ProcessQueuedLoad() {
    const std::unique_ptr<IBuffer> file(s_queuedFile);
    s_queuedFile = nullptr;
    IBuffer* buffer = file != nullptr ? file.get() : (s_queuedBuffer != -1 ? Buffer_Get(s_queuedBuffer) : nullptr);
    s_queuedBuffer = -1;
    if (buffer == nullptr) return false;
    if (buffer->m_Position != 0) buffer->Seek(0, 0);
    SavedGameRead read = SavedGameRead::Damaged;
    bool loaded = false;
    {
        SavedGame saved;
        read = SavedGame_Read(buffer, &saved);
        if (read == SavedGameRead::Complete) loaded = SavedGame_Apply(saved);
    }
    // Reported last: the report may end the frame with a script exception.
    if (read == SavedGameRead::GlobalsChanged) ErrorHook_Report("Save game format has changed");
    return loaded;
}
