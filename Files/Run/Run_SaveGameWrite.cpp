// Writing a saved game: the stream into a script buffer (game_save_buffer),
// or into a file of the save area (game_save).
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Debug/Debug.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Run/SavedGame.h"
#include "Files/Runner/GameFile.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// A grow buffer starts at this size for a file save.
constexpr int32_t kFileSaveBufferSize = 131072;

// The order and type of these values must match ReadHeader, which takes them one by one with no
// field names; only the version is taken earlier, by SavedGame_Read, so that another version is
// refused before the rest is read. A field added or moved here needs the same change there and a
// new SAVED_GAME_VERSION.
void WriteHeader(BufferStateStream& s) {
    const GameScoreState& game = g_GameScore;
    s.S32(SAVED_GAME_VERSION);
    s.S32(static_cast<int32_t>(GameId));
    s.S32(Run_RoomIndex);
    s.S32(PendingRoom);
    s.S32(Room_TransitionKind);
    s.S32(game.score);
    s.Flag(game.showScore);
    s.Flag(game.showScoreSet);
    s.Text(SharedString_Text(game.captionScore));
    s.S32(game.lives);
    s.Flag(game.showLives);
    s.Text(SharedString_Text(game.captionLives));
    s.F64(game.health);
    s.Flag(game.showHealth);
    s.Text(SharedString_Text(game.captionHealth));
    s.S32(IO_CursorSprite);
    s.S32(Run_DrawnFrameCount);
    s.Flag(Run_DrawEnabled);
}

// The global block: the count of the variable chunk, that many values (the
// global slots from the first script variable id on), then the defined
// flags.
void WriteGlobals(BufferStateStream& s) {
    // The reader compares this count with its own Variable_GlobalCount and answers GlobalsChanged
    // when they differ, before it takes a value.
    const int32_t count = static_cast<int32_t>(Variable_GlobalCount());
    s.S32(count);
    // Written in place of a global that has no slot, so that the k-th value still belongs to id
    // VARIABLE_ID_BASE + k. With three globals and the middle one missing, the stream holds value,
    // unset, value.
    RValue unset;
    unset.v64 = 0;
    unset.flags = 0;
    unset.kind = KIND_UNSET;
    for (int32_t k = 0; k < count; ++k) {
        const RValue* cell =
            GlobalObject != nullptr ? ZZObjectBase::FindOwnSlot(GlobalObject, vm::VARIABLE_ID_BASE + k) : nullptr;
        RValue_WriteToBuffer(cell != nullptr ? cell : &unset, &s);
    }
    // The flags carry a count of their own, since the table of defined flags is sized apart from
    // the variable chunk.
    const int32_t flags = Variable_Global_DefinedSize();
    s.S32(flags);
    for (int32_t k = 0; k < flags; ++k) s.Flag(Variable_Global_IsDefined(vm::VARIABLE_ID_BASE + k));
}

}  // namespace

// The result tells of physics, not of success: whether the stream held everything is asked of
// s.Ok() afterwards. The blocks follow the order in which SavedGame_Read takes them.
bool SavedGame_Write(BufferStateStream& s) {
    WriteHeader(s);
    WriteGlobals(s);
    g_CameraManager.SaveState(s);
    const int32_t rooms = Room_LiveCount();
    s.S32(rooms);
    s.S32(Room_GetLastInstanceId());
    s.S32(static_cast<int32_t>(GameLastTileId));
    bool physics = false;
    for (int32_t i = 0; i < rooms; ++i) {
        CRoom* room = Room_GetLive(i);
        // An absent room still takes a flag, which keeps the entry number equal to the room index:
        // with only room 1 of three live, the stream holds 0, 1 and its state, 0.
        s.Flag(room != nullptr);
        if (room == nullptr) continue;
        room->SaveState(s);
        // One physics room is enough to set this, and the loop goes on so that the stream is still
        // written to its end.
        physics = physics || room->m_physicsWorld || room->m_pPhysicsWorld != nullptr;
    }
    IO_SaveState(s);
    return physics;
}

void SavedGame_ReportPhysicsRoom() { ErrorHook_Report("ERROR: game_save unavailable for rooms using physics"); }

// False means that the index has no buffer; a physics room is reported but still gives true.
bool Run_SaveGame(int32_t bufferIndex) {
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) return false;
    BufferStateStream stream(buffer);
    const bool physics = SavedGame_Write(stream);
    if (!DebuggingDisabled) Debug_QueueMessage("Save game", 2);
    if (physics) SavedGame_ReportPhysicsRoom();
    return true;
}

// The file is written before a physics room is reported, so such a room does not keep the file
// from being made or change the result.
bool Run_SaveGameFile(const char* fileName) {
    IBuffer buffer(kFileSaveBufferSize, BUFFER_GROW, 1);
    BufferStateStream stream(&buffer);
    const bool physics = SavedGame_Write(stream);
    // A stream the buffer could not hold whole is not worth a file.
    const bool written =
        stream.Ok() && LoadSave_WriteFile(fileName, buffer.m_pData, static_cast<size_t>(buffer.m_Position));
    if (!written)
        g_RunnerConsole->Output("WARNING: Game save failed, %s could not be written\n", fileName != nullptr ? fileName : "");
    if (!DebuggingDisabled) Debug_QueueMessage("Save game", 2);
    if (physics) SavedGame_ReportPhysicsRoom();
    return written;
}
