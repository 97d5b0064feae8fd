/*
 * Collects key, button, wheel and text events in g_PendingInput as they arrive and hands them to
 * g_InputState in one merge per frame. Key and button handlers keep a held flag plus press and
 * release marks. The merge copies the held flags, ORs the marks into the frame tables and then
 * clears the pending marks, so that one event is not delivered twice. Held state, current key and
 * typed text stay for the next frame. No lock is taken here, so the handlers and the merge must
 * not run at the same time.
 */
#include "Linux/PendingInput.h"
#include "Files/Debug/Debug.h"
#include "Files/IO/IO.h"
#include <cstring>

PendingInputState g_PendingInput;

namespace {

// First code point of a zero-terminated UTF-8 text; 0 for an empty text.
// A sequence cut short by the terminator gives what its lead byte says.
int FirstCodePoint(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (s == nullptr || s[0] == 0) return 0;
    int extra = 0;
    // A byte that is no multi-byte lead, ASCII included, is returned as it is.
    int value = s[0];
    if ((s[0] & 0xE0) == 0xC0) { extra = 1; value = s[0] & 0x1F; }
    else if ((s[0] & 0xF0) == 0xE0) { extra = 2; value = s[0] & 0x0F; }
    else if ((s[0] & 0xF8) == 0xF0) { extra = 3; value = s[0] & 0x07; }
    for (int i = 1; i <= extra; ++i) {
        if (s[i] == 0) break;
        // Each following byte adds its low six bits: C3 A9 starts as 3 and gives 3 * 64 + 41 =
        // 233.
        value = (value << 6) | (s[i] & 0x3F);
    }
    return value;
}

// Typed-text rules shared by the X11 handler and the keyboard built-in.
void AppendTyped(int code, int ch) {
    PendingInputState& p = g_PendingInput;
    // A full text restarts with its last character at index 0. At length 1023 the length drops to
    // 1, which leaves room for the new character and the terminator.
    if (p.typedLength >= PENDING_TEXT_MAX_CHARS) {
        p.typedText[0] = p.typedText[p.typedLength - 1];
        p.typedLength = 1;
    }
    // Key code 8 removes the last character and stores nothing, whatever ch holds.
    if (code == 8) {
        if (p.typedLength > 0) --p.typedLength;
    } else if (ch != 0) {
        p.typedText[p.typedLength++] = ch;
    }
    p.typedText[p.typedLength] = 0;
}

void KeyDown(int key) {
    PendingInputState& p = g_PendingInput;
    if (key < 0 || key > 255) return;
    // Remembers the key that was current so that KeyUp can return to it: hold 37, press 39,
    // release 39, and currentKey is 37 again.
    if (p.currentKey != p.previousKey) p.previousKey = p.currentKey;
    p.lastKey = key;
    p.currentKey = key;
    // Repeated downs of a held key are not presses; the mark needs a change from up to down.
    if (!p.keyDown[key]) p.keyPressed[key] = 1;
    p.keyDown[key] = 1;
}

void KeyUp(int key) {
    PendingInputState& p = g_PendingInput;
    if (key < 0 || key > 255) return;
    if (key == p.currentKey) {
        const int previous = p.previousKey;
        // The older key takes over only while it is still held; the range test comes first because
        // the value is used as an index.
        const bool previousHeld = previous != key && previous >= 0 && previous <= 255 && p.keyDown[previous];
        p.currentKey = previousHeld ? previous : 0;
    }
    // A press not merged yet stays: a tap shorter than a frame still gives
    // its press and its release in the next frame.
    p.keyDown[key] = 0;
    p.keyReleased[key] = 1;
}

// Mouse codes 8 and 9 are the fourth and fifth buttons; 0 for anything else
// that is not a button 1 to 5.
int ButtonOfCode(int code) {
    // Both callers deal with wheel codes 4 and 5 before asking, so those never reach this point as
    // buttons. Codes 6 and 7 give 0 and are dropped.
    if (code == 8) return 4;
    if (code == 9) return 5;
    return code >= 1 && code <= 5 ? code : 0;
}

}  // namespace

void Platform_KeyDown(unsigned long keysym, unsigned int keycode) {
    KeyDown(IO_KeyMapGet(X11_KeysymToKey(keysym, keycode)));
}

void Platform_KeyUp(unsigned long keysym, unsigned int keycode) {
    KeyUp(IO_KeyMapGet(X11_KeysymToKey(keysym, keycode)));
}

void Platform_KeyDownCode(int key) { KeyDown(IO_KeyMapGet(key)); }

void Platform_KeyUpCode(int key) { KeyUp(IO_KeyMapGet(key)); }

void Platform_TypeText(unsigned long keysym, unsigned int keycode, const char* text) {
    // This code does not go through the key map, unlike in Platform_KeyDown, so key 8 still erases
    // text when the map sends it elsewhere.
    const int code = X11_KeysymToKey(keysym, keycode);
    const int ch = FirstCodePoint(text);
    // A key that produces no text leaves the last character alone.
    if (ch != 0) g_PendingInput.lastChar = ch;
    AppendTyped(code, ch);
    DebugOverlay_TypeText(ch);
}

void Platform_TypeChar(int key, int ch) {
    if (ch != 0) g_PendingInput.lastChar = ch;
    AppendTyped(key, ch);
}

void Platform_MouseDown(int code) {
    PendingInputState& p = g_PendingInput;
    if (code == 4) {
        p.wheelUp = 1;
        // Steps add up until the merge: two up and one down give 1.0 with both direction flags
        // set.
        p.wheelAmount += 1.0f;
        return;
    }
    if (code == 5) {
        p.wheelDown = 1;
        p.wheelAmount -= 1.0f;
        return;
    }
    const int button = ButtonOfCode(code);
    if (button == 0) return;
    p.lastButton = button;
    p.currentButton = button;
    if (!p.buttonDown[button - 1]) p.buttonPressed[button - 1] = 1;
    p.buttonDown[button - 1] = 1;
}

