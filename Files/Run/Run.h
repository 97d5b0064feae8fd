#pragma once
// The frame loop: pacing and frame timing, the update and draw passes with
// the deferred changes applied after each pass, the event passes, and the
// start and end of the game and of rooms that the end of a frame carries out.
// Everything here runs on the main thread.
#include <cstdint>

class CInstance;
class CRoom;

// ---- The pending-room value ----
// Scripts never change the room or end the game directly: they store a
// request here and the end of the frame acts on it.
constexpr int PENDING_ROOM_NONE = -1;
constexpr int PENDING_ROOM_END_GAME = -100;
constexpr int PENDING_ROOM_RESTART = -200;
constexpr int PENDING_ROOM_LOAD = -300;
constexpr int PENDING_ROOM_ABORT = -400;
// -1 nothing pending; a room index; or one of the codes above.
extern int PendingRoom;
// The main loop runs while this is set; clearing it ends the game.
extern bool GameRunning;
// Ends the main loop from outside the frame (the game window was closed):
// GameRunning is cleared at once, and the loop leaves after the frame under way.
void Run_StopLoop();
// The driver's answer to whether another game file is to run next; when it
// says yes, the frame ends this game as an abort does. Null: never.
void Run_SetNextGameQuery(bool (*requested)());

// The room requests (Run_RoomRequests.cpp) store the room in PendingRoom. A
// room that does not exist, or none before the first or after the last,
// aborts the game with a runtime error; while the game ends or aborts, a
// request is refused with a console line.
void Command_RoomGoto(int32_t room);
void Command_RoomGotoPrevious();
void Command_RoomGotoNext();
void Command_RoomRestart();

// The current room (null between rooms) and its index (the variable `room`).
extern CRoom* Run_Room;
extern int32_t Run_RoomIndex;
// Makes room the one every pass works on.
void Run_SetCurrentRoom(CRoom* room);

// ---- The pass counter ----
// A pass takes the current value and advances it; instances stamped with a
// larger value were created after the pass began and are skipped by it.
extern int64_t g_PassCounter;
inline int64_t Run_TakePassValue() { return g_PassCounter++; }

// ---- Frame timing ----
// The target frame rate everything reads; 0 or less means none.
struct FrameTimer {
    static void SetFPS(double fps);
    static void Reset();
    static void Step();
    // The target when set; else the rate of the last frame; else 30.
    static double GetFPS();
    // The target alone: 0 or less when none is set.
    static double TargetFPS();
    static int64_t LastFrameDuration();
};
// `fps`, `delta_time` (microseconds) and whether drawing is enabled.
extern int32_t Run_FramesPerSecond;
extern int64_t Run_DeltaTimeMicros;
extern bool Run_DrawEnabled;
// 0, 1 or 2 (`display_set_timing_method`); with 2 the loop never waits.
extern int32_t Run_TimingMethod;
// Set to 1 by `display_reset` and a window resize: the next frame resets the
// graphics device before it begins (a larger count waits that many frames
// less one).
extern int32_t Run_DisplayResetCountdown;

// ---- Event state ----
// `event_action`: the action of the running event.
extern int32_t Run_EventAction;
// Map ids of the async event's data, the event data and the in-app purchase
// data (-1 when there is none).
int32_t Run_AsyncLoadMap();
int32_t Run_EventDataMap();
// Set around the delivery of an event that carries a data map; -1 after it.
void Run_SetEventDataMap(int32_t map);
int32_t Run_IAPDataMap();

