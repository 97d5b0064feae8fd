// One main-loop iteration: pacing to the target frame rate with the idle
// time spent on main-thread jobs and deferred deletion, frame counting, and
// under the frame mutex one frame body followed by the pending-room action.
// Also the frame timer that everything reads the frame rate from.
#include <atomic>

#include "Files/Base/Console.h"
#include "Files/Base/Profiler.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Debug/ProfilerReport.h"
#include "Files/Extension/Extension.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Surface.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Instance/ObjectPools.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Room/Room.h"
#include "Files/Sound/Sound.h"
#include "Files/Run/Run.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Support/Support_Sleep.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Linux/LinuxWindow.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "QuoxelCommandLine.h"

bool GameRunning = false;
int PendingRoom = PENDING_ROOM_NONE;
int64_t g_PassCounter = 0;
int32_t Run_FramesPerSecond = 0;
int64_t Run_DeltaTimeMicros = 0;
bool Run_DrawEnabled = true;
int32_t Run_TimingMethod = 1;
int32_t Run_DisplayResetCountdown = 0;

namespace {

// FrameTimer: every field is exchanged atomically, as other threads read
// the frame rate.
std::atomic<int64_t> s_accumulated{0};
std::atomic<int64_t> s_lastFrameTime{0};
std::atomic<bool> s_timerPaused{false};
std::atomic<double> s_targetFps{0};
std::atomic<int64_t> s_lastDuration{0};

int64_t s_frameStart = 0;
int64_t s_secondStart = 0;
int32_t s_framesThisSecond = 0;
int64_t s_lastBodyTime = 0;
// When the last main-loop iteration began: the real-time roots of the time
// sources get what passed since, whether or not an update follows.
int64_t s_lastIterationTime = 0;
// Frames whose body ran to the end; the job system reaps its workers in
// turn by it.
int64_t s_completedFrames = 0;
bool (*s_nextGameRequested)() = nullptr;

// Deletes released objects from the per-kind pools until the budget is
// spent; the clock is read after every 8th deletion. Returns the time left.
int64_t DeleteWithinBudget(int64_t budget) {
    const int64_t start = Timing_Time();
    int32_t deleted = 0;
    for (int32_t kind = 0; kind < OBJKIND_COUNT; ++kind) {
        while (ZZObjectBase* object = ObjectPools_PopHead(kind)) {
            delete object;
            if (++deleted % 8 == 0 && Timing_Time() - start > budget) return 0;
        }
    }
    int64_t left = budget - (Timing_Time() - start);
    return left > 0 ? left : 0;
}

// A fatal error ends the game at the end of the frame; from the report on,
// the rest of the frame sees the abort pending like any room change.
void AbortAtFrameEnd() { PendingRoom = PENDING_ROOM_ABORT; }

// Installed when the process starts: tests and tools that never run the
// start-up get it too.
[[maybe_unused]] const bool g_fatalErrorsAbort = (Error_InstallFatalRoutine(AbortAtFrameEnd), true);

// What is left of this frame's time; 0 without a target rate.
int64_t FrameBudget(int64_t now) {
    if (s_targetFps.load() <= 0) return 0;
    int rate = static_cast<int>(FrameTimer::GetFPS());
    if (rate <= 0) rate = 1;
    // The time the profiler spent timing the last frame is not the frame's own.
    const int64_t overhead = g_ProfilerCapturing ? Profiler::LastFrameOverhead() : 0;
    float b = 1000000.0f / static_cast<float>(rate) - static_cast<float>(now - s_frameStart) -
              static_cast<float>(overhead);
    if (b < 0) b = 0;
    const int64_t budget = static_cast<int64_t>(b);
    return budget > 1000000 ? 1000000 : budget;
}

// The wait before a frame: queued main-thread jobs and one worker's reaping,
// then deferred deletion, then the rest of the budget slept.
void WaitForFrame(int64_t now) {
    if (Run_TimingMethod == 2) return;
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_FRAME_WAIT);
    int64_t left = FrameBudget(now);
    if (g_JobManager != nullptr) left = g_JobManager->Service(left, s_completedFrames);
    if (left > 0) left = DeleteWithinBudget(left);
    if (left > 0) Support_Sleep(static_cast<uint64_t>(left), true);
}

// Holds the frame mutex for the rest of the frame: a native extension or
// another thread that takes it waits for a whole frame body. Released on
// every way out, a script exception included.
class FrameMutexHold {
public:
    FrameMutexHold() : m_mutex(g_pBufferMutex) {
        if (m_mutex != nullptr) m_mutex->Lock();
    }
    ~FrameMutexHold() {
        if (m_mutex != nullptr) m_mutex->Unlock();
    }
    FrameMutexHold(const FrameMutexHold&) = delete;
    FrameMutexHold& operator=(const FrameMutexHold&) = delete;

private:
    Mutex* m_mutex;
};

void CountFrame(int64_t now) {
    if (now / 1000000 != s_secondStart / 1000000) {
        Run_FramesPerSecond = s_framesThisSecond;
        s_framesThisSecond = 0;
        s_secondStart = now;
    }
    ++s_framesThisSecond;
}

// The device reset a resize or `display_reset` asked for, before the frame
// draws anything.
void StepDisplayReset() {
    if (Run_DisplayResetCountdown > 1) {
        --Run_DisplayResetCountdown;
        GR_WaitDeviceReset();
    } else if (Run_DisplayResetCountdown == 1) {
        Run_DisplayResetCountdown = 0;
        GR_ResetDevice();
    }
}

}  // namespace

// ---- FrameTimer ----

void FrameTimer::SetFPS(double fps) {
    s_targetFps.store(fps);
    Reset();
}

