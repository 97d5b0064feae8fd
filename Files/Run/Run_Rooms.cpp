// The start and end of the game and of rooms, and the pending-room action
// at the end of a frame. Room switches keep a fixed event order: Room End
// on the old room; for a fresh room the pre-create and create events of its
// placed instances; Game Start in the first room; the fresh room's creation
// code; Room Start. Persistent instances travel from room to room without a
// new create event.
#include <cstdio>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Debug/Debug.h"
#include "Files/Debug/DebugMessages.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Extension/Extension.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Physics/Physics.h"
#include "Files/Shader/EffectsManager.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/IO/IO.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Runner/GameFile.h"
#include "Files/Sound/Sound.h"
#include "Files/Run/Run.h"
#include "Files/Run/Run_ScriptCallbacks.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"

CRoom* Run_Room = nullptr;
int32_t Run_RoomIndex = -1;
int32_t Run_DrawnFrameCount = 0;

namespace {

// The persistent instances carried from the room that ended to the next,
// and at the same positions the names of the layers they stood on (null for
// a layer made for a depth): in the next room they join the layer of that
// name, whatever its id or depth there.
CInstance** s_carried = nullptr;
char** s_carriedLayerNames = nullptr;
int32_t s_carriedCount = 0;
int32_t s_carriedCapacity = 0;

void FreeCarriedLayerNames() {
    for (int32_t i = 0; i < s_carriedCount; ++i) MemoryManager::Free(s_carriedLayerNames[i]);
    MemoryManager::Free(s_carriedLayerNames);
    s_carriedLayerNames = nullptr;
}

void ResetCarried(int32_t capacity) {
    FreeCarriedLayerNames();
    MemoryManager::Free(s_carried);
    s_carried = nullptr;
    s_carriedCapacity = 0;
    s_carriedCount = 0;
    if (capacity <= 0) return;
    s_carried = static_cast<CInstance**>(MemoryManager::Alloc(sizeof(CInstance*) * capacity, __FILE__, __LINE__, true));
    s_carriedLayerNames = static_cast<char**>(MemoryManager::Alloc(sizeof(char*) * capacity, __FILE__, __LINE__, true));
    if (s_carried != nullptr && s_carriedLayerNames != nullptr) {
        s_carriedCapacity = capacity;
        return;
    }
    MemoryManager::Free(s_carried);
    MemoryManager::Free(s_carriedLayerNames);
    s_carried = nullptr;
    s_carriedLayerNames = nullptr;
}

bool GrowCarried() {
    const int32_t grown = s_carriedCapacity + 5;
    auto* instances =
        static_cast<CInstance**>(MemoryManager::ReAlloc(s_carried, sizeof(CInstance*) * grown, __FILE__, __LINE__));
    if (instances == nullptr) return false;
    s_carried = instances;
    auto* names =
        static_cast<char**>(MemoryManager::ReAlloc(s_carriedLayerNames, sizeof(char*) * grown, __FILE__, __LINE__));
    if (names == nullptr) return false;
    s_carriedLayerNames = names;
    s_carriedCapacity = grown;
    return true;
}

// The name of a layer the room was built with or a script named; null for
// one made for a depth, or none.
const char* NamedLayerOf(CRoom* room, const CInstance* instance) {
    const CLayer* layer = Layer_FindById(room, instance->i_layerid);
    return layer != nullptr && !layer->m_dynamic ? layer->m_name : nullptr;
}

void AppendCarried(CInstance* instance, const char* layerName) {
    if (s_carriedCount == s_carriedCapacity && !GrowCarried()) return;
    s_carried[s_carriedCount] = instance;
    s_carriedLayerNames[s_carriedCount] = MemoryManager_StrDup(layerName);
    ++s_carriedCount;
}

// The layer a carried instance joins: the one of its remembered name, else a
// new one of that name at its depth; -1 (placed by depth) without a name.
int32_t TargetLayerId(CRoom* room, const CInstance* carried, const char* layerName) {
    if (layerName == nullptr) return -1;
    CLayer* layer = Layer_FindByName(room, layerName);
    if (layer == nullptr) layer = Layer_Create(room, static_cast<int32_t>(carried->i_depth), layerName);
    return layer->m_id;
}

void ApplyAndRemove(bool force) {
    Run_ProcessDeferredChanges();
    if (Run_Room != nullptr) Run_Room->RemoveMarkedInstances(force);
}

// Runs code with the instance as self and other.
void RunCode(CInstance* self, CCode* code) {
    if (code == nullptr) return;
    RValue result;
    RValue_InitUndefined(&result);
    Code_RunAndSucceed(self, self, code, &result, 0);
    RValue_Free(&result);
}

// A carried instance joins the room it arrives in.
void PlaceCarried(CRoom* room, CInstance* carried, const char* layerName) {
    const int32_t layerId = TargetLayerId(room, carried, layerName);
    CInstance* same = InstanceIdMap_Find(carried->i_id);
    if (same != nullptr && same != carried) {
        // The room places this very persistent instance itself: its copy
        // takes the carried state and skips its create event.
        Layer_RemoveInstance(room, same);
        const float depth = carried->i_depth;
        same->Assign(carried, true);
        same->i_depth = depth;
        same->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_GUI_TREE_1 | INSTFLAG_GUI_TREE_2);
        same->m_Instflags |= INSTFLAG_SKIP_CREATE;
        same->i_layerid = layerId;
        Layer_PlaceInstance(room, same);
        // The copied flags may say "in a tree" whatever the truth: the entry
        // the rebuild made for this instance must go, or it would outlive it.
        Collision_RemoveInstance(same);
        same->m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(same);
        // The carried one is superseded by the room's copy.
        GCRootContainer_Remove(carried);
        return;
    }
    if (carried->i_object != nullptr) carried->i_object->AddInstance(carried);
    carried->m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(carried);
    room->m_Active.Prepend(carried);
    InstanceIdMap_Insert(carried);
    carried->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_GUI_TREE_1 | INSTFLAG_GUI_TREE_2);
    carried->i_layerid = layerId;
    Layer_PlaceInstance(room, carried);
    carried->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
    carried->m_Instflags |= INSTFLAG_SKIP_CREATE;
}

