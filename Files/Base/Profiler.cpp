/*
 * Builds a tree of timed sections and adds up frame, step and wall time. Init makes the tables;
 * BeginFrame decides whether a frame is captured, Begin and End push and pop a section stack whose
 * top names the current node, and EndFrame adds to the totals and says when a dump is due. All of
 * them share one state struct, without locks. Time spent in Begin collects in an overhead count
 * that is taken off section, step and frame times, but not off wall time.
 */
#include "Files/Base/Profiler.h"

#include <climits>
#include <cstring>

#include "Files/IO/Linux/LoadSave.h"
#include "Files/Option/Options.h"
#include "Files/Base/ProfilerClock.h"
#include "Files/Support/Support_Path.h"
#include "Platform/MemoryManager.h"

bool g_ProfilerCapturing = false;

namespace {

struct ProfileSectionEntry {
    uint32_t kind;
    uint32_t id;
    // An index, not a pointer, since the node table can move when it grows.
    int32_t node;
    int64_t start;  // overhead-free clock
    // The script call that opened the section (its call marker), null for
    // the rest: a call's return closes the section it finds its own.
    const void* owner;
};

// Every time here is in the profiler clock's ticks (ProfilerClock.h); the
// figures read out are turned into microseconds.
struct ProfilerCoreState {
    bool initialised = false;
    bool enabled = false;
    bool paused = false;
    bool inFrame = false;
    bool dumpRequested = false;
    // The cost of Begin so far in this frame. BeginFrame moves it to lastFrameOverhead and starts
    // again at 0.
    int64_t overhead = 0;
    int64_t lastFrameOverhead = 0;
    ProfileSectionEntry* stack = nullptr;
    int32_t stackCount = 0;
    int32_t stackCapacity = 0;
    ProfileNode* nodes = nullptr;
    int32_t nodeCount = 0;
    int32_t nodeCapacity = 0;
    int32_t current = 0;
    int32_t frameCount = 0;
    // 0 means that no captured frame came just before, so the next BeginFrame adds no wall time.
    int64_t frameStart = 0;
    uint64_t totalFrameTime = 0;
    uint64_t totalWallTime = 0;
    int64_t stepStart = 0;
    int64_t stepTime = 0;
    uint64_t totalStepTime = 0;
    char* dumpPath = nullptr;
    int32_t dumpInterval = 0;
    int64_t lastDump = 0;
    bool lastDumpSet = false;
};

ProfilerCoreState s_profilerCore;

// Script calls take the VM's general way, which opens their sections, only
// while a frame is captured.
void ProfilerSetCapturing(bool capturing) {
    g_ProfilerCapturing = capturing;
    Options_SetScriptCallsProfiled(capturing);
}

// Indexed by section id, so the order must match the RUNNER_ constants: RUNNER_STEP is 21 and
// finds "DoAStep".
const char* const kProfilerRunnerNames[Profiler::RUNNER_SECTION_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush",
    "SpriteDraw", "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process",
    "RoomSpeedSync", "DoAStep", "RoundTrip", "ProfileCode", "TickDebugger",
    "Start_Frame", "End_Frame"};

// The tree holds the root alone, which is also the current node.
void ProfilerResetTree() {
    ProfilerCoreState& p = s_profilerCore;
    p.nodes[0] = ProfileNode{};
    p.nodeCount = 1;
    p.current = 0;
    // Open sections go too, because their entries hold indices of nodes that no longer exist.
    p.stackCount = 0;
}

// Appends a node; the table doubles once the count reaches capacity - 1.
int32_t ProfilerAppendNode(uint32_t code) {
    ProfilerCoreState& p = s_profilerCore;
    // With 128 slots, the append that finds 127 nodes grows the table to 256. The table may move
    // then, so no pointer or reference into it, including one from Nodes(), may be kept across an
    // append.
    if (p.nodeCount >= p.nodeCapacity - 1) {
        const int32_t capacity = p.nodeCapacity * 2;
        p.nodes = static_cast<ProfileNode*>(
            MemoryManager::ReAlloc(p.nodes, uint64_t(capacity) * sizeof(ProfileNode), __FILE__, __LINE__));
        p.nodeCapacity = capacity;
    }
    const int32_t index = p.nodeCount++;
    p.nodes[index] = ProfileNode{};
    p.nodes[index].code = code;
    return index;
}

// Searches only the children of the current node, so one section reached from two parents gets two
// nodes.
int32_t ProfilerFindOrAddNode(uint32_t kind, uint32_t id) {
    ProfilerCoreState& p = s_profilerCore;
    // Kind 6 with id 21 gives 0x60000015.
    const uint32_t code = (kind << 28) | (id & 0x0FFFFFFFu);
    int32_t last = -1;
    for (int32_t child = p.nodes[p.current].firstChild; child >= 0; child = p.nodes[child].nextSibling) {
        if (p.nodes[child].code == code) return child;
        last = child;
    }
    const int32_t parent = p.current;
    // May move the table, which is why the links below are written through p.nodes and indices.
    // The new node goes behind the last sibling, keeping children in the order they were first
    // met.
    const int32_t node = ProfilerAppendNode(code);
    if (last < 0)
        p.nodes[parent].firstChild = node;
    else
        p.nodes[last].nextSibling = node;
    return node;
}

// A bare file name goes into the save area; a path with a directory stays.
char* ProfilerResolveDumpPath(const char* path) {
    char* directory = File_GetPath(path, false);
    const bool bare = directory == nullptr || directory[0] == '\0';
    MemoryManager::Free(directory);
    char mapped[4096];
    // If no save path can be made, the name is used as given.
    if (bare && LoadSave_GetSavePath(mapped, path) == 0) path = mapped;
    const size_t length = strlen(path);
    // The state needs a copy of its own: mapped ends with this function, and Free releases the
    // path later.
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    memcpy(copy, path, length + 1);
    return copy;
}

}  // namespace

