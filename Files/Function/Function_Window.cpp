// The display and window built-ins: what a game asks about the display, how
// it moves, sizes and decorates its window, where the mouse is in window,
// display and room terms, and a few switches of frame timing and drawing.
// Most forward to the platform window; those that mean nothing on this
// platform read their arguments and do nothing.
#include <algorithm>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_String.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/View.h"
#include "Files/Option/Options.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Linux/LinuxWindow.h"

namespace {

using Args = RValue*;

// The refresh rate the runner reports; the frame loop paces itself.
constexpr double kDisplayFrequency = 60.0;

void Real(RValue& result, double value) { RValue_InitReal(&result, value); }

// ---- Display ----

void F_DisplayGetWidth(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Display_GetWidth()); }
void F_DisplayGetHeight(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Display_GetHeight()); }
void F_DisplayGetFrequency(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, kDisplayFrequency); }
void F_DisplayGetOrientation(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, 0); }

// Anti-aliasing has no setter on this back end; a call without the vsync
// flag switches vsync off.
void F_DisplayReset(RValue&, CInstance*, CInstance*, int argc, Args a) {
    Arg_GetInt32(a, 0);
    Graphics::SetVSync(argc >= 2 && Arg_GetBool(a, 1));
    Run_DisplayResetCountdown = 1;
}

void F_DisplayMouseGetX(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, Window_GetDisplayMouseX());
}
void F_DisplayMouseGetY(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, Window_GetDisplayMouseY());
}
void F_DisplayMouseSet(RValue&, CInstance*, CInstance*, int, Args a) {
    Window_SetDisplayMousePosition(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1));
}

void F_DrawEnableDrawEvent(RValue&, CInstance*, CInstance*, int, Args a) { Run_DrawEnabled = Arg_GetBool(a, 0); }

void F_DisplayNoEffect(RValue& result, CInstance*, CInstance*, int, Args a) {
    Arg_GetBool(a, 0);
    Real(result, 0);
}

void F_DisplaySetTimingMethod(RValue&, CInstance*, CInstance*, int, Args a) {
    const int32_t method = Arg_GetInt32(a, 0);
    if (method >= 0 && method <= 2) Run_TimingMethod = method;
}
void F_DisplayGetTimingMethod(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Run_TimingMethod); }
void F_DisplaySetSleepMargin(RValue&, CInstance*, CInstance*, int, Args a) { SleepMargin = Arg_GetInt32(a, 0); }
void F_DisplayGetSleepMargin(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, SleepMargin); }

// ---- Window ----

void F_WindowSetFullscreen(RValue&, CInstance*, CInstance*, int, Args a) {
    Window_SetFullscreen(Arg_GetBool(a, 0) ? 1 : 0);
}
void F_WindowGetFullscreen(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, Window_GetFullscreen() ? 1 : 0);
}
void F_WindowGetVisible(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Window_GetVisible() ? 1 : 0); }
void F_WindowAlwaysOne(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, 1); }
void F_WindowAlwaysZero(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, 0); }

void F_WindowSetCaption(RValue&, CInstance*, CInstance*, int, Args a) {
    GR_Window_SetCaption(Arg_GetString(a, 0), false);
}
void F_WindowGetCaption(RValue& result, CInstance*, CInstance*, int, Args) {
    const char* caption = GR_Window_GetCaption();
    String_SetResult(result, caption != nullptr ? caption : "");
}

void F_WindowSetCursor(RValue&, CInstance*, CInstance*, int, Args a) { Window_SetCursor(Arg_GetInt32(a, 0)); }
void F_WindowGetCursor(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Window_GetCursor()); }

void F_WindowSetColour(RValue&, CInstance*, CInstance*, int, Args a) { GR_Window_SetColour(static_cast<uint32_t>(Arg_GetInt32(a, 0))); }
void F_WindowGetColour(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, GR_Window_GetColour()); }

