// The miscellaneous built-ins' registration, in the order that fixes their
// ids. Some of the routines belong to other subsystems: the debug message to
// the debugger's output, the call stack to the VM, the window handle and the
// clipboard to the platform layer.
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_CallStack.h"
#include "Files/Debug/Debug_Message.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/Function_DebugEvent.h"
#include "Files/Function/Function_DebugOverlay.h"
#include "Files/Function/Function_Event.h"
#include "Files/Function/Function_External.h"
#include "Files/Function/MiscRegistration.h"

namespace {
constexpr BuiltinTableEntry kDebugBuiltins[] = {
    {"show_debug_message", F_ShowDebugMessage, -1},
    {"show_debug_overlay", F_ShowDebugOverlay, -1},
    {"is_debug_overlay_open", F_IsDebugOverlayOpen, 0},
    {"show_debug_log", F_ShowDebugLog, 1},
};
constexpr BuiltinTableEntry kDebugMessageBuiltins[] = {
    {"show_debug_message_ext", F_ShowDebugMessageExt, 2},
    {"debug_event", F_DebugEvent, -1},
};
constexpr BuiltinTableEntry kCallStackBuiltins[] = {
    {"debug_get_callstack", F_DebugGetCallstack, 0},
};
}  // namespace

void InitMiscFunctions() {
    Function_Event_Register();
    External_RegisterBuiltins();
    WindowHandle_RegisterBuiltins();
    Builtin_RegisterTable(kDebugBuiltins);
    Builtin_RegisterTable(kDebugMessageBuiltins);
    Builtin_RegisterTable(kCallStackBuiltins);
    TextureScale_RegisterBuiltins();
    Gif_RegisterBuiltins();
    Alarm_RegisterBuiltins();
    Variable_RegisterBuiltins();
    Clipboard_RegisterBuiltins();
    Date_RegisterBuiltins();
    GameSpeed_RegisterBuiltins();
    FlexPanel_RegisterBuiltins();
}
