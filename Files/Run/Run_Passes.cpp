// The two halves of a frame body. The update half runs the event passes in
// their fixed order, applies the deferred changes after each pass and stops
// at once when a pass asked for a room change; the draw half removes marked
// instances and runs the draw events. Also the pending lists behind the
// deferred changes, and the motion pass.
#include "Files/Extension/Extension.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Networking/Networking.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/IO/InputDispatch.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/Physics.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomSequences.h"
#include "Files/Run/Run.h"
#include "Files/Base/Profiler.h"
#include "Files/Shader/EffectsManager.h"
#include "Files/Sound/Sound.h"
#include "Platform/MemoryManager.h"

namespace {

// A growable array of instances, each held at most once.
struct PendingList {
    PendingInstanceArray items{nullptr, 0};
    int32_t capacity = 0;

    bool Holds(const CInstance* instance) const {
        for (int32_t i = 0; i < items.count; ++i)
            if (items.items[i] == instance) return true;
        return false;
    }
    void Add(CInstance* instance) {
        if (instance == nullptr || Holds(instance)) return;
        Instance_NoteLinked(instance);
        if (items.count == capacity) {
            int32_t grown = capacity == 0 ? 16 : capacity * 2;
            auto* block = static_cast<CInstance**>(
                MemoryManager::ReAlloc(items.items, sizeof(CInstance*) * grown, __FILE__, __LINE__));
            if (block == nullptr) return;
            items.items = block;
            capacity = grown;
        }
        items.items[items.count++] = instance;
    }
    // Every occurrence goes; the others keep their order. Every instance
    // destroyed asks each list, which is nearly always empty.
    void Remove(const CInstance* instance) {
        if (items.count == 0) return;
        int32_t kept = 0;
        for (int32_t i = 0; i < items.count; ++i)
            if (items.items[i] != instance) items.items[kept++] = items.items[i];
        items.count = kept;
    }
    void Free() {
        MemoryManager::Free(items.items);
        items = {nullptr, 0};
        capacity = 0;
    }
};

PendingList s_activation;
PendingList s_objectChange;
PendingList s_depthChange;

// Applies the deferred changes, then tells whether the update half stops.
bool StopAfterPass() {
    Run_ProcessDeferredChanges();
    return PendingRoom != PENDING_ROOM_NONE;
}

// Instances remember their position as the previous one and animate, and
// the walk notes whether any timeline runs and whether any instance follows
// a path.
void PrepareInstances(bool* anyTimeline, bool* anyPath) {
    *anyTimeline = false;
    *anyPath = false;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next) {
        instance->i_xprevious = instance->i_x;
        instance->i_yprevious = instance->i_y;
        if (instance->pPath != nullptr) {
            instance->pPath->i_pathpositionprevious = instance->pPath->i_pathposition;
            if (instance->pPath->i_pathindex >= 0) *anyPath = true;
        }
        instance->StepAnimation();
        if ((instance->m_Instflags & INSTFLAG_TIMELINE_RUNNING) != 0) *anyTimeline = true;
    }
}

}  // namespace

const PendingInstanceArray& Run_PendingObjectChangeList() { return s_objectChange.items; }
const PendingInstanceArray& Run_PendingActivationList() { return s_activation.items; }
void Run_AddPendingActivation(CInstance* instance) { s_activation.Add(instance); }
void Run_AddPendingObjectChange(CInstance* instance) { s_objectChange.Add(instance); }
void Run_AddPendingDepthChange(CInstance* instance) { s_depthChange.Add(instance); }

void Run_RemoveFromPendingLists(CInstance* instance) {
    s_activation.Remove(instance);
    s_depthChange.Remove(instance);
    s_objectChange.Remove(instance);
}

void Run_ResetPendingLists() {
    s_activation.items.count = 0;
    s_objectChange.items.count = 0;
    s_depthChange.items.count = 0;
}

void Run_FreePendingLists() {
    s_activation.Free();
    s_objectChange.Free();
    s_depthChange.Free();
}

void Run_ProcessDeferredChanges() {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_DEFERRED_CHANGES);
    if (s_activation.items.count > 0) {
        if (Run_Room != nullptr) Run_Room->UpdateActivation();
        s_activation.items.count = 0;
    }
    // An object change can queue further work; the list is read by index so
    // that entries added meanwhile are applied too.
    for (int32_t i = 0; i < s_objectChange.items.count; ++i) {
        CInstance* instance = s_objectChange.items.items[i];
        instance->ApplyObjectChange();
        instance->m_Instflags &= ~INSTFLAG_OBJECT_CHANGE_PENDING;
    }
    s_objectChange.items.count = 0;
    // A new depth moves the instance to a layer of that depth.
    for (int32_t i = 0; i < s_depthChange.items.count; ++i)
        Layer_UpdateInstanceDepth(Run_Room, s_depthChange.items.items[i]);
    s_depthChange.items.count = 0;
    // A particle system whose depth changed moves to a layer of that depth.
    ParticleSystem_ProcessDepthChanges();
    Audio_PumpStreams();
}

