// The debug overlay's script built-ins: show or hide it, with its log
// window, ask whether it is shown and whether it takes the mouse or keyboard.
#include "Files/Function/Function_DebugOverlay.h"
#include "Files/Function/Function_DebugView.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Debug/DebugOverlay.h"

namespace {
// An undefined argument counts as left out, so a script can skip one and still give a later one.
// The count is tested first so that args is not read past its end.
bool Given(int argc, RValue* args, int index) { return argc > index && !RValue_IsUndefined(&args[index]); }
}  // namespace

// Builds the request from zeros and marks each optional value with its own flag, so that a scale
// or alpha left out can be told from a given 0. A call with (true, undefined, 2) sets the scale
// and leaves hasCollapsed false. With no arguments at all, enable is false.
void F_ShowDebugOverlay(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    DebugOverlayShowRequest r = {};
    r.enable = argc > 0 && Arg_GetBool(args, 0);
    r.hasCollapsed = Given(argc, args, 1);
    if (r.hasCollapsed) r.collapsed = Arg_GetBool(args, 1);
    r.hasScale = Given(argc, args, 2);
    if (r.hasScale) r.scale = Arg_GetReal(args, 2);
    r.hasAlpha = Given(argc, args, 3);
    if (r.hasAlpha) r.alpha = Arg_GetReal(args, 3);
    DebugOverlay_Show(r);
}

void F_IsDebugOverlayOpen(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitBool(&result, DebugOverlay_IsOpen());
}

void F_IsMouseOverDebugOverlay(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitBool(&result, DebugOverlay_IsMouseOver());
}

void F_IsKeyboardUsedDebugOverlay(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitBool(&result, DebugOverlay_IsKeyboardUsed());
}

void F_ShowDebugLog(RValue&, CInstance*, CInstance*, int, RValue* args) { DebugOverlay_ShowLog(Arg_GetBool(args, 0)); }

namespace {
// ref_create has no fixed argument count: F_RefCreate checks argc itself and reads from one to
// three arguments.
constexpr BuiltinTableEntry kOverlayBuiltins[] = {
    {"is_mouse_over_debug_overlay", F_IsMouseOverDebugOverlay, 0},
    {"is_keyboard_used_debug_overlay", F_IsKeyboardUsedDebugOverlay, 0},
    {"ref_create", F_RefCreate, -1},
};
}  // namespace

// Also registers the debug view's built-ins, so one call covers both groups.
void DebugOverlay_RegisterBuiltins() {
    Builtin_RegisterTable(kOverlayBuiltins);
    DebugView_RegisterBuiltins();
}
