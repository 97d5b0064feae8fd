#pragma once
// The input and dialog services that the platform layer, the start-up, the
// loader and the error report call. Their stand-in bodies are in
// IO_StandIns.cpp until the input subsystem provides them; the key remapping
// is real (IO_KeyMap.cpp).
#include <cstdint>

class IniFile;

// ---- The frame's input tables (what the platform layer writes into) ----
constexpr int INPUT_DEVICE_COUNT = 10;
constexpr int INPUT_BUTTON_COUNT = 5;
constexpr int INPUT_TEXT_LENGTH = 1025;

struct InputDeviceButtons {
    int32_t lastButton;
    int32_t currentButton;
    uint8_t down[INPUT_BUTTON_COUNT];     // index: button number - 1
    uint8_t pressed[INPUT_BUTTON_COUNT];
    uint8_t released[INPUT_BUTTON_COUNT];
};

struct InputState {
    int32_t lastChar;
    int32_t typedText[INPUT_TEXT_LENGTH];
    int32_t lastKey;
    int32_t currentKey;
    uint8_t keyDown[256];
    uint8_t keyPressed[256];
    uint8_t keyReleased[256];
    InputDeviceButtons devices[INPUT_DEVICE_COUNT];
    uint8_t wheelUp;
    uint8_t wheelDown;
    float wheelAmount;
    float wheelAmountSecond;
    int32_t windowMouseX;   // window mouse of device 0
    int32_t windowMouseY;
    int32_t rawMouseX[INPUT_DEVICE_COUNT];
    int32_t rawMouseY[INPUT_DEVICE_COUNT];
};

extern InputState g_InputState;

// The input values scripts read and write: `mouse_button`,
// `mouse_lastbutton`, `keyboard_key`, `keyboard_lastkey`,
// `keyboard_lastchar`, `keyboard_string` (at most 1024 characters of UTF-8)
// and `cursor_sprite` (-1: the system cursor).
extern int32_t IO_MouseButton;
extern int32_t IO_MouseLastButton;
extern int32_t IO_KeyboardKey;
extern int32_t IO_KeyboardLastKey;
extern char IO_KeyboardLastChar;
constexpr int kKeyboardStringSize = 4 * 1024 + 1;
extern char IO_KeyboardString[kKeyboardStringSize];
extern int32_t IO_CursorSprite;

// The game's key remapping (keyboard_set_map); codes above 255 pass through.
int IO_KeyMapGet(int key);
void IO_KeyMapSet(int key, int mapped);

// Arms the input poll's skip of the first mouse delta after a lock change.
void IO_SkipNextMouseDelta();
int IO_GetMouseDeltaX();
int IO_GetMouseDeltaY();

// ---- Start-up and shutdown ----
void IO_Init();
void IO_Shutdown();
// Forgets every key and button held (after an error report).
void IO_Clear();
void LinuxGamepad_Init();
// The options file's touch and input keys.
void Options_ReadTouchKeys(IniFile* ini);
void Gesture_FreeAll();
void InputQuery_Builtins();
void Gamepad_RegisterBuiltins();

// ---- Dialogs ----
// Creates the record through which error reports reach the error dialog.
void ErrorForm_Create();
// Completion of queued asynchronous dialog requests.
void InputQuery_SetResult(int requestId, int status, char* text);
void InputQuery_SetLoginResult(int requestId, int userNameLength, char* text);