// Pre-create, create and their code for the instances the room placed.
void RunCreateEvents(CRoom* room) {
    for (int32_t i = 0; i < room->m_idsAwaitingCreateCount; ++i) {
        CInstance* instance = InstanceIdMap_Find(room->m_idsAwaitingCreate[i]);
        if (instance == nullptr) continue;
        if ((instance->m_Instflags & INSTFLAG_SKIP_CREATE) != 0) {
            instance->m_Instflags &= ~INSTFLAG_SKIP_CREATE;
            continue;
        }
        if ((instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING)) != 0) continue;
        Physics_CreateInstanceBody(instance, room);
        Perform_Event_Object(instance, instance, instance->i_objectindex, EVENT_PRECREATE, 0);
        RunCode(instance, instance->PreCreateCode());
        instance->m_Instflags |= INSTFLAG_CREATED;
        Perform_Event_Object(instance, instance, instance->i_objectindex, EVENT_CREATE, 0);
        RunCode(instance, instance->CreationCode());
    }
    MemoryManager::Free(room->m_idsAwaitingCreate);
    room->m_idsAwaitingCreate = nullptr;
    room->m_idsAwaitingCreateCount = 0;
}

// The room's creation code runs on a new empty struct, outside any event.
void RunRoomCreationCode(CRoom* room) {
    if (room->m_pCreationCode == nullptr) return;
    const int32_t object = Current_Event_Object;
    const int32_t type = Current_Event_Type;
    const int32_t number = Current_Event_Number;
    Current_Event_Object = -1;
    Current_Event_Type = -2;
    Current_Event_Number = -1;
    RValue self;
    RValue_InitUndefined(&self);
    JS_NewObject(&self);
    {
        GCTempRoot root(self.obj);
        // Code takes any script object as self; the struct is passed as the
        // global scripts pass the global object.
        RunCode(reinterpret_cast<CInstance*>(self.obj), room->m_pCreationCode);
    }
    RValue_Free(&self);
    Current_Event_Object = object;
    Current_Event_Type = type;
    Current_Event_Number = number;
}

// A carried instance is out of its object's lists and keeps the object only
// to rejoin it in the next room. Let go of for good, it forgets the object:
// the collector may free it after the objects are gone at shutdown, and
// unlinking it then must not reach a freed object.
void ReleaseCarried(CInstance* instance) {
    instance->i_object = nullptr;
    GCRootContainer_Remove(instance);
}

}  // namespace

int32_t Run_CarriedCount() { return s_carriedCount; }
CInstance* Run_CarriedInstance(int32_t i) { return i >= 0 && i < s_carriedCount ? s_carried[i] : nullptr; }
bool Run_IsCarriedInstanceId(int32_t id) {
    for (int32_t i = 0; i < s_carriedCount; ++i)
        if (s_carried[i] != nullptr && s_carried[i]->i_id == id) return true;
    return false;
}