namespace Profiler {

const char* RunnerSectionName(uint32_t id) { return id < RUNNER_SECTION_COUNT ? kProfilerRunnerNames[id] : nullptr; }

void Init(const char* dumpPath, int32_t intervalSeconds) {
    Free();
    ProfilerCoreState& p = s_profilerCore;
    // Also clears enabled and paused, so either setting made before Init is lost.
    p = ProfilerCoreState{};
    ProfilerSetCapturing(false);
    p.stackCapacity = 10;
    p.stack = static_cast<ProfileSectionEntry*>(
        MemoryManager::Alloc(uint64_t(p.stackCapacity) * sizeof(ProfileSectionEntry), __FILE__, __LINE__, false));
    p.nodeCapacity = 128;
    p.nodes = static_cast<ProfileNode*>(
        MemoryManager::Alloc(uint64_t(p.nodeCapacity) * sizeof(ProfileNode), __FILE__, __LINE__, false));
    ProfilerResetTree();
    ProfilerClock_Start();
    p.initialised = true;
    if (dumpPath != nullptr && dumpPath[0] != '\0') {
        p.dumpRequested = true;
        p.enabled = true;
        p.dumpInterval = intervalSeconds;
        p.dumpPath = ProfilerResolveDumpPath(dumpPath);
    }
}

bool IsInitialised() { return s_profilerCore.initialised; }

void BeginFrame() {
    ProfilerCoreState& p = s_profilerCore;
    if (!p.initialised || !p.enabled || p.paused) {
        ProfilerSetCapturing(false);
        // Keeps the uncaptured stretch out of the wall time once capturing resumes.
        p.frameStart = 0;
        return;
    }
    ProfilerSetCapturing(true);
    p.inFrame = true;
    p.lastFrameOverhead = p.overhead;
    p.overhead = 0;
    // Sections still open are dropped without a call or time. Their start times were measured
    // against the overhead just cleared and could not be used any more.
    p.stackCount = 0;
    p.current = 0;
    const int64_t now = ProfilerClock_Now();
    // Wall time runs from one frame start to the next, so it includes whatever happens between
    // EndFrame and BeginFrame.
    if (p.frameStart != 0) p.totalWallTime += static_cast<uint64_t>(now - p.frameStart);
    p.frameStart = now;
}

void BeginOwned(uint32_t kind, uint32_t id, const void* owner) {
    ProfilerCoreState& p = s_profilerCore;
    if (!p.initialised) return;
    const int64_t t0 = ProfilerClock_Now();
    const int32_t node = ProfilerFindOrAddNode(kind, id);
    p.current = node;
    if (p.stackCount == p.stackCapacity) {
        const int32_t capacity = p.stackCapacity + 10;
        p.stack = static_cast<ProfileSectionEntry*>(
            MemoryManager::ReAlloc(p.stack, uint64_t(capacity) * sizeof(ProfileSectionEntry), __FILE__, __LINE__));
        p.stackCapacity = capacity;
    }
    ProfileSectionEntry& entry = p.stack[p.stackCount++];
    entry.kind = kind;
    entry.id = id;
    entry.node = node;
    entry.owner = owner;
    const int64_t t1 = ProfilerClock_Now();
    p.overhead += t1 - t0;
    // Example: A begins from 100 to 103, so overhead is 3 and start 100. B begins inside it from
    // 110 to 114: overhead 7, start 107. Ending B at 120 gives 120 - 7 - 107 = 6; ending A at 130
    // gives 130 - 7 - 100 = 23, B's own 4 ticks of Begin left out.
    entry.start = t1 - p.overhead;
}

void End() {
    ProfilerCoreState& p = s_profilerCore;
    // Unpaired ends (a section opened before capturing began) close nothing.
    if (!p.initialised || p.stackCount == 0) return;
    const ProfileSectionEntry& entry = p.stack[--p.stackCount];
    const int64_t ticks = ProfilerClock_Now() - p.overhead - entry.start;
    const uint64_t elapsed = ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
    ProfileNode& node = p.nodes[entry.node];
    // Calls are counted at the end, so a section that was dropped leaves a node but no call.
    node.calls += 1;
    node.time += elapsed;
    node.frameTime += elapsed;
    // Back to the enclosing section's node, or to the root when none is open.
    p.current = p.stackCount > 0 ? p.stack[p.stackCount - 1].node : 0;
}

void Begin(uint32_t kind, uint32_t id) { BeginOwned(kind, id, nullptr); }

void EndOwned(const void* owner) {
    ProfilerCoreState& p = s_profilerCore;
    // Mostly the innermost section is the call's own.
    if (p.stackCount > 0 && p.stack[p.stackCount - 1].owner == owner) {
        End();
        return;
    }
    // Sections the call opened inside and left open (none, while every
    // other section closes in pairs) close with it.
    int32_t at = p.stackCount - 1;
    while (at >= 0 && p.stack[at].owner != owner) --at;
    // No open section has this owner, so the sections of others stay open.
    if (at < 0) return;
    while (p.stackCount > at) End();
}

void BeginStep() {
    ProfilerCoreState& p = s_profilerCore;
    // Read before Begin, whose cost then enters the overhead and drops out again in EndStep.
    p.stepStart = ProfilerClock_Now() - p.overhead;
    p.stepTime = 0;
    Begin(KIND_RUNNER, RUNNER_STEP);
}

void EndStep() {
    ProfilerCoreState& p = s_profilerCore;
    End();
    p.stepTime = ProfilerClock_Now() - p.overhead - p.stepStart;
    if (p.stepTime > 0) p.totalStepTime += static_cast<uint64_t>(p.stepTime);
}

bool EndFrame() {
    ProfilerCoreState& p = s_profilerCore;
    p.inFrame = false;
    // A frame paused or disabled half-way ends here and is not counted, though sections already
    // closed stay in the tree.
    if (!g_ProfilerCapturing) return false;
    const int64_t now = ProfilerClock_Now();
    if (p.frameCount < INT32_MAX) ++p.frameCount;
    const int64_t frameTime = now - p.frameStart - p.overhead;
    if (frameTime > 0) p.totalFrameTime += static_cast<uint64_t>(frameTime);
    if (!p.dumpRequested || p.dumpInterval <= 0) return false;
    // The first captured frame only starts the timer, so no dump is due before a full interval has
    // passed.
    if (!p.lastDumpSet) {
        p.lastDumpSet = true;
        p.lastDump = now;
        return false;
    }
    // An interval of 5 is due once more than 5,000,000 microseconds have gone by.
    if (ProfilerClock_Microseconds(now - p.lastDump) > uint64_t(p.dumpInterval) * 1000000) {
        p.lastDump = now;
        return true;
    }
    return false;
}

void SetPaused(bool paused) {
    s_profilerCore.paused = paused;
    // Pausing acts at once, while resuming waits for the next BeginFrame, so capturing never
    // starts in mid-frame. SetEnabled works the same way.
    if (paused) ProfilerSetCapturing(false);
}

void SetEnabled(bool enabled) {
    s_profilerCore.enabled = enabled;
    if (!enabled) ProfilerSetCapturing(false);
}

bool IsEnabled() { return s_profilerCore.enabled; }
int64_t LastFrameOverhead() {
    return static_cast<int64_t>(ProfilerClock_Microseconds(s_profilerCore.lastFrameOverhead));
}
bool InFrame() { return s_profilerCore.inFrame; }
int32_t FrameCount() { return s_profilerCore.frameCount; }
uint64_t TotalFrameTime() { return ProfilerClock_Microseconds(static_cast<int64_t>(s_profilerCore.totalFrameTime)); }
uint64_t TotalStepTime() { return ProfilerClock_Microseconds(static_cast<int64_t>(s_profilerCore.totalStepTime)); }
uint64_t TotalWallTime() { return ProfilerClock_Microseconds(static_cast<int64_t>(s_profilerCore.totalWallTime)); }
int32_t NodeCount() { return s_profilerCore.initialised ? s_profilerCore.nodeCount : 0; }
const ProfileNode* Nodes() { return s_profilerCore.nodes; }
bool DumpRequested() { return s_profilerCore.dumpRequested; }
const char* DumpPath() { return s_profilerCore.dumpPath; }

void ResetTotals() {
    ProfilerCoreState& p = s_profilerCore;
    p.frameCount = 0;
    p.totalStepTime = 0;
    p.totalFrameTime = 0;
    p.totalWallTime = 0;
    // Needs the node table, which exists only after Init. Sections open at this moment are
    // forgotten, and their later End finds an empty stack.
    if (p.initialised) ProfilerResetTree();
}

void Free() {
    ProfilerCoreState& p = s_profilerCore;
    if (!p.initialised) return;
    MemoryManager::Free(p.stack);
    MemoryManager::Free(p.nodes);
    MemoryManager::Free(p.dumpPath);
    // Leaves null pointers and initialised false, so a second Free returns early and Begin and End
    // do nothing until the next Init.
    p = ProfilerCoreState{};
    ProfilerSetCapturing(false);
}

}  // namespace Profiler