void FrameTimer::Reset() {
    s_accumulated.store(0);
    s_lastFrameTime.store(s_targetFps.load() > 0 ? Timing_Time() : 0);
    s_lastDuration.store(0);
    s_timerPaused.store(false);
}

void FrameTimer::Step() {
    const double fps = s_targetFps.load();
    const int64_t last = s_lastFrameTime.load();
    // With a target the schedule advances by whole frame lengths, so it does
    // not drift with the real clock.
    const int64_t next = fps > 0 ? last + static_cast<int64_t>(1.0 / fps * 1000000.0) : Timing_Time();
    const int64_t duration = next - last;
    s_lastDuration.store(duration);
    if (!s_timerPaused.load()) s_accumulated.fetch_add(duration);
    s_lastFrameTime.store(next);
}

double FrameTimer::GetFPS() {
    const double fps = s_targetFps.load();
    if (fps > 0) return fps;
    const int64_t duration = s_lastDuration.load();
    if (duration > 0) return 1000000.0 / static_cast<double>(duration);
    return 30.0;
}

double FrameTimer::TargetFPS() { return s_targetFps.load(); }

int64_t FrameTimer::LastFrameDuration() { return s_lastDuration.load(); }

// ---- Run-state globals ----

void Run_InitFrameGlobals() {
    GameRunning = false;
    PendingRoom = PENDING_ROOM_NONE;
    Run_DrawEnabled = true;
    Run_SetCurrentRoom(nullptr);
    Run_RoomIndex = -1;
    Room_TransitionKind = 0;
    IO_CursorSprite = -1;
    GameScore_SetDefaults();
    GR_ApplicationSurface_SetUnset();
}

void Run_StopLoop() { GameRunning = false; }

void Run_SetCurrentRoom(CRoom* room) { Run_Room = room; }

void Run_SetNextGameQuery(bool (*requested)()) { s_nextGameRequested = requested; }

void Run_FreeFrameGlobals() {
    GameScore_FreeCaptions();
    CommandLine_ReleaseGameName();
    GR_ApplicationSurface_SetUnset();
    GC_Collect();
    ZZObjectBase::PurgeFreeLists();
}

// ---- The loop ----

void Run_Start() {
    if (!GameRunning) {
        GameRunning = true;
        Run_StartGame();
    }
    const int64_t now = Timing_Time();
    s_frameStart = s_secondStart = now;
    Run_FramesPerSecond = s_framesThisSecond = 0;
    ProcessMessages();
    g_RunnerConsole->Output("**********************************.\n");
    g_RunnerConsole->Output("Entering main loop.\n");
    g_RunnerConsole->Output("**********************************.\n");
    s_lastBodyTime = Timing_Time();
    s_lastIterationTime = s_lastBodyTime;
}

int Run_Frame() {
    try {
        Nursery_Reset();
        // Frames the debugger holds are not profiled.
        Profiler::SetPaused(Debug_IsPaused());
        Profiler::BeginFrame();
        int64_t now = Timing_Time();
        if (now < s_frameStart) s_frameStart = now;
        FrameTimer::Step();
        // The debugger can have frames run back to back.
        if (g_Debugger.frameWait) WaitForFrame(now);
        now = Timing_Time();
        s_frameStart = now;
        TimeSource_AddRealTime(now - s_lastIterationTime);
        s_lastIterationTime = now;
        CountFrame(now);
        FrameMutexHold hold;
        Audio_Tick();
        StepDisplayReset();
        // Paused by the debugger, the frame still turns (audio, the debug
        // server) but the game neither updates nor draws nor changes room.
        const bool paused = Debug_IsPaused();
        if (!paused) {
            GR_BeginScene();
            const bool profiled = g_ProfilerCapturing;
            if (profiled) Profiler::BeginStep();
            Run_FrameBody();
            if (profiled && g_ProfilerCapturing) Profiler::EndStep();
            IO_DrawVirtualKeys();
            PresentFlag = PendingRoom < 0 && Run_DrawEnabled;
            GR_EndScene(PresentFlag);
        }
        if (Profiler::EndFrame()) Profiler_Dump();
        Debug_ServiceFrame(DebugOverlay_FpsReal(), Run_FramesPerSecond);
        if (paused) return static_cast<int>(FrameTimer::GetFPS());
        // Another game file to run ends this one at the end of the frame.
        if (s_nextGameRequested != nullptr && s_nextGameRequested()) PendingRoom = PENDING_ROOM_ABORT;
        if (Run_HandlePendingRoom()) return 60;
        ++s_completedFrames;
    } catch (const ZZQXNException& exception) {
        VM_ReportUnhandledException(exception);
    }
    return static_cast<int>(FrameTimer::GetFPS());
}

void Run_StepFrameStart(void*) {
    const int64_t now = Timing_Time();
    Run_DeltaTimeMicros = now - s_lastBodyTime;
    s_lastBodyTime = now;
    // Whatever touched GL outside the state cache last frame is overruled.
    g_RenderStateManager.ForceFlushAll();
    // A load queued by the last frame is done before anything of this one.
    Run_ProcessQueuedLoad();
}

void Run_StepInput(void*) {
    IO_Update();
    PauseEvent_Update();
}
void Run_StepUpdate(void*) { Run_Update(); }
void Run_StepDraw(void*) { Run_Draw(); }

void Run_StepGarbageCollect(void*) {
    if (PendingRoom == PENDING_ROOM_NONE) GC_Step(-1);
    MemoryManager_FrameHook();
}

bool Run_StepPendingRoom(void*) { return Run_HandlePendingRoom(); }

void Run_FrameBody() {
    if (Run_RunFrameHook()) return;
    Run_StepFrameStart(nullptr);
    Run_StepInput(nullptr);
    Run_StepUpdate(nullptr);
    Run_StepDraw(nullptr);
    Run_StepGarbageCollect(nullptr);
}
