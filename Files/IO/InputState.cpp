// The frame's input record: its queries, the check built-ins' answers and
// the clears that scripts, dialogs and room starts ask for.
#include "Files/IO/IO.h"
#include "Linux/PendingInput.h"
#include <cstring>

InputState g_InputState;
int32_t IO_CursorSprite = -1;

namespace {

bool ValidKey(int key) { return key >= 0 && key < INPUT_KEY_COUNT; }
bool ValidButton(int button) { return button >= 1 && button <= INPUT_BUTTON_COUNT; }
bool ValidDevice(int device) { return device >= 0 && device < INPUT_DEVICE_COUNT; }

// Key 1 "any key", key 0 "no key", 2 to 255 the entry, anything else 0.
bool CheckKeyTable(const uint8_t* table, int key) {
    if (key == 0 || key == 1) {
        bool any = false;
        for (int k = 0; k < INPUT_KEY_COUNT && !any; ++k) any = table[k] != 0;
        return key == 1 ? any : !any;
    }
    return ValidKey(key) && table[key] != 0;
}

// Button -1 "any button", 0 "no button", 1 to 5 the flag; a device outside
// the table has nothing set.
bool CheckButtonFlags(const uint8_t* flags, int button) {
    if (button == -1 || button == 0) {
        bool any = false;
        for (int b = 0; b < INPUT_BUTTON_COUNT; ++b) any = any || flags[b] != 0;
        return button == -1 ? any : !any;
    }
    return ValidButton(button) && flags[button - 1] != 0;
}

const uint8_t* NoButtons() {
    static const uint8_t none[INPUT_BUTTON_COUNT] = {};
    return none;
}

}  // namespace

void IO_Clear() {
    InputState& in = g_InputState;
    PendingInputState& p = g_PendingInput;
    in.typedText[0] = 0;
    p.typedText[0] = 0;
    p.typedLength = 0;
    in.lastChar = p.lastChar = 0;
    in.lastKey = p.lastKey = 0;
    in.currentKey = p.currentKey = 0;
    p.previousKey = 0;
    in.anyKeyPressed = in.anyKeyReleased = in.anyKeyHeld = 0;
    std::memset(in.keyDown, 0, sizeof in.keyDown);
    std::memset(in.keyPressed, 0, sizeof in.keyPressed);
    std::memset(in.keyReleased, 0, sizeof in.keyReleased);
    std::memset(p.keyDown, 0, sizeof p.keyDown);
    std::memset(p.keyPressed, 0, sizeof p.keyPressed);
    std::memset(p.keyReleased, 0, sizeof p.keyReleased);
    InputDeviceButtons& mouse = in.devices[0];
    mouse.lastButton = p.lastButton = 0;
    mouse.currentButton = p.currentButton = 0;
    std::memset(mouse.down, 0, sizeof mouse.down);
    std::memset(mouse.pressed, 0, sizeof mouse.pressed);
    std::memset(mouse.released, 0, sizeof mouse.released);
    std::memset(p.buttonDown, 0, sizeof p.buttonDown);
    std::memset(p.buttonPressed, 0, sizeof p.buttonPressed);
    std::memset(p.buttonReleased, 0, sizeof p.buttonReleased);
    in.wheelUp[0] = in.wheelDown[0] = 0;
    p.wheelUp = p.wheelDown = 0;
}

bool IO_KeyDown(int key) { return ValidKey(key) && g_InputState.keyDown[key] != 0; }
bool IO_KeyPressed(int key) { return ValidKey(key) && g_InputState.keyPressed[key] != 0; }
bool IO_KeyReleased(int key) { return ValidKey(key) && g_InputState.keyReleased[key] != 0; }

void IO_KeyClear(int key) {
    if (!ValidKey(key)) return;
    InputState& in = g_InputState;
    PendingInputState& p = g_PendingInput;
    in.keyDown[key] = in.keyPressed[key] = in.keyReleased[key] = 0;
    p.keyDown[key] = p.keyPressed[key] = p.keyReleased[key] = 0;
}

bool IO_MouseDown(int button, int device) {
    return ValidButton(button) && ValidDevice(device) && g_InputState.devices[device].down[button - 1] != 0;
}
bool IO_MousePressed(int button, int device) {
    return ValidButton(button) && ValidDevice(device) && g_InputState.devices[device].pressed[button - 1] != 0;
}
bool IO_MouseReleased(int button, int device) {
    return ValidButton(button) && ValidDevice(device) && g_InputState.devices[device].released[button - 1] != 0;
}
bool IO_WheelUp(int device) { return ValidDevice(device) && g_InputState.wheelUp[device] != 0; }
bool IO_WheelDown(int device) { return ValidDevice(device) && g_InputState.wheelDown[device] != 0; }

void IO_MouseClear(int button, int device) {
    if (!ValidButton(button) || !ValidDevice(device)) return;
    InputDeviceButtons& d = g_InputState.devices[device];
    d.down[button - 1] = d.pressed[button - 1] = d.released[button - 1] = 0;
    if (device == 0) {
        PendingInputState& p = g_PendingInput;
        p.buttonDown[button - 1] = p.buttonPressed[button - 1] = p.buttonReleased[button - 1] = 0;
    }
}

int IO_GetLastButton(int device) { return ValidDevice(device) ? g_InputState.devices[device].lastButton : 0; }
int IO_GetButton(int device) { return ValidDevice(device) ? g_InputState.devices[device].currentButton : 0; }
void IO_SetLastButton(int device, int button) {
    if (ValidDevice(device) && ValidButton(button)) g_InputState.devices[device].lastButton = button;
}
void IO_SetButton(int device, int button) {
    if (ValidDevice(device) && ValidButton(button)) g_InputState.devices[device].currentButton = button;
}

bool Keyboard_Check(int key) { return CheckKeyTable(g_InputState.keyDown, key); }
bool Keyboard_CheckPressed(int key) { return CheckKeyTable(g_InputState.keyPressed, key); }
bool Keyboard_CheckReleased(int key) { return CheckKeyTable(g_InputState.keyReleased, key); }

bool Mouse_CheckButton(int button, int device) {
    return CheckButtonFlags(ValidDevice(device) ? g_InputState.devices[device].down : NoButtons(), button);
}
bool Mouse_CheckButtonPressed(int button, int device) {
    return CheckButtonFlags(ValidDevice(device) ? g_InputState.devices[device].pressed : NoButtons(), button);
}
bool Mouse_CheckButtonReleased(int button, int device) {
    return CheckButtonFlags(ValidDevice(device) ? g_InputState.devices[device].released : NoButtons(), button);
}
