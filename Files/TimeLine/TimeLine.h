#pragma once
// Timelines: game assets that list moments, each a step number and what to
// run when an instance's timeline position passes that step (an event's
// compiled code, or a script that a script added). The process-wide table
// holds them by index with their names; it is emptied at every game load,
// filled from the TMLN chunk, and scripts add, delete, clear and edit
// timelines through it. The loader's entry points (TimeLine_Init,
// TimeLine_Prepare, TimeLine_FreeAll) are declared in Files/Particle/Particle.h.
#include <cstdint>
#include <vector>

class CEvent;

// One moment: its step and its action, an event (owned by the timeline) or
// a script. A moment with neither runs nothing.
struct TimeLineMoment {
    int32_t step = 0;
    CEvent* event = nullptr;
    bool hasScript = false;
    // A script index, or a function id of 100000 and up.
    int32_t script = 0;
};

class CTimeLine {
public:
    CTimeLine() = default;
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    int32_t GetMomentCount() const { return static_cast<int32_t>(m_Moments.size()); }
    // The step of moment i; 0 for an index out of range.
    int32_t GetMomentTime(int32_t i) const;
    // Moment i, or null for an index out of range.
    const TimeLineMoment* GetMoment(int32_t i) const;
    // The first moment whose step equals `step`, else -1.
    int32_t FindMoment(int32_t step) const;
    // The first moment whose step is at least `position`: 0 without moments,
    // the moment count when every step is below it.
    int32_t FindFirstMomentAtOrAfter(double position) const;
    // The last moment whose step is at most `position`: -1 without moments
    // or when every step is above it.
    int32_t FindLastMomentAtOrBefore(double position) const;

    // Inserts a script moment in step order; nothing when the step exists.
    void AddMomentScript(int32_t step, int32_t script);
    // The last moment with that step runs the script from now on (its event,
    // if it had one, is released).
    void SetMomentScript(int32_t step, int32_t script);
    // Removes the moment with exactly that step; the later moments move
    // down and the count drops by one. Nothing when there is no such step.
    void RemoveMoment(int32_t step);
    // Removes every moment, releasing their events.
    void Clear();
    // Appends a moment read from the game file; the file's order is kept.
    void AppendEvent(int32_t step, CEvent* event);
    // Prepares every event moment's code; false when one fails.
    bool Compile();

private:
    std::vector<TimeLineMoment> m_Moments;
};

// ---- The table ----
// Slots in the table, used or not.
int32_t TimeLine_Count();
int32_t TimeLine_CountUsed();
bool TimeLine_Exists(int32_t index);
// Null for an index out of range or an empty slot.
CTimeLine* TimeLine_Get(int32_t index);
// The name of a used slot (null when the file gave none), else "<undefined>".
const char* TimeLine_GetName(int32_t index);
// The first used slot with exactly that name, else -1.
int32_t TimeLine_Find(const char* name);
// Appends the index of every used slot in ascending order.
void TimeLine_CollectIds(std::vector<int32_t>& ids);
// Appends an empty timeline named "__newtimeline<index>"; returns its index.
int32_t TimeLine_Add();
// Deletes the timeline and empties its slot; the other timelines keep their
// indices. False for an index that names no timeline.
bool TimeLine_Delete(int32_t index);
// The TMLN chunk reader.
bool TimeLine_LoadChunk(uint8_t* data, uint32_t size, uint8_t* image);
// The reader's step: the table takes `count` slots (releasing the timelines
// beyond them), then slot `index` holds the timeline and the name, which
// points into the game file.
void TimeLine_SetSlot(uint32_t count, uint32_t index, CTimeLine* timeline, const char* name);

// Registers the timeline built-ins (the resource group's timeline rows).
void TimeLine_RegisterBuiltins();

// ---- Releasing events ----
// An event that leaves a timeline is deleted at once, unless a moment runs:
// the moment's own code may be the one that removed it, so it is deleted
// once the outermost moment has returned.
void TimeLine_ReleaseEvent(CEvent* event);
// Brackets the run of one moment (nested runs count).
void TimeLine_BeginMoment();
void TimeLine_EndMoment();