void Run_Update() {
    if (Run_Room == nullptr) return;
    bool anyTimeline = false;
    bool anyPath = false;
    PrepareInstances(&anyTimeline, &anyPath);
    Run_Room->UpdateLayers();
    Room_PerformSequenceEvent(Run_Room, EVENT_STEP, EVENT_STEP_BEGIN);
    Run_PerformStep(EVENT_STEP_BEGIN);
    if (StopAfterPass()) return;
    Network_Update();
    if (StopAfterPass()) return;
    if (anyTimeline) {
        Run_StepTimelines();
        if (StopAfterPass()) return;
    }
    Run_StepTimeSources();
    if (StopAfterPass()) return;
    Run_PerformAlarms();
    if (StopAfterPass()) return;
    IO_DispatchKeyboardEvents();
    if (StopAfterPass()) return;
    IO_DispatchMouseEvents();
    if (StopAfterPass()) return;
    g_EffectsManager.StepEffects(Run_Room);
    Room_UpdateSequences(Run_Room);
    Room_PerformSequenceEvent(Run_Room, EVENT_STEP, EVENT_STEP_NORMAL);
    Run_PerformStep(EVENT_STEP_NORMAL);
    if (StopAfterPass()) return;
    Room_DispatchSpriteMessages(Run_Room);
    if (StopAfterPass()) return;
    bool physics = Run_UpdateMotion(anyPath);
    if (StopAfterPass()) return;
    Run_PerformBoundaryEvents();
    if (StopAfterPass()) return;
    Run_ProcessAsync();
    if (StopAfterPass()) return;
    if (!physics) {
        Collision_PerformEvents();
        if (StopAfterPass()) return;
    }
    Room_PerformSequenceEvent(Run_Room, EVENT_STEP, EVENT_STEP_END);
    Run_PerformStep(EVENT_STEP_END);
    if (StopAfterPass()) return;
    ParticleSystem_UpdateAll();
    if (g_Wallpaper) Wallpaper_Process();
}

// Also with drawing switched off, textures keep loading, marked instances
// go, the deferred changes are applied and the frame counts as drawn.
void Run_Draw() {
    if (PendingRoom != PENDING_ROOM_NONE || Run_Room == nullptr) return;
    // Pages that finished loading become textures before anything draws.
    if (g_TextureLoadManager != nullptr) g_TextureLoadManager->Update();
    Run_Room->RemoveMarkedInstances(false);
    if (Run_DrawEnabled) {
        Room_Draw();
        Run_ProcessDeferredChanges();
    }
    // What is still queued: everything with drawing off, else what applying
    // the draw events' changes queued in turn.
    Run_ProcessDeferredChanges();
    ++Run_DrawnFrameCount;
}

// An instance moves by friction, gravity, its path and its speed
// components. Instances made after the pass began get no End Of Path yet.
bool Run_UpdateMotion(bool anyPath) {
    if (Run_Room == nullptr) return false;
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_MOTION);
    if (Run_Room->m_pPhysicsWorld != nullptr) {
        ProfilerSection physics(Profiler::KIND_RUNNER, Profiler::RUNNER_PHYSICS);
        Physics_UpdateWorld(Run_Room->m_pPhysicsWorld, static_cast<int32_t>(FrameTimer::GetFPS()), anyPath);
        return true;
    }
    const int64_t pass = Run_TakePassValue();
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        // With thousands of instances the records are out of the cache at
        // every pass. Loading the next instance's motion line and the links
        // line of the one after it (reached through the next's links line,
        // loaded the same way one instance earlier) overlaps their misses
        // with this instance's step.
        if (next != nullptr) {
            if (next->i_next != nullptr) __builtin_prefetch(&next->i_next->i_next);
            __builtin_prefetch(&next->i_x, 1);
        }
        // Most instances have no friction, gravity or path: the calls that
        // would do nothing for them are left out.
        if (instance->i_friction != 0 || instance->i_gravity != 0) instance->ApplyFrictionGravity();
        if (instance->pPath != nullptr && instance->StepPath() && instance->i_createcounter <= pass)
            Perform_Event(instance, instance, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        instance->SetPosition(instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
        instance = next;
    }
    return false;
}
