#pragma once
// On-screen virtual keys: up to 128 rectangles in GUI coordinates that a
// touch drives like a key (or a system-mouse button). Touches arrive in the
// touch slots, which nothing fills on this platform, so the keys can exist
// but are never touched here.
#include <cstdint>

constexpr int VIRTUAL_KEY_COUNT = 128;
constexpr uint16_t VIRTUAL_KEY_IN_USE = 1;
constexpr uint16_t VIRTUAL_KEY_SHOWN = 2;

struct VirtualKey {
    uint16_t flags;
    uint16_t slot;  // the script handle is slot + 1
    int32_t left, top, right, bottom;
    int32_t width, height;
    int32_t reserved[2];
    int32_t keyCode;
    int32_t mouseButton;  // with key code 0: the system-mouse button it drives
};

struct TouchSlot {
    int32_t state;  // negative: touched since the last poll
    int32_t x, y;   // window pixels
    int32_t unused[2];
};

// The table as a saved game holds it (IO_ReadState, IO.h): `present` is
// false for a block of another version, which leaves the table alone.
struct SavedVirtualKeys {
    bool present = false;
    int32_t count = 0;
    VirtualKey keys[VIRTUAL_KEY_COUNT] = {};
};

extern VirtualKey* g_VirtualKeys;  // null before IO_Init and after IO_Shutdown
extern TouchSlot g_TouchSlots[VIRTUAL_KEY_COUNT];

void IO_VirtualKeysCreate();
void IO_VirtualKeysFree();
// The first free slot, or -1.
int IO_VirtualKeyAlloc();
void IO_VirtualKeyDelete(int slot);
void IO_VirtualKeysClear();
void IO_UpdateVirtualKeys();
// Draws the shown keys over the finished frame; nothing (and no render
// state touched) while none is shown.
void IO_DrawVirtualKeys();
