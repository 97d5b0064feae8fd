// Keyboard and mouse built-ins: the checks over the frame's input record,
// the key map, simulated key presses, the virtual keyboard (absent on this
// platform) and the clears.
#include "Files/Function/Function_Input.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/IO/IO.h"
#include "Linux/LinuxWindow.h"
#include "Linux/PendingInput.h"

namespace {

bool s_doubleClickEnabled = true;  // kept for scripts; nothing reads it here

void Truth(RValue& result, bool value) { RValue_InitReal(&result, value ? 1.0 : 0.0); }

void F_KeyboardCheck(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Keyboard_Check(Arg_GetInt32(args, 0)));
}
void F_KeyboardCheckPressed(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Keyboard_CheckPressed(Arg_GetInt32(args, 0)));
}
void F_KeyboardCheckReleased(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Keyboard_CheckReleased(Arg_GetInt32(args, 0)));
}

// Goes through the platform's own handlers, so the key is pending until the
// next frame merges it; the low byte is also typed as a character (65
// types "A", 8 deletes the last character).
void F_KeyboardKeyPress(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int key = Arg_GetInt32(args, 0);
    Platform_KeyDownCode(key);
    Platform_TypeChar(key, static_cast<signed char>(key & 0xFF));
}
void F_KeyboardKeyRelease(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Platform_KeyUpCode(Arg_GetInt32(args, 0));
}

void F_KeyboardSetMap(RValue&, CInstance*, CInstance*, int, RValue* args) {
    IO_KeyMapSet(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1));
}
void F_KeyboardGetMap(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, IO_KeyMapGet(Arg_GetInt32(args, 0)));
}
void F_KeyboardUnsetMap(RValue&, CInstance*, CInstance*, int, RValue*) { IO_ResetKeyMap(); }

void F_MouseCheckButton(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Mouse_CheckButton(Arg_GetInt32(args, 0), 0));
}
void F_MouseCheckButtonPressed(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Mouse_CheckButtonPressed(Arg_GetInt32(args, 0), 0));
}
void F_MouseCheckButtonReleased(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Mouse_CheckButtonReleased(Arg_GetInt32(args, 0), 0));
}
void F_MouseWheelUp(RValue& result, CInstance*, CInstance*, int, RValue*) { Truth(result, IO_WheelUp(0)); }
void F_MouseWheelDown(RValue& result, CInstance*, CInstance*, int, RValue*) { Truth(result, IO_WheelDown(0)); }

void F_KeyboardVirtualHeight(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 0); }

// The clears first let the window's pending events in, so that a key already
// on its way is cleared too.
void F_KeyboardClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int key = Arg_GetInt32(args, 0);
    ProcessMessages();
    IO_KeyClear(key);
}
void F_MouseClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int button = Arg_GetInt32(args, 0);
    ProcessMessages();
    if (button == -1) {
        for (int b = 1; b <= INPUT_BUTTON_COUNT; ++b) IO_MouseClear(b, 0);
    } else {
        IO_MouseClear(button, 0);
    }
}
void F_IoClear(RValue&, CInstance*, CInstance*, int, RValue*) {
    ProcessMessages();
    IO_Clear();
}

void F_DoubleClickEnable(RValue&, CInstance*, CInstance*, int, RValue* args) {
    s_doubleClickEnabled = Arg_GetBool(args, 0);
}

// Numlock, the virtual keyboard and the browser's input capture mean nothing
// on this platform.
void F_Nothing(RValue&, CInstance*, CInstance*, int, RValue*) {}

constexpr BuiltinTableEntry INPUT_BUILTINS[] = {
    {"keyboard_get_numlock", F_Nothing, 0},
    {"keyboard_set_numlock", F_Nothing, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1},
    {"keyboard_check_direct", F_KeyboardCheck, 1},
    {"mouse_check_button", F_MouseCheckButton, 1},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
    {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
    {"keyboard_virtual_show", F_Nothing, 4},
    {"keyboard_virtual_hide", F_Nothing, 0},
    {"keyboard_virtual_status", F_Nothing, 0},
    {"keyboard_virtual_height", F_KeyboardVirtualHeight, 0},
    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IoClear, 0},
    {"device_mouse_dbclick_enable", F_DoubleClickEnable, 1},
    {"browser_input_capture", F_Nothing, 1},
};

}  // namespace

void Function_Input_Register() { Builtin_RegisterTable(INPUT_BUILTINS); }