void Platform_MouseUp(int code) {
    PendingInputState& p = g_PendingInput;
    if (code == 4 || code == 5) return;
    const int button = ButtonOfCode(code);
    if (button == 0) return;
    p.currentButton = 0;
    // As for keys, a click between two frames keeps its press.
    p.buttonDown[button - 1] = 0;
    p.buttonReleased[button - 1] = 1;
}

void Platform_SetMousePosition(int x, int y) {
    g_PendingInput.mouseX = x;
    g_PendingInput.mouseY = y;
}

namespace {

// The first merge takes over what the frame tables already hold, so that a
// restart keeps the input that was pending.
void AdoptFrameTables() {
    PendingInputState& p = g_PendingInput;
    const InputState& in = g_InputState;
    const InputDeviceButtons& mouse = in.devices[0];
    p.lastChar = in.lastChar;
    std::memcpy(p.typedText, in.typedText, sizeof p.typedText);
    // The frame tables carry no length, so it is counted from the text and then cut to the limit
    // that AppendTyped relies on.
    p.typedLength = 0;
    while (p.typedLength < PENDING_TEXT_LENGTH - 1 && p.typedText[p.typedLength] != 0) ++p.typedLength;
    if (p.typedLength > PENDING_TEXT_MAX_CHARS) p.typedLength = PENDING_TEXT_MAX_CHARS;
    p.typedText[p.typedLength] = 0;
    p.lastKey = in.lastKey;
    p.currentKey = in.currentKey;
    std::memcpy(p.keyDown, in.keyDown, sizeof p.keyDown);
    std::memcpy(p.keyPressed, in.keyPressed, sizeof p.keyPressed);
    std::memcpy(p.keyReleased, in.keyReleased, sizeof p.keyReleased);
    p.lastButton = mouse.lastButton;
    p.currentButton = mouse.currentButton;
    std::memcpy(p.buttonDown, mouse.down, sizeof p.buttonDown);
    std::memcpy(p.buttonPressed, mouse.pressed, sizeof p.buttonPressed);
    std::memcpy(p.buttonReleased, mouse.released, sizeof p.buttonReleased);
    p.wheelUp = in.wheelUp[0];
    p.wheelDown = in.wheelDown[0];
    p.wheelAmount = in.wheelDeltaY[0];
    p.secondAmount = in.wheelDeltaX[0];
    p.initialised = 1;
}

// Finds a table entry through the key map. A key mapped outside 0 to 255 reads as 0, and a write
// to it lands in a scratch byte.
uint8_t& KeyEntry(uint8_t* table, int key) {
    static uint8_t ignored;
    const int mapped = IO_KeyMapGet(key);
    if (mapped < 0 || mapped > 255) return ignored = 0;
    return table[mapped];
}

// Left and right modifier keys also drive the side-less key code.
void CombineSidedKey(int left, int right, int combined) {
    PendingInputState& p = g_PendingInput;
    uint8_t* tables[] = {p.keyPressed, p.keyReleased, p.keyDown};
    for (uint8_t* table : tables) {
        const uint8_t value = KeyEntry(table, left) | KeyEntry(table, right);
        // Assigned, not ORed, so the combined key goes up once both sides are up.
        KeyEntry(table, combined) = value;
    }
}

}  // namespace

void Platform_MergePendingInput() {
    PendingInputState& p = g_PendingInput;
    InputState& in = g_InputState;
    if (!p.initialised) AdoptFrameTables();

    in.windowMouseX = p.mouseX;
    in.windowMouseY = p.mouseY;
    in.rawMouseX[0] = p.mouseX;
    in.rawMouseY[0] = p.mouseY;

    // Must run before the copies below, or the frame would see the combined keys one merge late.
    CombineSidedKey(160, 161, 16);
    CombineSidedKey(162, 163, 17);
    CombineSidedKey(164, 165, 18);

    in.lastChar = p.lastChar;
    std::memcpy(in.typedText, p.typedText, sizeof in.typedText);
    in.lastKey = p.lastKey;
    in.currentKey = p.currentKey;
    std::memcpy(in.keyDown, p.keyDown, sizeof in.keyDown);
    for (int k = 0; k < 256; ++k) {
        // ORed so that marks already in the frame tables survive.
        in.keyPressed[k] |= p.keyPressed[k];
        in.keyReleased[k] |= p.keyReleased[k];
    }

    InputDeviceButtons& mouse = in.devices[0];
    mouse.lastButton = p.lastButton;
    mouse.currentButton = p.currentButton;
    std::memcpy(mouse.down, p.buttonDown, sizeof mouse.down);
    for (int b = 0; b < 5; ++b) {
        mouse.pressed[b] |= p.buttonPressed[b];
        mouse.released[b] |= p.buttonReleased[b];
    }
    in.wheelUp[0] = p.wheelUp;
    in.wheelDown[0] = p.wheelDown;
    in.wheelDeltaY[0] = p.wheelAmount;
    in.wheelDeltaX[0] = p.secondAmount;

    std::memset(p.keyPressed, 0, sizeof p.keyPressed);
    std::memset(p.keyReleased, 0, sizeof p.keyReleased);
    std::memset(p.buttonPressed, 0, sizeof p.buttonPressed);
    std::memset(p.buttonReleased, 0, sizeof p.buttonReleased);
    p.wheelUp = 0;
    p.wheelDown = 0;
    p.wheelAmount = 0.0f;
    p.secondAmount = 0.0f;
}
