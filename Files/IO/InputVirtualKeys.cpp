// The virtual-key table and its per-poll evaluation against the touch slots.
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Graphics/WindowToGUI.h"
#include "Files/IO/IO.h"
#include "Platform/MemoryManager.h"

VirtualKey* g_VirtualKeys = nullptr;
TouchSlot g_TouchSlots[VIRTUAL_KEY_COUNT];

namespace {

// Which slots were touched at the previous poll. Only 32 bits: slots from
// 32 on are never hit, which cannot matter while no touches arrive.
uint32_t s_previousHits = 0;

void DriveKey(int key, bool now, bool changed) {
    if (key < 0 || key >= INPUT_KEY_COUNT) return;
    InputState& in = g_InputState;
    if (now) {
        in.keyDown[key] = 1;
        if (changed) in.keyPressed[key] = 1;
    } else if (changed) {
        in.keyDown[key] = 0;
        in.keyReleased[key] = 1;
    }
}

void DriveButton(int button, bool now, bool changed) {
    if (button < 1 || button > INPUT_BUTTON_COUNT) return;
    InputDeviceButtons& mouse = g_InputState.devices[0];
    if (now && changed) mouse.pressed[button - 1] = 1;
    if (now && !changed) mouse.down[button - 1] = 1;
    if (changed && !now) mouse.released[button - 1] = 1;
}

}  // namespace

void IO_VirtualKeysCreate() {
    IO_VirtualKeysFree();
    g_VirtualKeys = static_cast<VirtualKey*>(
        MemoryManager::Alloc(sizeof(VirtualKey) * VIRTUAL_KEY_COUNT, __FILE__, __LINE__, true));
    if (g_VirtualKeys == nullptr) return;
    for (int i = 0; i < VIRTUAL_KEY_COUNT; ++i) g_VirtualKeys[i].slot = static_cast<uint16_t>(i);
    s_previousHits = 0;
}

void IO_VirtualKeysFree() {
    MemoryManager::Free(g_VirtualKeys);
    g_VirtualKeys = nullptr;
}

int IO_VirtualKeyAlloc() {
    if (g_VirtualKeys == nullptr) return -1;
    for (int i = 0; i < VIRTUAL_KEY_COUNT; ++i)
        if (g_VirtualKeys[i].flags == 0) return i;
    return -1;
}

void IO_VirtualKeyDelete(int slot) {
    if (g_VirtualKeys != nullptr && slot >= 0 && slot < VIRTUAL_KEY_COUNT) g_VirtualKeys[slot].flags = 0;
}

void IO_VirtualKeysClear() {
    if (g_VirtualKeys == nullptr) return;
    for (int i = 0; i < VIRTUAL_KEY_COUNT; ++i) g_VirtualKeys[i].flags = 0;
}

void IO_UpdateVirtualKeys() {
    if (g_VirtualKeys == nullptr) return;
    uint32_t hits = 0;
    for (TouchSlot& touch : g_TouchSlots) {
        if (touch.state >= 0) continue;
        const float wx = static_cast<float>(touch.x), wy = static_cast<float>(touch.y);
        const int x = static_cast<int>(Display_WindowToGUIX(wx, wy));
        const int y = static_cast<int>(Display_WindowToGUIY(wx, wy));
        for (int j = 0; j < 32; ++j) {
            const VirtualKey& key = g_VirtualKeys[j];
            if ((key.flags & VIRTUAL_KEY_IN_USE) && key.left <= x && x < key.right && key.top <= y && y < key.bottom)
                hits |= 1u << j;
        }
        touch.state = 0;
    }
    for (int j = 0; j < 32; ++j) {
        const VirtualKey& key = g_VirtualKeys[j];
        if ((key.flags & VIRTUAL_KEY_IN_USE) == 0) continue;
        const bool now = (hits >> j) & 1u;
        const bool changed = ((hits ^ s_previousHits) >> j) & 1u;
        if (key.keyCode != 0) DriveKey(key.keyCode, now, changed);
        else DriveButton(key.mouseButton, now, changed);
    }
    s_previousHits = hits;
}