void Run_FreePersistentLists() {
    for (int32_t i = 0; i < s_carriedCount; ++i)
        if (s_carried[i] != nullptr) ReleaseCarried(s_carried[i]);
    ResetCarried(0);
}

bool Run_HandlePendingRoom() {
    switch (PendingRoom) {
    case PENDING_ROOM_NONE: return false;
    case PENDING_ROOM_END_GAME:
    case PENDING_ROOM_ABORT: GameRunning = false; return true;
    case PENDING_ROOM_LOAD:
        // Nothing stores a saved-game file for this code; saved games queue
        // their load themselves.
        PendingRoom = PENDING_ROOM_NONE;
        IO_Clear();
        return false;
    case PENDING_ROOM_RESTART:
        Run_EndGame();
        // The restarted game learns of the pads that are already attached.
        Gamepad_ReportConnected();
        Run_StartGame();
        Debug_RearmAfterRestart();
        return false;
    default:
        if (!DebuggingDisabled) {
            char text[DEBUG_MESSAGE_TEXT_LIMIT + 1];
            std::snprintf(text, sizeof text, "Room switch from %s to %s", Room_GetName(Run_RoomIndex),
                          Room_GetName(PendingRoom));
            Debug_QueueMessage(text, 2);
        }
        Run_SwitchRoom(PendingRoom);
        return false;
    }
}

void Run_SwitchRoom(int32_t roomIndex) {
    Run_EndRoom(false);
    Run_StartRoom(roomIndex, false);
}

void Run_StartGame() {
    // The state the game starts with is kept as the bottom of the GPU state
    // stack: a restart drops the one the last run kept and keeps the
    // current. Nothing is popped from an empty stack at the first start.
    g_EffectsManager.Init();
    g_RunnerConsole->Output("Done g_EffectsManager.Init()\n");
    if (g_RenderStateManager.StackDepth() > 0) g_RenderStateManager.PopState(false);
    g_RenderStateManager.PushState();
    g_RunnerConsole->Output("Done RenderStateManager\n");
    ObjectLists_Build();
    g_RunnerConsole->Output("Done ObjectLists\n");
    if (!Extension_CallInitFunctions()) return;
    g_RunnerConsole->Output("Done Extension_Initialize\n");
    Room_ResizeLive(Room_Count());
    if (s_carriedCount > 0) {
        g_RunnerConsole->Output("Doing Persistent Instances\n");
        // Forgotten instances go to the collector rather than leak.
        for (int32_t i = 0; i < s_carriedCount; ++i) {
            if (s_carried[i] != nullptr) ReleaseCarried(s_carried[i]);
            s_carried[i] = nullptr;
        }
        g_RunnerConsole->Output("Done Persistent Instances\n");
    }
    ResetCarried(0);
    if (PendingRoom == PENDING_ROOM_END_GAME || PendingRoom == PENDING_ROOM_ABORT) {
        g_RunnerConsole->Output("Game ended before loading first room\n");
        GameRunning = false;
        return;
    }
    if (PendingRoom == PENDING_ROOM_NONE || PendingRoom == PENDING_ROOM_RESTART) PendingRoom = Room_First();
    if (!Room_Exists(PendingRoom)) {
        // Without a room there is nothing to play.
        g_RunnerConsole->Output("Game has no room to start (room %d)\n", PendingRoom);
        PendingRoom = PENDING_ROOM_ABORT;
        GameRunning = false;
        return;
    }
    g_RunnerConsole->Output("About to startroom\n");
    Run_StartRoom(PendingRoom, true);
    if (PendingRoom >= 0) Run_SwitchRoom(PendingRoom);
}

void Run_EndGame() {
    Audio_StopAll(true);
    try {
        Run_EndRoom(true);
        g_EffectsManager.Shutdown();
        Room_FreeLive();
        Run_Room = nullptr;
        Extension_CallFinalFunctions();
        // A restarted game starts with the default font, alignments and colour.
        GR_Text_Reset();
        // Calls queued for the next pass belong to the game that ends.
        Run_ClearScriptCallbacks();
        GC_Step(4);
    } catch (const ZZQXNException& exception) {
        VM_ReportUnhandledException(exception);
    }
}

