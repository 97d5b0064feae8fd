#pragma once
// The tree of time sources: clocks that run a script callback after a period
// counted in microseconds or in update passes, once, a number of times or
// without end. Three roots live for the whole process: the global root (0)
// and the call-later root (2) are fed real time by the main loop, the game
// root (1) each update's delta time. A parent hands the time it receives to
// its children whatever its own state, so that state changes act on whole
// subtrees.
//
// Sources are records in a pool that is only ever grown; a record freed by a
// destroy goes back to the pool with its generation raised, so that an
// identity (slot, generation) taken before never names the source made in
// its place. The update walk keeps its copies of child lists in one scratch
// list reused from update to update.
#include <cstdint>

#include "Files/Code/RValue.h"

enum TimeSourceUnit : int32_t { TIMESOURCE_SECONDS = 0, TIMESOURCE_FRAMES = 1 };
enum TimeSourceState : int32_t {
    TIMESOURCE_INITIAL = 0,
    TIMESOURCE_ACTIVE = 1,
    TIMESOURCE_PAUSED = 2,
    TIMESOURCE_STOPPED = 3,
};
// Type codes: plain root, the game root (has a state), a script's source, a
// call_later source (destroys itself when used up).
enum TimeSourceType : int32_t {
    TIMESOURCE_TYPE_ROOT = 0,
    TIMESOURCE_TYPE_STATEFUL = 1,
    TIMESOURCE_TYPE_CONFIGURABLE = 2,
    TIMESOURCE_TYPE_SELF_DESTRUCTING = 3,
};
inline constexpr int32_t TIMESOURCE_GLOBAL = 0;
inline constexpr int32_t TIMESOURCE_GAME = 1;
inline constexpr int32_t TIMESOURCE_CALL_LATER = 2;

// ---- The main loop's side ----
// Real time since the previous main-loop iteration, in microseconds, added
// to the global and call-later roots.
void TimeSource_AddRealTime(int64_t micros);
// One update pass: the global and call-later roots hand on what they hold,
// the game root receives the delta time and hands it on, then each root's
// tree is walked (expiries, deletion of sources marked for it).
void TimeSource_Update(int64_t deltaMicros);

// Deletes every source and gives the roots back their start (the game root
// active, nothing held); indices go on from where they were. For the end of
// a game's data: callbacks name its functions, and their values are the
// collector's, which goes after.
void TimeSource_FreeAll();

// ---- The script operations (an index not in the table prints its message
// and does nothing; getters then give -1) ----
// The source's index, or -1 (a missing parent, or a failed configuration,
// which raised its runtime error).
int32_t TimeSource_Create(int32_t parent, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiryType, double period);
void TimeSource_Destroy(int32_t index);
void TimeSource_DestroyTree(int32_t index);
void TimeSource_Start(int32_t index);
void TimeSource_Stop(int32_t index);
void TimeSource_Pause(int32_t index);
void TimeSource_Resume(int32_t index);
void TimeSource_Reset(int32_t index);
void TimeSource_Reconfigure(int32_t index, int32_t units, const RValue* callback, const RValue* args,
                            int64_t repetitions, int32_t expiryType, double period);
double TimeSource_GetPeriod(int32_t index);
int64_t TimeSource_GetRepsCompleted(int32_t index);
int64_t TimeSource_GetRepsRemaining(int32_t index);
int32_t TimeSource_GetUnits(int32_t index);
double TimeSource_GetTimeRemaining(int32_t index);
int32_t TimeSource_GetState(int32_t index);
int32_t TimeSource_GetParent(int32_t index);
// The children's indices in creation order into `out` (up to `capacity`);
// the child count, or -1 (with the message) when the index names nothing.
int32_t TimeSource_GetChildren(int32_t index, int32_t* out, int32_t capacity);
// Whether the table holds the index (no message).
bool TimeSource_InTable(int32_t index);
int32_t TimeSource_CallLater(int32_t units, const RValue* callback, bool loop, double period);
void TimeSource_CallCancel(int32_t index);
int32_t TimeSource_Count();
