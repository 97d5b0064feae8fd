/*
 * Declares the record behind a dialog and the functions that drive it. Dialog_Init ties the record
 * to a display and window, a show function fills it for one dialog, and the frame loop then passes
 * X events to Dialog_HandleEvent and calls Dialog_Update while the dialog is visible. Because the
 * dialogs share one record, its fields describe whichever was shown last.
 */
#pragma once
// The runner's own small X11 dialogs: one record and one window, refilled by
// every dialog kind with labels, text fields and buttons.
#include <X11/Xlib.h>

constexpr int DIALOG_MAX_WIDGETS = 10;
constexpr int DIALOG_FIELD_MAX_BYTES = 1022;

enum DialogWidgetKind { DIALOG_BUTTON = 0, DIALOG_TEXT_FIELD = 1, DIALOG_LABEL = 2 };

struct DialogWidget {
    int x;
    int y;
    int width;
    int height;
    int kind;
    int value;
    char* text;
    int scroll;
    bool highlight;
    bool pressed;
    bool dirty;
    bool centred;
    bool masked;
};

using DialogCallback = void (*)(int value);

// The memory comes straight from MemoryManager::Alloc, so no constructor runs; a member that needs
// one would start out broken.
struct X11Dialog {
    Display* display;      // null: dialogs are disabled
    Window window;
    GC gc;
    XFontStruct* font;
    DialogWidget widgets[DIALOG_MAX_WIDGETS];
    int widgetCount;
    DialogCallback callback;
    DialogWidget* focusedField;
    int cursor;
    bool caretShown;
    int blinkCounter;
    bool hasFocus;
    // Window_UpdateDialog skips Dialog_Update while this is false.
    bool visible;
    int width;
    int height;
};

void Dialog_Init(X11Dialog* dialog, Display* display, Window window, int width, int height);
// Window_Release calls this with the display still open and frees the record itself afterwards.
void Dialog_Release(X11Dialog* dialog);
void Dialog_ShowError(X11Dialog* dialog, const char* text, DialogCallback callback, bool allowIgnore);
void Dialog_ShowMessage(X11Dialog* dialog, const char* title, const char* text, DialogCallback callback, bool modal);
void Dialog_ShowQuestion(X11Dialog* dialog, const char* title, const char* text, DialogCallback callback, bool modal);
void Dialog_ShowInput(X11Dialog* dialog, const char* title, const char* prompt, char* buffer, DialogCallback callback,
                      bool modal);
void Dialog_ShowLogin(X11Dialog* dialog, char* userName, char* password, DialogCallback callback);
void Dialog_HandleEvent(X11Dialog* dialog, XEvent* event);
void Dialog_Update(X11Dialog* dialog);
