// The game's key remapping: a code 0 to 255 maps to another until it is
// mapped back to itself.
#include "Files/IO/IO.h"

static int s_keyMap[256];
static bool s_keyMapUsed[256];

int IO_KeyMapGet(int key) {
    if (key < 0 || key > 255 || !s_keyMapUsed[key]) return key;
    return s_keyMap[key];
}

void IO_KeyMapSet(int key, int mapped) {
    if (key < 0 || key > 255) return;
    s_keyMapUsed[key] = key != mapped;
    s_keyMap[key] = mapped;
}

void IO_ResetKeyMap() {
    for (int k = 0; k < 256; ++k) {
        s_keyMap[k] = k;
        s_keyMapUsed[k] = false;
    }
}
