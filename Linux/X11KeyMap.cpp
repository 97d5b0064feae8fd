/*
 * Turns an X keysym into the runner's key code in three stages. Letters, keypad digits and
 * function keys are computed from their contiguous ranges, other known keysyms are looked up in a
 * table, and what remains is judged by the hardware keycode. The keycode comes last, so a layout's
 * own meaning for a key wins over the key's position.
 */
#include "Linux/PendingInput.h"

namespace {

struct KeysymKey {
    unsigned long keysym;
    int key;
};

// Keysyms that are not letters, in the order of the key-code table.
constexpr KeysymKey kKeysymKeys[] = {
    {0x20, 32},
    {0x23, 222}, {0x27, 192}, {0x2C, 188}, {0x2D, 189}, {0x2E, 190}, {0x2F, 191}, {0x3B, 186}, {0x3D, 187},
    {0x5B, 219}, {0x5C, 220}, {0x5D, 221}, {0x60, 223},
    {0x12, 93}, {0xFF67, 93},
    {0xFF08, 8}, {0xFF09, 9}, {0xFF0D, 13}, {0xFF13, 19}, {0xFF1B, 27},
    {0xFF50, 36}, {0xFF51, 37}, {0xFF52, 38}, {0xFF53, 39}, {0xFF54, 40},
    {0xFF55, 33}, {0xFF56, 34}, {0xFF57, 35}, {0xFF63, 45}, {0xFFFF, 46},
    {0xFF95, 103}, {0xFF96, 100}, {0xFF97, 104}, {0xFF98, 102}, {0xFF99, 98}, {0xFF9A, 105},
    {0xFF9B, 99}, {0xFF9C, 97}, {0xFF9D, 101}, {0xFF9E, 96}, {0xFF9F, 110},
    {0xFFAA, 106}, {0xFFAB, 107}, {0xFFAD, 109}, {0xFFAE, 110}, {0xFFAF, 111},
    {0xFFC8, 128}, {0xFFC9, 129},
    {0xFFE1, 160}, {0xFFE2, 161}, {0xFFE3, 162}, {0xFFE4, 163},
    {0xFFE5, 20},
    {0xFFE9, 164}, {0xFFEA, 165}, {0xFE03, 165},
    {0xFFEB, 91}, {0xFFEC, 92},
    {0x1008FF11, 174}, {0x1008FF12, 173}, {0x1008FF13, 175}, {0x1008FF14, 179},
    {0x1008FF15, 178}, {0x1008FF16, 177}, {0x1008FF17, 176},
};

// Hardware keycodes 10 to 58: the digit row and the three letter rows of a
// standard keyboard, so that layouts without Latin letters still map.
constexpr int kFirstKeycode = 10;
// Indexed by keycode minus 10, with zeros padding the gaps between the rows. Removing one would
// shift the rows after it: keycode 38 is index 28, which gives 65.
constexpr int kKeycodeKeys[] = {
    49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 0, 0, 0, 0,
    81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 0, 0, 0, 0,
    65, 83, 68, 70, 71, 72, 74, 75, 76, 0, 0, 0, 0, 0,
    90, 88, 67, 86, 66, 78, 77,
};

}  // namespace

int X11_KeysymToKey(unsigned long keysym, unsigned int keycode) {
    if (keysym >= 0x41 && keysym <= 0x5A) return static_cast<int>(keysym);
    // Lower-case letters share the capitals' codes: 0x61 becomes 0x41, which is 65.
    if (keysym >= 0x61 && keysym <= 0x7A) return static_cast<int>(keysym - 0x20);
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return static_cast<int>(keysym - 0xFFB0) + 96;
    if (keysym >= 0xFFBE && keysym <= 0xFFC7) return static_cast<int>(keysym - 0xFFBE) + 112;
    for (const KeysymKey& entry : kKeysymKeys) {
        if (entry.keysym == keysym) return entry.key;
    }
    constexpr unsigned int count = sizeof kKeycodeKeys / sizeof kKeycodeKeys[0];
    // Both bounds are checked before indexing; with 49 entries, keycodes 10 to 58 qualify. A
    // padded gap returns 0, the same answer as an unknown key.
    if (keycode >= kFirstKeycode && keycode < kFirstKeycode + count) return kKeycodeKeys[keycode - kFirstKeycode];
    return 0;
}
