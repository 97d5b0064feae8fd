// Reading a saved-game stream whole, apart from the running game: every
// count is bounded by the bytes left and by the table it fills, and the
// first value missing or out of range refuses the stream.
#include "Files/Buffer/Buffer_StateStream.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Run/SavedGame.h"
#include "Platform/MemoryManager.h"

namespace {

// A value takes at least its kind word; a flag and a room's presence one word.
constexpr int32_t kValueBytes = 4;
constexpr int32_t kWordBytes = 4;

// A request the end of the frame can act on: nothing, a room that exists,
// or one of the game codes.
bool IsPendingRoomRequest(int32_t pending) {
    switch (pending) {
    case PENDING_ROOM_NONE:
    case PENDING_ROOM_END_GAME:
    case PENDING_ROOM_RESTART:
    case PENDING_ROOM_LOAD:
    case PENDING_ROOM_ABORT: return true;
    default: return Room_Exists(pending);
    }
}

void ReadHeader(BufferStateStream& s, SavedGameHeader* h) {
    h->gameId = s.ReadS32();
    h->room = s.ReadS32();
    h->pendingRoom = s.ReadS32();
    h->transitionKind = s.ReadS32();
    h->score = s.ReadS32();
    h->showScore = s.ReadFlag();
    h->showScoreSet = s.ReadFlag();
    h->scoreCaption = s.ReadText();
    h->lives = s.ReadS32();
    h->showLives = s.ReadFlag();
    h->livesCaption = s.ReadText();
    h->health = s.ReadF64Value();
    h->showHealth = s.ReadFlag();
    h->healthCaption = s.ReadText();
    h->cursorSprite = s.ReadS32();
    h->drawnFrames = s.ReadS32();
    h->drawEnabled = s.ReadFlag();
    if (s.Ok() && !IsPendingRoomRequest(h->pendingRoom)) s.Fail();
}

// False, with the stream left as it is, for a count of another game.
bool ReadGlobals(BufferStateStream& s, SavedGame* saved) {
    const int32_t count = s.ReadS32();
    if (s.Ok() && count != static_cast<int32_t>(Variable_GlobalCount())) return false;
    if (static_cast<uint64_t>(count) > s.BytesLeft() / kValueBytes) {
        s.Fail();
        return true;
    }
    saved->globals.resize(static_cast<size_t>(count));
    for (RValue& value : saved->globals) RValue_InitUndefined(&value);
    for (RValue& value : saved->globals) {
        s.ReadValue(&value);
        if (!s.Ok()) break;
    }
    const int32_t flags = s.ReadCount(kWordBytes);
    saved->definedFlags.resize(static_cast<size_t>(flags));
    for (uint8_t& flag : saved->definedFlags) flag = s.ReadFlag() ? 1 : 0;
    return true;
}

void ReadRooms(BufferStateStream& s, SavedGame* saved) {
    const int32_t rooms = s.ReadCount(kWordBytes);
    saved->lastInstanceId = s.ReadS32();
    saved->secondIdCounter = s.ReadS32();
    // The room table holds one entry per room of the game.
    if (rooms > Room_Count() && rooms > Room_LiveCount()) s.Fail();
    if (!s.Ok()) return;
    saved->rooms.resize(static_cast<size_t>(rooms));
    for (int32_t i = 0; i < rooms && s.Ok(); ++i)
        if (s.ReadFlag()) Room_ReadSaved(s, i, &saved->rooms[static_cast<size_t>(i)]);
}

}  // namespace

SavedGame::~SavedGame() {
    MemoryManager::Free(header.scoreCaption);
    MemoryManager::Free(header.livesCaption);
    MemoryManager::Free(header.healthCaption);
    for (RValue& value : globals) RValue_Free(&value);
    for (CCamera* camera : cameras) delete camera;
}

SavedGameRead SavedGame_Read(IBuffer* buffer, SavedGame* saved) {
    BufferStateStream s(buffer);
    saved->header.version = s.ReadS32();
    if (!s.Ok()) return SavedGameRead::Damaged;
    if (saved->header.version != SAVED_GAME_VERSION) return SavedGameRead::OtherVersion;
    ReadHeader(s, &saved->header);
    if (s.Ok() && !ReadGlobals(s, saved)) return SavedGameRead::GlobalsChanged;
    if (s.Ok()) CCameraManager::ReadState(s, &saved->cameras);
    if (s.Ok()) ReadRooms(s, saved);
    if (s.Ok()) IO_ReadState(s, &saved->keys);
    return s.Ok() ? SavedGameRead::Complete : SavedGameRead::Damaged;
}
