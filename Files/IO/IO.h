#pragma once
// The frame's input state and the input services that the platform layer,
// the frame loop, the loader and the error report call. The platform's X11
// handlers write the pending tables (Linux/PendingInput.h); once per frame
// IO_Update turns them into this record, and everything that reads input
// (event passes, built-ins, variables) reads only this record.
#include <cstdint>

class IniFile;

// ---- The frame's input tables ----
constexpr int INPUT_DEVICE_COUNT = 10;
constexpr int INPUT_BUTTON_COUNT = 5;
constexpr int INPUT_TEXT_LENGTH = 1025;  // 1024 characters and the terminator
constexpr int INPUT_KEY_COUNT = 256;

// Device 0 is the system mouse; devices 1 to 9 are only filled by playback.
struct InputDeviceButtons {
    int32_t lastButton;
    int32_t currentButton;
    uint8_t down[INPUT_BUTTON_COUNT];  // index: button number - 1
    uint8_t pressed[INPUT_BUTTON_COUNT];
    uint8_t released[INPUT_BUTTON_COUNT];
};

// Edge tables (pressed, released, wheel) live for exactly one frame:
// IO_Update clears them before it merges or replays the next frame.
struct InputState {
    int32_t lastChar;
    int32_t typedText[INPUT_TEXT_LENGTH];  // code points, zero-terminated
    int32_t lastKey;
    int32_t currentKey;
    uint8_t keyDown[INPUT_KEY_COUNT];
    uint8_t keyPressed[INPUT_KEY_COUNT];
    uint8_t keyReleased[INPUT_KEY_COUNT];
    // Only the input recorder's playback sets these; the keyboard pass reads them.
    uint8_t anyKeyPressed;
    uint8_t anyKeyReleased;
    uint8_t anyKeyHeld;
    InputDeviceButtons devices[INPUT_DEVICE_COUNT];
    uint8_t wheelUp[INPUT_DEVICE_COUNT];
    uint8_t wheelDown[INPUT_DEVICE_COUNT];
    float wheelDeltaX[INPUT_DEVICE_COUNT];  // never set on this platform
    float wheelDeltaY[INPUT_DEVICE_COUNT];  // +1 per notch up, -1 per notch down
    int32_t windowMouseX;  // system mouse in client pixels
    int32_t windowMouseY;
    int32_t mouseDeltaX;
    int32_t mouseDeltaY;
    int32_t skipDeltaFrames;  // coming frames whose delta is forced to zero
    int32_t previousMouseX;
    int32_t previousMouseY;
    int32_t rawMouseX[INPUT_DEVICE_COUNT];  // window position per device
    int32_t rawMouseY[INPUT_DEVICE_COUNT];
};

extern InputState g_InputState;

// `cursor_sprite` (-1: the system cursor).
extern int32_t IO_CursorSprite;

// ---- Start-up, shutdown and the frame ----
void IO_Init();
void IO_Shutdown();
// Forgets typed text, keys and the system mouse's buttons and wheel (current
// and pending); wheel deltas, devices 1 to 9 and the key map stay.
void IO_Clear();
// Once per frame before the update pass.
void IO_Update();

// ---- The input block of a saved game: the virtual-key table ----
class BufferStateStream;
struct SavedVirtualKeys;
void IO_SaveState(BufferStateStream& stream);
// Reads the block; false when the stream is damaged (a count beyond the
// table, a slot index outside it, bytes missing). A block of another
// version reads as no keys: `keys` stays without a table.
bool IO_ReadState(BufferStateStream& stream, SavedVirtualKeys* keys);
// Replaces the table with the block's keys; false, changing nothing, for
// a block of another version.
bool IO_ApplyState(const SavedVirtualKeys& keys);

// ---- Queries (false outside the tables) ----
bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
void IO_KeyClear(int key);
bool IO_MouseDown(int button, int device);
bool IO_MousePressed(int button, int device);
bool IO_MouseReleased(int button, int device);
bool IO_WheelUp(int device);
bool IO_WheelDown(int device);
void IO_MouseClear(int button, int device);
int IO_GetLastButton(int device);
int IO_GetButton(int device);
void IO_SetLastButton(int device, int button);
void IO_SetButton(int device, int button);

// The script-facing answers of the check built-ins: key 0 "no key", 1 "any
// key"; button -1 "any button", 0 "no button".
bool Keyboard_Check(int key);
bool Keyboard_CheckPressed(int key);
bool Keyboard_CheckReleased(int key);
bool Mouse_CheckButton(int button, int device);
bool Mouse_CheckButtonPressed(int button, int device);
bool Mouse_CheckButtonReleased(int button, int device);

// The game's key remapping (keyboard_set_map); codes outside 0..255 pass through.
int IO_KeyMapGet(int key);
void IO_KeyMapSet(int key, int mapped);
void IO_ResetKeyMap();

// Arms the input poll's skip of the first mouse delta after a lock change.
void IO_SkipNextMouseDelta();
int IO_GetMouseDeltaX();
int IO_GetMouseDeltaY();

// ---- Touch gestures ----
// The mouse pass's touch step: tracks held devices as touches, recognises
// gestures and delivers their events; nothing at all in a game without a
// gesture event.
void IO_UpdateTouches();
// Deletes every gesture, touch and queued gesture event (shutdown).
void Gesture_ClearAll();
// The gesture settings' built-ins (run by InputQuery_Builtins).
void Gesture_RegisterBuiltins();

// ---- Other subsystems' start-up hooks ----
void LinuxGamepad_Init();
// The options file's touch keys: "CLICK_ON_TAP" of section "IPAD_OPTIONS"
// (0 when the file lacks it); without a file the option keeps its value.
void Options_ReadTouchKeys(IniFile* ini);
// The click-on-tap option of touch input.
extern int32_t ClickOnTap;
void InputQuery_Builtins();
void Gamepad_RegisterBuiltins();

// ---- Dialogs ----
// Creates the record through which error reports reach the error dialog.
void ErrorForm_Create();
// Completion of queued asynchronous dialog requests (the text is taken over).
void InputQuery_SetResult(int requestId, int status, char* text);
void InputQuery_SetLoginResult(int requestId, int userNameLength, char* text);