// ---- Frame hooks for rollback ----
// A rollback driver runs one game frame several times (predicted, then
// corrected input), so it may take the frame body over: with a hook
// installed the body only calls it, and the hook runs the steps below, each
// one piece of the normal body, as often as it needs.
using FrameHook = void (*)(void* argument);
void Run_SetFrameHook(FrameHook hook);  // null gives the normal body back
// What the hook is handed on every frame (nothing reads it).
void* Run_GetFrameHookArgument();
// The frame being simulated and the newest frame every player's input is
// known for; -1 until a rollback driver sets them.
void Run_SetCurrentFrame(int64_t frame);
int64_t Run_GetCurrentFrame();
void Run_SetConfirmedFrame(int64_t frame);
int64_t Run_GetConfirmedFrame();
// While set, destroying a managed instance waits until its frame is confirmed.
void Run_SetRollbackActive(bool active);
bool Run_IsRollbackActive();
void Run_StepFrameStart(void* argument);
void Run_StepInput(void* argument);
void Run_StepUpdate(void* argument);
void Run_StepDraw(void* argument);
// One collection step, unless a room change is pending.
void Run_StepGarbageCollect(void* argument);
// Run_HandlePendingRoom's answer: true when the game ended.
bool Run_StepPendingRoom(void* argument);
// Calls the installed hook; false (nothing run) when there is none.
bool Run_RunFrameHook();

// ---- The main loop's entry points ----
void Run_InitFrameGlobals();
void Run_FreeFrameGlobals();
void Run_Start();
// One main-loop iteration; the frame rate, or 60 when the game ended in it.
int Run_Frame();
void Run_FrameBody();

// ---- Passes ----
void Run_Update();
void Run_Draw();
void Run_PerformStep(int row);
void Run_PerformAlarms();
void Run_PerformBoundaryEvents();
void Run_PerformAsync(int kind);
void Run_ProcessAsync();
void Run_StepTimelines();
void Run_StepTimeSources();
// The motion pass; true when the room has a physics world.
bool Run_UpdateMotion(bool anyPath);

// ---- Deferred changes ----
// Work that must not happen while instance lists are walked; each list
// holds an instance at most once and is applied after every pass.
struct PendingInstanceArray {
    CInstance** items;
    int32_t count;
};
const PendingInstanceArray& Run_PendingObjectChangeList();
const PendingInstanceArray& Run_PendingActivationList();
void Run_AddPendingActivation(CInstance* instance);
void Run_AddPendingObjectChange(CInstance* instance);
void Run_AddPendingDepthChange(CInstance* instance);
// Called when an instance is deleted: out of every pending list.
void Run_RemoveFromPendingLists(CInstance* instance);
void Run_ProcessDeferredChanges();
void Run_ResetPendingLists();
void Run_FreePendingLists();

// ---- Game and room start and end ----
// Acts on PendingRoom at the end of a frame; true when the game ended.
bool Run_HandlePendingRoom();
void Run_StartGame();
void Run_EndGame();
void Run_StartRoom(int32_t roomIndex, bool firstRoom);
void Run_EndRoom(bool gameEnding);
void Run_SwitchRoom(int32_t roomIndex);
// The persistent instances carried from the room that ended into the next.
int32_t Run_CarriedCount();
CInstance* Run_CarriedInstance(int32_t i);
bool Run_IsCarriedInstanceId(int32_t id);
// Deletes the persistent instances still carried between rooms (shutdown).
void Run_FreePersistentLists();
// The game's speed from the header, the score values and the cursor.
void Game_Prepare();
// Frames whose draw pass ran since the game was prepared.
extern int32_t Run_DrawnFrameCount;

// ---- Saved games ----
// Saving writes at once: into a script buffer at its position (false when
// no buffer has the index), or into a file mapped into the save area,
// replacing an old one only once the new one is whole (false, with a
// console warning, when it could not be written).
bool Run_SaveGame(int32_t bufferIndex);
bool Run_SaveGameFile(const char* fileName);
// Loading only queues: a script buffer (false, with a console warning,
// when none has the index or a file load waits), or a copy of a file from
// the save area or the bundle. A later buffer queued in the same frame
// replaces an earlier one; a waiting file load wins over both.
bool Run_QueueLoadGameBuffer(int32_t bufferIndex);
void Run_LoadGameFile(const char* fileName);
// The first step of every frame body: loads the queued stream, if any. A
// stream that does not read completely changes nothing. True when every
// part of the stream was read and applied.
bool Run_ProcessQueuedLoad();
