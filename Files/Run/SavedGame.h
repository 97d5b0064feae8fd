#pragma once
// The saved-game stream, version 852, in this order: the run state (the
// header), the global variables, the cameras, the room table with every
// live room and its instances, and the virtual keys. Each value is a typed
// buffer value at the buffer's alignment.
//
// A stream is read whole into a SavedGame before anything of the running
// game changes, so that a damaged or refused stream leaves the game as it
// was; only a stream that read completely is applied.
#include <cstdint>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Room/RoomSave.h"

class BufferStateStream;
class CCamera;
class IBuffer;

constexpr int32_t SAVED_GAME_VERSION = 852;

// Fields 1 to 18 of the stream.
struct SavedGameHeader {
    int32_t version = 0;
    int32_t gameId = 0;
    int32_t room = -1;
    int32_t pendingRoom = -1;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false;
    bool showScoreSet = false;
    char* scoreCaption = nullptr;  // memory-manager copies; "" when none
    int32_t lives = 0;
    bool showLives = false;
    char* livesCaption = nullptr;
    double health = 0;
    bool showHealth = false;
    char* healthCaption = nullptr;
    int32_t cursorSprite = -1;
    int32_t drawnFrames = 0;
    bool drawEnabled = true;
};

struct SavedGame {
    SavedGameHeader header;
    // The global block: the values of the first N global slot ids and the
    // defined flags.
    std::vector<RValue> globals;
    std::vector<uint8_t> definedFlags;
    std::vector<CCamera*> cameras;
    int32_t lastInstanceId = 0;
    int32_t secondIdCounter = 0;
    // One entry per room index; an entry without a room was not live.
    std::vector<SavedRoom> rooms;
    SavedVirtualKeys keys;

    SavedGame() = default;
    SavedGame(const SavedGame&) = delete;
    SavedGame& operator=(const SavedGame&) = delete;
    // Releases whatever was not applied.
    ~SavedGame();
};

// Why a stream was not read.
enum class SavedGameRead {
    Complete,
    OtherVersion,       // the first value is not 852
    GlobalsChanged,     // the global count is not the running game's
    Damaged,            // cut short, or a count or id beyond what can be
};

// Writes the stream of the running game at the buffer's position; true
// when a live room has a physics world, which the stream cannot hold.
bool SavedGame_Write(BufferStateStream& stream);
// The report of such a room, made once the whole stream is written (the
// report may end the running script).
void SavedGame_ReportPhysicsRoom();
// Reads a whole stream from the buffer's position into `saved`.
SavedGameRead SavedGame_Read(IBuffer* buffer, SavedGame* saved);
// Replaces the running game's state with a stream that read completely;
// false when its input block was of another version (everything else is
// applied all the same).
bool SavedGame_Apply(SavedGame& saved);
