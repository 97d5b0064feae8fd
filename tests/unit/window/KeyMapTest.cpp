#include "Linux/PendingInput.h"
#include <gtest/gtest.h>

namespace {

struct KeysymCase {
    unsigned long keysym;
    unsigned int keycode;
    int key;
};

TEST(X11KeysymToKey, MapsKeysymsBeforeKeycodes) {
    const KeysymCase cases[] = {
        {'a', 38, 65},        {'A', 38, 65},        {'z', 0, 90},        {'Z', 0, 90},
        {' ', 65, 32},        {0x23, 0, 222},       {0x27, 0, 192},      {0x2C, 0, 188},
        {0x3B, 0, 186},       {0x5B, 0, 219},       {0x60, 0, 223},      {0xFF67, 0, 93},
        {0xFF08, 22, 8},      {0xFF0D, 36, 13},     {0xFF1B, 9, 27},     {0xFF51, 0, 37},
        {0xFF54, 0, 40},      {0xFFFF, 0, 46},      {0xFF9F, 0, 110},    {0xFFB0, 0, 96},
        {0xFFB9, 0, 105},     {0xFFAF, 0, 111},     {0xFFBE, 0, 112},    {0xFFC7, 0, 121},
        {0xFFC8, 95, 128},    {0xFFC9, 96, 129},    {0xFFE1, 50, 160},   {0xFFE4, 0, 163},
        {0xFFE5, 0, 20},      {0xFFE9, 0, 164},     {0xFFEA, 0, 165},    {0xFE03, 0, 165},
        {0xFFEC, 0, 92},      {0x1008FF11, 0, 174}, {0x1008FF17, 0, 176},
    };
    for (const KeysymCase& c : cases) {
        EXPECT_EQ(X11_KeysymToKey(c.keysym, c.keycode), c.key) << std::hex << "keysym 0x" << c.keysym;
    }
}

TEST(X11KeysymToKey, FallsBackToKeyboardPosition) {
    // Digits have no keysym entry: the digit row maps by keycode.
    EXPECT_EQ(X11_KeysymToKey('1', 10), 49);
    EXPECT_EQ(X11_KeysymToKey('0', 19), 48);
    // Cyrillic letters take the Latin letter at the same position.
    EXPECT_EQ(X11_KeysymToKey(0x6CA /* Cyrillic_shorti */, 24), 81);
    EXPECT_EQ(X11_KeysymToKey(0x6C6 /* Cyrillic_ef */, 38), 65);
    EXPECT_EQ(X11_KeysymToKey(0x6D1 /* Cyrillic_ya */, 52), 90);
    EXPECT_EQ(X11_KeysymToKey(0x6D8 /* Cyrillic_softsign */, 58), 77);
    // Holes of the position table, and keycodes outside it, are unknown.
    EXPECT_EQ(X11_KeysymToKey(0x6B0, 20), 0);
    EXPECT_EQ(X11_KeysymToKey(0x6B0, 9), 0);
    EXPECT_EQ(X11_KeysymToKey(0x6B0, 59), 0);
    EXPECT_EQ(X11_KeysymToKey(0xFFFFFF, 200), 0);
}

}  // namespace
