// Keyboard, key press, key release and mouse events. Every delivery takes
// its own pass value and walks the objects listed for (type, sub) in list
// order and each object's own instances, skipping instances that are
// inactive or were created after the delivery began.
#include "Files/IO/InputDispatch.h"
#include "Files/Base/Profiler.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics/WindowToGUI.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputMapping.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Run/Run.h"
#include "Linux/LinuxWindow.h"
#include <unordered_set>

namespace {

// Mouse sub-events.
constexpr int kMouseNoButton = 3;
constexpr int kMouseEnter = 10;
constexpr int kMouseLeave = 11;
constexpr int kGlobalWheelUp = 60;
constexpr int kGlobalWheelDown = 61;

// Mouse-over state bits: 0-1 the state at the last evaluation (1 inside,
// 2 outside, 0 never evaluated), 2-3 the change against the one before.
constexpr int kInsideNowAndChanged = 5;
constexpr int kOutsideNowAndChanged = 10;

// The mouse position of this frame's mouse pass.
struct MousePositionCache {
    float roomX, roomY;
    float windowX, windowY;
};
MousePositionCache s_mouse;

template <typename Visit>
void ForEachDeliverable(int64_t v, int type, int sub, Visit visit) {
    const EventObjectList& list = EventObjectLists[type][sub];
    for (int32_t o = 0; o < list.count; ++o) {
        CObject* object = ObjectMap_Find(list.objects[o]);
        if (object == nullptr) continue;
        for (CObjectInstanceNode* node = object->m_Instances.first; node != nullptr;) {
            CObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            if ((instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0 && instance->i_createcounter <= v) visit(instance);
            node = next;
        }
    }
}

void DeliverToAll(int type, int sub) {
    ForEachDeliverable(Run_TakePassValue(), type, sub,
                       [type, sub](CInstance* instance) { Perform_Event(instance, instance, type, sub); });
}

// Whether the frame's mouse lies on the instance: GUI-space instances are
// tested in GUI coordinates, the others in room coordinates.
bool MouseOver(CInstance* instance) {
    if (instance->m_Instflags & INSTFLAG_GUI_TREE_1)
        return instance->CollisionPoint(true, Display_WindowToGUIX(s_mouse.windowX, s_mouse.windowY),
                                        Display_WindowToGUIY(s_mouse.windowX, s_mouse.windowY));
    return instance->CollisionPoint(true, s_mouse.roomX, s_mouse.roomY);
}

void InstanceMouseEvent(int sub) {
    ForEachDeliverable(Run_TakePassValue(), EVENT_MOUSE, sub, [sub](CInstance* instance) {
        if (MouseOver(instance)) Perform_Event(instance, instance, EVENT_MOUSE, sub);
    });
}

void MouseEnterLeave() {
    const int64_t s = Run_TakePassValue();
    std::unordered_set<CInstance*> evaluated;
    auto evaluate = [&evaluated](CInstance* instance) {
        if (!evaluated.insert(instance).second) return;
        const int now = MouseOver(instance) ? 1 : 2;
        instance->m_nMouseOver = static_cast<int16_t>((((instance->m_nMouseOver & 3) ^ now) << 2) | now);
    };
    ForEachDeliverable(s, EVENT_MOUSE, kMouseEnter, evaluate);
    ForEachDeliverable(s, EVENT_MOUSE, kMouseLeave, evaluate);
    ForEachDeliverable(Run_TakePassValue(), EVENT_MOUSE, kMouseEnter, [](CInstance* instance) {
        if ((instance->m_nMouseOver & kInsideNowAndChanged) == kInsideNowAndChanged)
            Perform_Event(instance, instance, EVENT_MOUSE, kMouseEnter);
    });
    ForEachDeliverable(Run_TakePassValue(), EVENT_MOUSE, kMouseLeave, [](CInstance* instance) {
        if ((instance->m_nMouseOver & kOutsideNowAndChanged) == kOutsideNowAndChanged)
            Perform_Event(instance, instance, EVENT_MOUSE, kMouseLeave);
    });
}

}  // namespace

// While the debug overlay takes the keyboard or the mouse, the game gets no
// events of it; its key and button tables still answer the check built-ins.
void IO_DispatchKeyboardEvents() {
    if (DebugOverlay_IsKeyboardUsed()) return;
    const InputState& in = g_InputState;
    bool anyHeld = in.anyKeyPressed || in.anyKeyHeld;
    bool anyPressed = in.anyKeyPressed != 0;
    bool anyReleased = in.anyKeyReleased != 0;
    // Codes 0 to 7 are the pseudo keys and raise no per-key events.
    for (int k = 8; k < INPUT_KEY_COUNT; ++k) {
        if (in.keyDown[k] || in.keyPressed[k]) {
            DeliverToAll(EVENT_KEYBOARD, k);
            anyHeld = true;
        }
        if (in.keyPressed[k]) {
            DeliverToAll(EVENT_KEYPRESS, k);
            anyHeld = anyPressed = true;
        }
        if (in.keyReleased[k]) {
            DeliverToAll(EVENT_KEYRELEASE, k);
            anyReleased = true;
        }
    }
    DeliverToAll(EVENT_KEYBOARD, anyHeld ? 1 : 0);
    DeliverToAll(EVENT_KEYPRESS, anyPressed ? 1 : 0);
    DeliverToAll(EVENT_KEYRELEASE, anyReleased ? 1 : 0);
}

void IO_DispatchMouseEvents() {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_MOUSE);
    if (!Window_GetVisible()) return;
    IO_UpdateTouches();
    if (DebugOverlay_IsMouseOver()) return;
    s_mouse.roomX = Input_DeviceRoomX(0);
    s_mouse.roomY = Input_DeviceRoomY(0);
    s_mouse.windowX = static_cast<float>(g_InputState.rawMouseX[0]);
    s_mouse.windowY = static_cast<float>(g_InputState.rawMouseY[0]);
    for (int b = 1; b <= 3; ++b) {
        if (IO_MousePressed(b, 0)) {
            InstanceMouseEvent(3 + b);
            DeliverToAll(EVENT_MOUSE, 52 + b);
        }
    }
    bool anyHeld = false;
    for (int b = 1; b <= 3; ++b) {
        if (IO_MouseDown(b, 0) || IO_MousePressed(b, 0)) {
            InstanceMouseEvent(b - 1);
            DeliverToAll(EVENT_MOUSE, 49 + b);
            anyHeld = true;
        }
    }
    if (!anyHeld) InstanceMouseEvent(kMouseNoButton);
    for (int b = 1; b <= 3; ++b) {
        if (IO_MouseReleased(b, 0)) {
            InstanceMouseEvent(6 + b);
            DeliverToAll(EVENT_MOUSE, 55 + b);
        }
    }
    MouseEnterLeave();
    if (IO_WheelUp(0)) DeliverToAll(EVENT_MOUSE, kGlobalWheelUp);
    if (IO_WheelDown(0)) DeliverToAll(EVENT_MOUSE, kGlobalWheelDown);
}