template <void (*Setter)(int32_t)>
void F_WindowSetLimit(RValue&, CInstance*, CInstance*, int, Args a) {
    Setter(Arg_GetInt32(a, 0));
}

void F_WindowSetPosition(RValue&, CInstance*, CInstance*, int, Args a) {
    Window_SetPosition(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1));
}
void F_WindowSetSize(RValue&, CInstance*, CInstance*, int, Args a) {
    Window_SetSize(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1));
}
void F_WindowSetRectangle(RValue&, CInstance*, CInstance*, int, Args a) {
    GR_Window_SetRectangle(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1), Arg_GetInt32(a, 2), Arg_GetInt32(a, 3));
}
void F_WindowCenter(RValue&, CInstance*, CInstance*, int, Args) { Window_Centre(); }
void F_WindowGetX(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Window_GetX()); }
void F_WindowGetY(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Window_GetY()); }
void F_WindowGetWidth(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, Window_GetClientWidth()); }
void F_WindowGetHeight(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, Window_GetClientHeight());
}

// Eight numbers per display rectangle the platform reports; this one
// reports none (Window_GetVisibleRects), so the array is empty. The four
// arguments are read and not used.
void F_WindowGetVisibleRects(RValue& result, CInstance*, CInstance*, int, Args a) {
    for (int i = 0; i < 4; ++i) Arg_GetReal(a, i);
    CreateRealArray(&result, 0, nullptr);
}

void F_WindowMouseGetX(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, GR_Window_GetMouseX()); }
void F_WindowMouseGetY(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, GR_Window_GetMouseY()); }
void F_WindowMouseSet(RValue&, CInstance*, CInstance*, int, Args a) {
    Window_SetMousePosition(Arg_GetInt32(a, 0), Arg_GetInt32(a, 1));
}
void F_WindowMouseSetLocked(RValue&, CInstance*, CInstance*, int, Args a) {
    Window_SetMouseLocked(Arg_GetBool(a, 0) ? 1 : 0);
}
void F_WindowMouseGetLocked(RValue& result, CInstance*, CInstance*, int, Args) {
    RValue_InitBool(&result, Window_GetMouseLocked() != 0);
}
void F_WindowMouseGetDeltaX(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, Window_GetMouseDeltaX());
}
void F_WindowMouseGetDeltaY(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, Window_GetMouseDeltaY());
}

void F_WindowViewMouseGetX(RValue& result, CInstance*, CInstance*, int, Args a) {
    Real(result, GR_View_GetMouseX(Arg_GetInt32(a, 0)));
}
void F_WindowViewMouseGetY(RValue& result, CInstance*, CInstance*, int, Args a) {
    Real(result, GR_View_GetMouseY(Arg_GetInt32(a, 0)));
}
void F_WindowViewsMouseGetX(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, GR_Device_GetRoomMouseX(0));
}
void F_WindowViewsMouseGetY(RValue& result, CInstance*, CInstance*, int, Args) {
    Real(result, GR_Device_GetRoomMouseY(0));
}

// Switches with no counterpart here: the flag is read, nothing else.
void F_WindowReadFlag(RValue&, CInstance*, CInstance*, int, Args a) { Arg_GetBool(a, 0); }
void F_WindowNoEffect(RValue&, CInstance*, CInstance*, int, Args) {}

// ---- Vector sprite anti-aliasing ----

void F_DrawEnableSwfAA(RValue&, CInstance*, CInstance*, int, Args a) { VectorSpriteAAEnabled = Arg_GetBool(a, 0); }
void F_DrawSetSwfAALevel(RValue&, CInstance*, CInstance*, int, Args a) {
    VectorSpriteAALevel = std::clamp(Arg_GetFloat(a, 0), 0.0f, 1.0f);
}
void F_DrawGetSwfAALevel(RValue& result, CInstance*, CInstance*, int, Args) { Real(result, VectorSpriteAALevel); }

