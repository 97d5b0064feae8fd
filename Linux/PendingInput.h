#pragma once
// The platform's pending input tables: written by the X11 event handlers and
// the keyboard built-ins, merged into the frame's input tables once per frame.
#include <cstdint>

constexpr int PENDING_TEXT_LENGTH = 1025;
constexpr int PENDING_TEXT_MAX_CHARS = 1023;

struct PendingInputState {
    int32_t lastChar;
    int32_t typedText[PENDING_TEXT_LENGTH];
    int32_t typedLength;
    int32_t lastKey;
    int32_t currentKey;
    int32_t previousKey;
    uint8_t keyDown[256];
    uint8_t keyPressed[256];
    uint8_t keyReleased[256];
    int32_t lastButton;
    int32_t currentButton;
    uint8_t buttonDown[5];       // index: button number - 1
    uint8_t buttonReleased[5];
    uint8_t buttonPressed[5];
    uint8_t wheelUp;
    uint8_t wheelDown;
    float wheelAmount;
    float secondAmount;
    int32_t mouseX;
    int32_t mouseY;
    uint8_t initialised;
};

extern PendingInputState g_PendingInput;

// Key code 0 to 255 of an X keysym, falling back to the keyboard position of
// the hardware keycode; 0 when neither is known.
int X11_KeysymToKey(unsigned long keysym, unsigned int keycode);

void Platform_KeyDown(unsigned long keysym, unsigned int keycode);
void Platform_KeyUp(unsigned long keysym, unsigned int keycode);
void Platform_TypeText(unsigned long keysym, unsigned int keycode, const char* text);
void Platform_KeyDownCode(int key);
void Platform_KeyUpCode(int key);
void Platform_TypeChar(int key, int ch);
void Platform_MouseDown(int code);
void Platform_MouseUp(int code);
void Platform_SetMousePosition(int x, int y);

// Once per frame, from the input poll.
void Platform_MergePendingInput();
