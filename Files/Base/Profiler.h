#pragma once
// The profiler: a call tree of timed sections (built-in calls, runs of code
// units and named passes of the frame loop) with calls and microseconds per
// node, and frame, step and wall time totals over the captured frames. The
// debugger switches it on through its status requests and takes the tree
// with each reply; `-profiledump` switches it on without a debugger and has
// a text report written every few seconds and at exit (ProfilerReport.h
// writes both). Main thread only.
//
// Instrumented code reads g_ProfilerCapturing and calls Begin and End in
// pairs while it is set. A section still open when capturing stops is
// dropped at the next frame start, which empties the section stack.
// Section times leave out the time spent in Begin itself (the overhead-free
// clock), and the frame loop is told that overhead so that profiling does
// not shorten its wait. The times are kept in the profiler clock's ticks
// (ProfilerClock.h), cheap to read on every section; the totals read out
// below are microseconds, and the reports turn the nodes' times into
// microseconds with ProfilerClock_Microseconds.
//
// A script call made by the VM opens its section with BeginOwned, naming
// its call marker, and its return, however it ends (a return, the end of
// the code, an exception leaving the call), closes it with EndOwned.
#include <cstdint>

struct ProfileNode {
    uint32_t code = 0;  // kind in the top 4 bits, id in the low 28
    uint64_t calls = 0;
    uint64_t time = 0;  // profiler clock ticks
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    uint64_t frameTime = 0;  // ticks, for per-frame records (never sent)
};

// Whether the current frame is being captured; decided at each frame start.
extern bool g_ProfilerCapturing;

namespace Profiler {

inline constexpr uint32_t KIND_BUILTIN = 0;  // id: the built-in's registry index
inline constexpr uint32_t KIND_CODE = 1;     // id: the code unit's index
inline constexpr uint32_t KIND_RUNNER = 6;   // id: an index into RunnerSectionName
// The runner sections placed in the frame's passes (indices into
// RunnerSectionName).
inline constexpr uint32_t RUNNER_COLLISION_EVENTS = 0;
inline constexpr uint32_t RUNNER_COLLISION_INSTANCE = 1;  // one instance against another
inline constexpr uint32_t RUNNER_BOUNDING_BOX = 2;
inline constexpr uint32_t RUNNER_PRECISE_COLLISION = 3;   // per-pixel tests
inline constexpr uint32_t RUNNER_STEP_EVENTS = 4;
inline constexpr uint32_t RUNNER_MOTION = 5;
inline constexpr uint32_t RUNNER_PHYSICS = 6;
inline constexpr uint32_t RUNNER_DEFERRED_CHANGES = 7;
inline constexpr uint32_t RUNNER_ALARMS = 8;
inline constexpr uint32_t RUNNER_MOUSE = 9;
inline constexpr uint32_t RUNNER_BOUNDARY = 10;
inline constexpr uint32_t RUNNER_PARTICLES = 11;
inline constexpr uint32_t RUNNER_DRAW_ROOM = 12;
inline constexpr uint32_t RUNNER_DRAW_THE_ROOM = 13;      // the room's drawing inside the room draw
inline constexpr uint32_t RUNNER_SPRITE_DRAW = 15;
inline constexpr uint32_t RUNNER_SPRITE_DRAW_SIMPLE = 16;
inline constexpr uint32_t RUNNER_FRAME_WAIT = 20;
inline constexpr uint32_t RUNNER_STEP = 21;  // the frame body
inline constexpr uint32_t RUNNER_SCENE_BEGIN = 25;
inline constexpr uint32_t RUNNER_SCENE_END = 26;
inline constexpr uint32_t RUNNER_SECTION_COUNT = 27;
// The runner section's name, null beyond the table.
const char* RunnerSectionName(uint32_t id);

// At the start of the main loop: clears everything and makes the root. A
// dump path enables the profiler and asks for dumps every interval seconds;
// a bare file name is placed in the save area.
void Init(const char* dumpPath, int32_t intervalSeconds);
bool IsInitialised();
void BeginFrame();
void Begin(uint32_t kind, uint32_t id);
void End();
// A section that `owner` opens and closes: EndOwned closes the innermost
// section that owner opened (and any left open inside it); nothing when
// there is none, as after a frame start dropped it.
void BeginOwned(uint32_t kind, uint32_t id, const void* owner);
void EndOwned(const void* owner);
void BeginStep();
void EndStep();
// Ends the frame; true when a periodic dump is due now.
bool EndFrame();
void SetPaused(bool paused);
void SetEnabled(bool enabled);
bool IsEnabled();
// The time spent in Begin during the last captured frame, in microseconds.
int64_t LastFrameOverhead();

// What the reports read.
bool InFrame();
int32_t FrameCount();
uint64_t TotalFrameTime();
uint64_t TotalStepTime();
uint64_t TotalWallTime();
int32_t NodeCount();
const ProfileNode* Nodes();
bool DumpRequested();
const char* DumpPath();  // null when none
// Clears the totals and the tree after a report to the debugger.
void ResetTotals();
// Frees the tables and the path; the profiler is uninitialised afterwards.
void Free();

}  // namespace Profiler

// A section around a scope, opened only while capturing and closed only if
// capturing is still on (else the next frame start drops it).
class ProfilerSection {
public:
    ProfilerSection(uint32_t kind, uint32_t id) : m_open(g_ProfilerCapturing) {
        if (__builtin_expect(m_open, 0)) Profiler::Begin(kind, id);
    }
    ~ProfilerSection() {
        if (__builtin_expect(m_open, 0) && g_ProfilerCapturing) Profiler::End();
    }
    ProfilerSection(const ProfilerSection&) = delete;
    ProfilerSection& operator=(const ProfilerSection&) = delete;

private:
    bool m_open;
};
