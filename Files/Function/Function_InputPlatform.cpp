// The platform's input routines: device mice (registered with the OS
// services), the window handle and device and the clipboard (with the misc built-ins).
#include "Files/Function/Function_Input.h"
#include "Files/Function/MiscRegistration.h"

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/Clipboard.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputMapping.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"
#include <cmath>

namespace {

void Truth(RValue& result, bool value) { RValue_InitReal(&result, value ? 1.0 : 0.0); }

// (device, button)
void F_DeviceMouseCheckButton(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Mouse_CheckButton(Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)));
}
void F_DeviceMouseCheckButtonPressed(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Mouse_CheckButtonPressed(Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)));
}
void F_DeviceMouseCheckButtonReleased(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    Truth(result, Mouse_CheckButtonReleased(Arg_GetInt32(args, 1), Arg_GetInt32(args, 0)));
}
void F_DeviceMouseX(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, std::trunc(Input_DeviceRoomX(Arg_GetInt32(args, 0))));
}
void F_DeviceMouseY(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, std::trunc(Input_DeviceRoomY(Arg_GetInt32(args, 0))));
}

void F_WindowHandle(RValue& result, CInstance*, CInstance*, int, RValue*) {
    const unsigned long window = Window_GetWindowHandle();
    g_RunnerConsole->Output("Window is %lu\n", window);
    RValue_InitPtr(&result, reinterpret_cast<void*>(window));
}

// There is no device handle to give on this platform: the result stays as
// the caller gave it.
void F_WindowDevice(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_ClipboardHasText(RValue& result, CInstance*, CInstance*, int, RValue*) { Truth(result, Clipboard_HasText()); }
void F_ClipboardGetText(RValue& result, CInstance*, CInstance*, int, RValue*) {
    char* text = Clipboard_GetText();
    RValue_InitString(&result, text != nullptr ? text : "");
    MemoryManager::Free(text);
}
void F_ClipboardSetText(RValue&, CInstance*, CInstance*, int, RValue* args) { Clipboard_SetText(Arg_GetString(args, 0)); }

constexpr BuiltinTableEntry WINDOW_HANDLE_BUILTINS[] = {
    {"window_handle", F_WindowHandle, 0},
    {"window_device", F_WindowDevice, 0},
};

constexpr BuiltinTableEntry CLIPBOARD_BUILTINS[] = {
    {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0},
};

constexpr BuiltinTableEntry DEVICE_MOUSE_BUILTINS[] = {
    {"device_mouse_check_button", F_DeviceMouseCheckButton, 2},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2},
    {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2},
    {"device_mouse_x", F_DeviceMouseX, 1},
    {"device_mouse_y", F_DeviceMouseY, 1},
};

}  // namespace

void WindowHandle_RegisterBuiltins() { Builtin_RegisterTable(WINDOW_HANDLE_BUILTINS); }
void Clipboard_RegisterBuiltins() { Builtin_RegisterTable(CLIPBOARD_BUILTINS); }
void DeviceMouse_RegisterBuiltins() { Builtin_RegisterTable(DEVICE_MOUSE_BUILTINS); }