constexpr BuiltinTableEntry WINDOW_BUILTINS[] = {
    {"display_get_width", F_DisplayGetWidth, 0},
    {"display_get_height", F_DisplayGetHeight, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0},
    {"display_get_orientation", F_DisplayGetOrientation, 0},
    {"display_reset", F_DisplayReset, 1},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2},
    {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1},
    {"display_set_windows_alternate_sync", F_DisplayNoEffect, 1},
    {"display_set_ui_visibility", F_DisplayNoEffect, 1},
    {"display_set_timing_method", F_DisplaySetTimingMethod, 1},
    {"display_get_timing_method", F_DisplayGetTimingMethod, 0},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0},
    {"window_set_visible", F_WindowNoEffect, 1},
    {"window_get_visible", F_WindowGetVisible, 0},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0},
    {"window_set_showicons", F_WindowNoEffect, 1},
    {"window_get_showicons", F_WindowAlwaysZero, 0},
    {"window_set_stayontop", F_WindowNoEffect, 1},
    {"window_get_stayontop", F_WindowAlwaysZero, 0},
    {"window_set_sizeable", F_WindowNoEffect, 1},
    {"window_get_sizeable", F_WindowAlwaysZero, 0},
    {"window_set_showborder", F_WindowReadFlag, 1},
    {"window_get_showborder", F_WindowAlwaysOne, 0},
    {"window_set_caption", F_WindowSetCaption, 1},
    {"window_get_caption", F_WindowGetCaption, 0},
    {"window_set_cursor", F_WindowSetCursor, 1},
    {"window_get_cursor", F_WindowGetCursor, 0},
    {"window_set_color", F_WindowSetColour, 1},
    {"window_set_colour", F_WindowSetColour, 1},
    {"window_get_color", F_WindowGetColour, 0},
    {"window_get_colour", F_WindowGetColour, 0},
    {"window_enable_borderless_fullscreen", F_WindowReadFlag, 1},
    {"window_get_borderless_fullscreen", F_WindowAlwaysZero, 0},
    {"window_set_min_width", F_WindowSetLimit<GR_Window_SetMinWidth>, 1},
    {"window_set_max_width", F_WindowSetLimit<GR_Window_SetMaxWidth>, 1},
    {"window_set_min_height", F_WindowSetLimit<GR_Window_SetMinHeight>, 1},
    {"window_set_max_height", F_WindowSetLimit<GR_Window_SetMaxHeight>, 1},
    {"window_set_position", F_WindowSetPosition, 2},
    {"window_set_size", F_WindowSetSize, 2},
    {"window_set_rectangle", F_WindowSetRectangle, 4},
    {"window_center", F_WindowCenter, 0},
    {"window_default", F_WindowNoEffect, 0},
    {"window_get_x", F_WindowGetX, 0},
    {"window_get_y", F_WindowGetY, 0},
    {"window_get_width", F_WindowGetWidth, 0},
    {"window_get_height", F_WindowGetHeight, 0},
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
    {"window_mouse_get_x", F_WindowMouseGetX, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0},
    {"window_mouse_set", F_WindowMouseSet, 2},
    {"window_mouse_set_locked", F_WindowMouseSetLocked, 1},
    {"window_mouse_get_locked", F_WindowMouseGetLocked, 0},
    {"window_mouse_get_delta_x", F_WindowMouseGetDeltaX, 0},
    {"window_mouse_get_delta_y", F_WindowMouseGetDeltaY, 0},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
    {"window_view_mouse_set", F_WindowNoEffect, 3},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
    {"window_views_mouse_set", F_WindowNoEffect, 2},
};

constexpr BuiltinTableEntry VECTOR_SPRITE_AA_BUILTINS[] = {
    {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1},
    {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0},
};

}  // namespace

void Window_RegisterBuiltins() { Builtin_RegisterTable(WINDOW_BUILTINS); }
void VectorSpriteAA_RegisterBuiltins() { Builtin_RegisterTable(VECTOR_SPRITE_AA_BUILTINS); }