void Run_StartRoom(int32_t roomIndex, bool firstRoom) {
    PendingRoom = PENDING_ROOM_NONE;
    if (firstRoom) IO_Clear();
    Effect_Clear();
    if (roomIndex >= Room_LiveCount()) Room_ResizeLive(roomIndex + 1);
    Run_RoomIndex = roomIndex;
    CRoom* room = Room_GetLive(roomIndex);
    const bool fresh = room == nullptr;
    if (!fresh) {
        Run_Room = room;
        // A persistent room entered again: its instances come back as they were.
        for (CInstance* instance = room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next) {
            if (instance->i_object != nullptr) instance->i_object->AddInstance(instance);
            // Bodies went when the room was left; they are made afresh.
            Physics_DestroyInstanceBody(instance);
            Physics_CreateInstanceBody(instance, room);
            InstanceIdMap_Insert(instance);
            instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
            Collision_AddInstance(instance);
        }
        for (CInstance* instance = room->m_Deactive.m_pFirst; instance != nullptr; instance = instance->i_next)
            instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE;
    } else {
        room = new CRoom();
        Room_SetLive(roomIndex, room);
        Run_Room = room;
        room->CreateFromDefinition(Room_GetDefinition(roomIndex), true);
    }
    g_CameraManager.RoomStart();
    Collision_RebuildIndex(false);
    Particle_RoomStart();
    Room_SetupWindowSize();
    for (int32_t i = 0; i < s_carriedCount; ++i) {
        if (s_carried[i] != nullptr) PlaceCarried(room, s_carried[i], s_carriedLayerNames[i]);
        s_carried[i] = nullptr;
    }
    ResetCarried(0);
    room->ActivateLayerElements();
    if (fresh) RunCreateEvents(room);
    ApplyAndRemove(false);
    if (firstRoom) {
        Perform_Event_All(EVENT_OTHER, EVENT_OTHER_GAME_START);
        ApplyAndRemove(false);
    }
    if (fresh) RunRoomCreationCode(room);
    Perform_Event_All(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    EffectsManager_BroadcastRoomEvent("room_start", room, false);
    ApplyAndRemove(false);
}

void Run_EndRoom(bool gameEnding) {
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    // A persistent room keeps its view cameras for when it is entered again.
    for (const RoomView& view : room->m_views)
        if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->m_kept = room->m_persistent;
    g_CameraManager.RoomEnd();
    ApplyAndRemove(true);
    // Room End and Game End reach every instance: nothing reads as pending.
    const int saved = PendingRoom;
    PendingRoom = PENDING_ROOM_NONE;
    EffectsManager_BroadcastRoomEvent("room_end", room, false);
    Perform_Event_All(EVENT_OTHER, EVENT_OTHER_ROOM_END);
    ApplyAndRemove(true);
    if (gameEnding) {
        Perform_Event_All(EVENT_OTHER, EVENT_OTHER_GAME_END);
        room->PerformCleanUpPersistent();
        ApplyAndRemove(true);
    }
    PendingRoom = saved;
    Run_ProcessDeferredChanges();
    Particle_RoomEnd();
    IO_VirtualKeysClear();

    ResetCarried(10);
    for (CInstance* instance = room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next) {
        Physics_DestroyInstanceBody(instance);
        const uint32_t flags = instance->m_Instflags &
                               (INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_PERSISTENT | INSTFLAG_DESTROY_PENDING);
        if (flags == INSTFLAG_PERSISTENT) AppendCarried(instance, NamedLayerOf(room, instance));
    }
    // Carried instances leave the room; the persistent room keeps the rest.
    for (int32_t i = 0; i < s_carriedCount; ++i) {
        CInstance* carried = s_carried[i];
        room->DetachInstance(carried);
    }
    ApplyAndRemove(true);
    g_InstanceActiveSnapshotStale = true;
    g_InstanceDeactiveSnapshotStale = true;

    if (room->m_persistent) {
        for (CInstance* instance = room->m_Active.m_pFirst; instance != nullptr; instance = instance->i_next) {
            if ((instance->m_Instflags & (INSTFLAG_INACTIVE_MASK | INSTFLAG_PERSISTENT)) != 0) continue;
            if (instance->i_object != nullptr) instance->i_object->RemoveInstance(instance);
            InstanceIdMap_Remove(instance);
        }
    } else {
        room->Free();
        delete room;
        Room_SetLive(Run_RoomIndex, nullptr);
    }
    Run_Room = nullptr;
    Run_ResetPendingLists();
    Collision_Reset();
}

void Game_Prepare() {
    if (Option_DrawColourGiven) Draw_Colour = Option_DrawColour | 0xFF000000u;
    FrameTimer::SetFPS(GameSpeed);
    g_GameScore.score = 0;
    g_GameScore.lives = -1;
    IO_CursorSprite = -1;
    Run_DrawnFrameCount = 0;
    Room_TransitionKind = 0;
    Window_SetCursor(Options_GetShowCursor() ? 0 : -1);
    GR_SetTextureInterpolation(Graphics::InterpolatePixels());
}
