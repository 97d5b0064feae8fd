// The dialog record: its kinds, drawing and event handling.
#include "Linux/X11Dialog.h"
#include "Files/Base/Console.h"
#include "Linux/Dialog.h"
#include "Linux/DialogLines.h"
#include "Platform/MemoryManager.h"
#include <X11/Xutil.h>
#include <cstring>

namespace {

// Column width of the 9x15 font. Scrolling, caret position and line breaking all count in these
// columns instead of measuring the text.
constexpr int kCharWidth = 9;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 40;
constexpr int kMaxMaskChars = 511;
constexpr int kMaxLines = 256;
// These colours go to Xlib as raw pixel values without a colormap lookup, which gives red, green
// and blue bytes on a 24-bit TrueColor visual.
constexpr unsigned long kBackground = 0xE0E0E0;
constexpr unsigned long kButtonFace = 0xC0C0C0;
constexpr unsigned long kButtonPressed = 0xDD4814;
constexpr unsigned long kButtonOutlineHighlight = 0x40;
constexpr unsigned long kFieldOutlineHighlight = 0x80;
constexpr unsigned long kWhite = 0xFFFFFF;

unsigned long Black(const X11Dialog* d) { return BlackPixel(d->display, DefaultScreen(d->display)); }

int TextWidth(const X11Dialog* d, const char* text) {
    return XTextWidth(d->font, text, static_cast<int>(std::strlen(text)));
}

// Equal minimum and maximum sizes ask the window manager not to let the user resize the dialog. It
// reads d->width and d->height, so both must be set first.
void SetFixedSize(X11Dialog* d) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = d->width;
    hints->min_height = hints->max_height = d->height;
    XSetWMNormalHints(d->display, d->window, hints);
    XFree(hints);
}

// Labels keep their own copy of the text: a caller's text may not outlive a
// dialog that stays open across frames.
void ClearWidgets(X11Dialog* d) {
    for (int i = 0; i < d->widgetCount; ++i) {
        // Only label texts are owned here. Button texts are string literals and field texts are
        // the caller's buffers, so freeing either would be wrong.
        if (d->widgets[i].kind == DIALOG_LABEL) MemoryManager::Free(d->widgets[i].text);
    }
    std::memset(d->widgets, 0, sizeof d->widgets);
    d->widgetCount = 0;
}

// Returns null when the table is full. Widgets live inside the dialog record, so the pointer stays
// good until ClearWidgets wipes the table, and focusedField must be reset along with it.
DialogWidget* AddWidget(X11Dialog* d, int kind, int x, int y, int w, int h) {
    if (d->widgetCount >= DIALOG_MAX_WIDGETS) return nullptr;
    DialogWidget* widget = &d->widgets[d->widgetCount++];
    std::memset(widget, 0, sizeof *widget);
    widget->kind = kind;
    widget->x = x;
    widget->y = y;
    widget->width = w;
    widget->height = h;
    return widget;
}

void AddButton(X11Dialog* d, const char* text, int x, int y, int value) {
    DialogWidget* button = AddWidget(d, DIALOG_BUTTON, x, y, kButtonWidth, kButtonHeight);
    if (button == nullptr) return;
    button->text = const_cast<char*>(text);
    button->value = value;
}

void AddLabel(X11Dialog* d, const char* text, int x, int y, bool centred) {
    // Copied before a widget is taken, so a failed copy leaves no label without text in the table;
    // DrawLabel calls strlen on it unchecked.
    char* copy = MemoryManager_StrDup(text ? text : "");
    if (copy == nullptr) return;
    DialogWidget* label = AddWidget(d, DIALOG_LABEL, x, y, TextWidth(d, copy), d->font->ascent);
    if (label == nullptr) {
        MemoryManager::Free(copy);
        return;
    }
    label->text = copy;
    label->centred = centred;
}

// Whole characters that fit after 4 pixels of padding on each side: a field 440 wide shows 432 / 9
// = 48.
int VisibleChars(const DialogWidget* field) { return (field->width - 8) / kCharWidth; }

// The buffer is edited in place, so it must be zero-terminated, have room for
// DIALOG_FIELD_MAX_BYTES plus the terminator, and outlive the dialog.
void AddTextField(X11Dialog* d, char* buffer, int x, int y, int w, int h, bool masked) {
    DialogWidget* field = AddWidget(d, DIALOG_TEXT_FIELD, x, y, w, h);
    if (field == nullptr) return;
    field->text = buffer;
    field->masked = masked;
    // The first field added takes the focus; later ones return here with scroll 0 and no
    // highlight.
    if (d->focusedField != nullptr) return;
    const int length = static_cast<int>(std::strlen(buffer));
    d->focusedField = field;
    d->cursor = length;
    field->highlight = true;
    // Scrolls so that the end of the text shows: 60 characters in a field of 48 start at character
    // 12.
    field->scroll = length > VisibleChars(field) ? length - VisibleChars(field) : 0;
}

// The common start of every kind; false when dialogs are disabled.
bool BeginKind(X11Dialog* d, int width, int height) {
    if (d == nullptr || d->display == nullptr) return false;
    // Frees the labels of the dialog shown before. The focus pointer is reset too, since it points
    // into the table just wiped.
    ClearWidgets(d);
    d->focusedField = nullptr;
    d->cursor = 0;
    if (d->width != width || d->height != height) {
        d->width = width;
        d->height = height;
        // The new limits go out before the resize, because a window manager may hold the window to
        // the old ones. The size is stored before any widget is added, as the layouts are computed
        // from it.
        SetFixedSize(d);
        XResizeWindow(d->display, d->window, width, height);
    }
    return true;
}

void FinishKind(X11Dialog* d, const char* title, DialogCallback callback, bool modal) {
    d->callback = callback;
    // Set before the window is mapped, because TakeFocus ignores the map event of a dialog that is
    // not visible.
    d->visible = true;
    XStoreName(d->display, d->window, title ? title : "");
    XMapRaised(d->display, d->window);
    // Comes last, since the pump may already deliver events that need the callback and the widgets
    // in place.
    if (modal) Dialog_RunModal();
}

void DrawCaret(X11Dialog* d, bool shown) {
    const DialogWidget* field = d->focusedField;
    if (field == nullptr) return;
    // Counts columns from the first visible character. With field x 20, cursor 60 and scroll 12
    // the caret stands at 48 * 9 + 24 = 456, just inside a field that ends at 460.
    const int x = d->cursor * kCharWidth + field->x - field->scroll * kCharWidth + 4;
    // Hiding paints the line in the field's white background. Black is restored afterwards because
    // the graphics context is shared by all drawing here.
    XSetForeground(d->display, d->gc, shown ? Black(d) : kWhite);
    XDrawLine(d->display, d->window, d->gc, x, field->y + 2, x, field->y + 27);
    XSetForeground(d->display, d->gc, Black(d));
}

void DrawButton(X11Dialog* d, const DialogWidget& w) {
    XSetForeground(d->display, d->gc, w.pressed ? kButtonPressed : kButtonFace);
    XFillRectangle(d->display, d->window, d->gc, w.x, w.y, w.width, w.height);
    XSetForeground(d->display, d->gc, w.highlight ? kButtonOutlineHighlight : Black(d));
    // XDrawRectangle covers one pixel more than the size it is given, hence the minus one to stay
    // inside the filled area.
    XDrawRectangle(d->display, d->window, d->gc, w.x, w.y, w.width - 1, w.height - 1);
    XSetForeground(d->display, d->gc, Black(d));
    const int length = static_cast<int>(std::strlen(w.text));
    const int x = w.x + (w.width - TextWidth(d, w.text)) / 2;
    XDrawString(d->display, d->window, d->gc, x, w.y + (w.height + d->font->ascent) / 2, w.text, length);
}

void DrawTextField(X11Dialog* d, const DialogWidget& w) {
    XSetForeground(d->display, d->gc, kWhite);
    XFillRectangle(d->display, d->window, d->gc, w.x, w.y, w.width, w.height);
    XSetForeground(d->display, d->gc, w.highlight ? kFieldOutlineHighlight : Black(d));
    XDrawRectangle(d->display, d->window, d->gc, w.x, w.y, w.width - 1, w.height - 1);
    XSetForeground(d->display, d->gc, Black(d));
    const int length = static_cast<int>(std::strlen(w.text));
    int n = VisibleChars(&w);
    // Never reads past the terminator: 50 characters scrolled by 12 leave 38 to draw, even if 48
    // would fit.
    if (length - w.scroll < n) n = length - w.scroll;
    if (n <= 0) return;
    const int y = w.y + (w.height + d->font->ascent) / 2;
    if (w.masked) {
        char stars[kMaxMaskChars];
        // Keeps the memset inside the star buffer when a very wide field could show more.
        if (n > kMaxMaskChars) n = kMaxMaskChars;
        std::memset(stars, '*', static_cast<size_t>(n));
        XDrawString(d->display, d->window, d->gc, w.x + 4, y, stars, n);
    } else {
        XDrawString(d->display, d->window, d->gc, w.x + 4, y, w.text + w.scroll, n);
    }
}

void DrawLabel(X11Dialog* d, const DialogWidget& w) {
    XSetForeground(d->display, d->gc, Black(d));
    int x0 = w.x;
    // Leaves a margin of 20 at the right: a label at x 20 in a window 480 wide has 440 pixels, or
    // 48 characters per line.
    int room = d->width - (w.x + 20);
    if (w.centred) {
        // A centred label ignores its own x and is placed from its measured width; text too wide
        // for that starts at 20 and is wrapped below.
        x0 = static_cast<int>(d->width * 0.5 - w.width / 2);
        if (x0 < 20) x0 = 20;
        room = d->width - 40;
    }
    const int perLine = room / kCharWidth;
    const int length = static_cast<int>(std::strlen(w.text));
    if (length <= perLine) {
        XDrawString(d->display, d->window, d->gc, x0, w.y, w.text, length);
        return;
    }
    DialogLine lines[kMaxLines];
    // Yields start and count pairs into w.text, so lines are drawn from the label's text without
    // being copied.
    int count = Dialog_BreakLines(w.text, perLine, lines, kMaxLines);
    if (count > kMaxLines) count = kMaxLines;
    int y = w.y;
    for (int i = 0; i < count; ++i) {
        // Each wrapped line is centred by its own length: 40 characters in a window 480 wide start
        // at (480 - 360) / 2 = 60.
        const int x = w.centred ? (d->width - lines[i].count * kCharWidth) / 2 : x0;
        XDrawString(d->display, d->window, d->gc, x, y, w.text + lines[i].start, lines[i].count);
        y += d->font->ascent + d->font->descent;
    }
}

void DrawWidget(X11Dialog* d, DialogWidget& w) {
    switch (w.kind) {
    case DIALOG_BUTTON: DrawButton(d, w); break;
    case DIALOG_TEXT_FIELD: DrawTextField(d, w); break;
    default: DrawLabel(d, w); break;
    }
    // Cleared by the drawing itself, so a full redraw also spares the next Dialog_Update from
    // painting the widget again.
    w.dirty = false;
}

// Searches in the order the widgets were added and returns the first hit, edges included. Labels
// count as hits too, so callers must check the kind.
DialogWidget* WidgetAt(X11Dialog* d, int x, int y) {
    for (int i = 0; i < d->widgetCount; ++i) {
        DialogWidget& w = d->widgets[i];
        if (x >= w.x && x <= w.x + w.width && y >= w.y && y <= w.y + w.height) return &w;
    }
    return nullptr;
}

void Close(X11Dialog* d, int value) {
    d->visible = false;
    XUnmapWindow(d->display, d->window);
    // The callback runs last, when the dialog is already hidden. It may therefore show the next
    // dialog in the same record without having that one unmapped here.
    if (d->callback != nullptr) d->callback(value);
}

void HandleKey(X11Dialog* d, XKeyEvent& key) {
    char bytes[10];
    KeySym keysym = 0;
    const int count = XLookupString(&key, bytes, sizeof bytes, &keysym, nullptr);
    DialogWidget* field = d->focusedField;
    if (field == nullptr) return;
    const int length = static_cast<int>(std::strlen(field->text));
    // Takes printable ASCII and the keypad range. Keypad keys that produce no text are stopped by
    // the count test below.
    if ((keysym >= 32 && keysym <= 126) || (keysym >= 0xFF80 && keysym <= 0xFFB9)) {
        // Input that would pass the limit is dropped whole, leaving text and cursor unchanged.
        if (count > 0 && length + count <= DIALOG_FIELD_MAX_BYTES) {
            std::memcpy(field->text + length, bytes, static_cast<size_t>(count));
            field->text[length + count] = 0;
            d->cursor += count;
        }
    } else if (keysym == 0xFF08 || keysym == 0xFFFF) {
        if (length > 0) {
            field->text[length - 1] = 0;
            d->cursor = length - 1;
        }
    }
    // Follows the cursor in both directions: with 48 visible, 50 characters give scroll 2, and
    // deleting back to 48 gives 0.
    const int scroll = d->cursor - VisibleChars(field);
    field->scroll = scroll > 0 ? scroll : 0;
    // Nothing is painted here; the next Dialog_Update draws the field and puts the caret back.
    field->dirty = true;
}

void HandleButtonPress(X11Dialog* d, int x, int y) {
    DialogWidget* w = WidgetAt(d, x, y);
    if (w == nullptr) return;
    if (w->kind == DIALOG_TEXT_FIELD) {
        if (d->focusedField != nullptr) {
            d->focusedField->highlight = false;
            d->focusedField->dirty = true;
            // Has to happen before focusedField changes, because DrawCaret finds its position
            // through that field.
            DrawCaret(d, false);
        }
        d->caretShown = false;
        d->focusedField = w;
        w->highlight = true;
        w->dirty = true;
        d->cursor = static_cast<int>(std::strlen(w->text));
    } else if (w->kind == DIALOG_BUTTON) {
        // A press only marks the button. The dialog closes on release, so the user can still back
        // out by moving off it.
        w->pressed = true;
        w->dirty = true;
    }
}

void HandleButtonRelease(X11Dialog* d, int x, int y) {
    DialogWidget* w = WidgetAt(d, x, y);
    // Requires the press to have started on this same button; HandleMotion removes the mark once
    // the pointer leaves it.
    if (w == nullptr || w->kind != DIALOG_BUTTON || !w->pressed) return;
    w->pressed = false;
    w->dirty = true;
    // Nothing may touch w after this call: the callback can show another dialog, which wipes the
    // widget table.
    Close(d, w->value);
}

void HandleMotion(X11Dialog* d, int x, int y) {
    for (int i = 0; i < d->widgetCount; ++i) {
        DialogWidget& w = d->widgets[i];
        if (w.kind != DIALOG_BUTTON) continue;
        const bool inside = x >= w.x && x <= w.x + w.width && y >= w.y && y <= w.y + w.height;
        // Marks a button dirty only when the pointer crosses its edge, so moving around inside it
        // causes no repainting.
        if (inside != w.highlight) {
            w.highlight = inside;
            w.dirty = true;
        }
        if (!inside && w.pressed) {
            w.pressed = false;
            w.dirty = true;
        }
    }
}

void HandleFocus(X11Dialog* d, bool in) {
    d->hasFocus = in;
    if (d->focusedField != nullptr) {
        d->focusedField->highlight = in;
        d->focusedField->dirty = true;
    }
    // Updates at once so that the highlight follows the focus and a lost focus erases the caret
    // without waiting for the next round.
    Dialog_Update(d);
}

// Focus can only go to a viewable window; the dialog may have been closed
// again before its map event is read.
void TakeFocus(X11Dialog* d) {
    XWindowAttributes attributes;
    if (!d->visible || !XGetWindowAttributes(d->display, d->window, &attributes)) return;
    if (attributes.map_state == IsViewable) XSetInputFocus(d->display, d->window, RevertToParent, CurrentTime);
}

void Redraw(X11Dialog* d) {
    XClearWindow(d->display, d->window);
    for (int i = 0; i < d->widgetCount; ++i) DrawWidget(d, d->widgets[i]);
    // Drawn after the widgets, since filling the field would cover it.
    if (d->caretShown) DrawCaret(d, true);
}

}  // namespace

// Leaves widgetCount, hasFocus, caretShown and blinkCounter untouched, so the record must arrive
// zeroed; ClearWidgets would otherwise walk stray entries.
void Dialog_Init(X11Dialog* d, Display* display, Window window, int width, int height) {
    d->display = display;
    d->window = window;
    d->width = width;
    d->height = height;
    SetFixedSize(d);
    d->font = XLoadQueryFont(display, "9x15");
    if (d->font == nullptr) d->font = XLoadQueryFont(display, "fixed");
    if (d->font == nullptr) {
        g_RunnerConsole->Output("Failed to load debug font: dialogs disabled\n");
        // A null display is the mark for disabled dialogs: the Show functions, Dialog_HandleEvent
        // and Dialog_Update all return early on it, and no callback is called.
        d->display = nullptr;
        return;
    }
    XSetWindowBackground(display, window, kBackground);
    d->gc = XCreateGC(display, window, 0, nullptr);
    XSetFont(display, d->gc, d->font->fid);
    XSetForeground(display, d->gc, Black(d));
    XSetFillStyle(display, d->gc, FillSolid);
    XClearWindow(display, window);
    d->visible = false;
    d->focusedField = nullptr;
}

// Frees labels, graphics context and font, but not the window, which was passed in by the caller.
// The zeroed record then counts as disabled.
void Dialog_Release(X11Dialog* d) {
    if (d->display != nullptr) {
        ClearWidgets(d);
        if (d->gc != nullptr) XFreeGC(d->display, d->gc);
        if (d->font != nullptr) XFreeFont(d->display, d->font);
    }
    std::memset(d, 0, sizeof *d);
}

// Reports 1 for Abort and 0 for Ignore through the callback, and always runs modal.
void Dialog_ShowError(X11Dialog* d, const char* text, DialogCallback callback, bool allowIgnore) {
    if (!BeginKind(d, 800, 640)) return;
    AddLabel(d, text, 20, 40, false);
    AddButton(d, "Abort", 30, d->height - 50, 1);
    if (allowIgnore) AddButton(d, "Ignore", 150, d->height - 50, 0);
    FinishKind(d, "Code Error...", callback, true);
}

void Dialog_ShowMessage(X11Dialog* d, const char* title, const char* text, DialogCallback callback, bool modal) {
    if (!BeginKind(d, 480, 240)) return;
    AddLabel(d, text, 20, 40, false);
    AddButton(d, "OK", d->width / 2 - 50, d->height - 50, 1);
    FinishKind(d, title, callback, modal);
}

void Dialog_ShowQuestion(X11Dialog* d, const char* title, const char* text, DialogCallback callback, bool modal) {
    if (!BeginKind(d, 480, 240)) return;
    // The x given here does not matter for drawing, since DrawLabel works out the position of
    // centred text itself.
    AddLabel(d, text, d->width / 2, 40, true);
    // Centres the buttons on the quarter points: at width 480 they start at 70 and 310.
    AddButton(d, "YES", static_cast<int>(d->width * 0.25) - 50, d->height - 60, 1);
    AddButton(d, "NO", static_cast<int>(d->width * 0.75) - 50, d->height - 60, 0);
    FinishKind(d, title, callback, modal);
}

// Typing changes the caller's buffer directly, so Cancel reports 0 but leaves the edited text in
// place.
void Dialog_ShowInput(X11Dialog* d, const char* title, const char* prompt, char* buffer, DialogCallback callback,
                      bool modal) {
    if (!BeginKind(d, 480, 240)) return;
    AddLabel(d, prompt, 20, static_cast<int>(d->height * 0.25), false);
    AddTextField(d, buffer, 20, static_cast<int>(d->height * 0.35), d->width - 40, 30, false);
    AddButton(d, "OK", static_cast<int>(d->width * 0.25) - 50, d->height - 60, 1);
    AddButton(d, "Cancel", static_cast<int>(d->width * 0.75) - 50, d->height - 60, 0);
    FinishKind(d, title, callback, modal);
}

void Dialog_ShowLogin(X11Dialog* d, char* userName, char* password, DialogCallback callback) {
    if (!BeginKind(d, 480, 240)) return;
    AddLabel(d, "Username", 20, 60, false);
    AddLabel(d, "Password", 20, 100, false);
    // Added before the password field so that it receives the focus.
    AddTextField(d, userName, 110, 40, d->width - 130, 30, false);
    AddTextField(d, password, 110, 80, d->width - 130, 30, true);
    AddButton(d, "OK", static_cast<int>(d->width * 0.25) - 50, d->height - 60, 1);
    AddButton(d, "Cancel", static_cast<int>(d->width * 0.75) - 50, d->height - 60, 0);
    FinishKind(d, "Login", callback, false);
}

void Dialog_HandleEvent(X11Dialog* d, XEvent* event) {
    if (d == nullptr || d->display == nullptr) return;
    switch (event->type) {
    case KeyPress: HandleKey(d, event->xkey); break;
    case ButtonPress: HandleButtonPress(d, event->xbutton.x, event->xbutton.y); break;
    case ButtonRelease: HandleButtonRelease(d, event->xbutton.x, event->xbutton.y); break;
    case MotionNotify: HandleMotion(d, event->xmotion.x, event->xmotion.y); break;
    case FocusIn: HandleFocus(d, true); break;
    case FocusOut: HandleFocus(d, false); break;
    case Expose:
        // Expose events come in series; a count of 0 marks the last one, so a series costs one
        // full redraw.
        if (event->xexpose.count == 0) Redraw(d);
        break;
    case MapNotify: TakeFocus(d); break;
    case ClientMessage:
        if (static_cast<Atom>(event->xclient.data.l[0]) == XInternAtom(d->display, "WM_DELETE_WINDOW", False)) {
            g_RunnerConsole->Output("Dialog Window closed\n");
            // Closing the window reports 0, the same value as NO, Cancel and Ignore.
            Close(d, 0);
        }
        break;
    default: break;
    }
}

// Does the painting that the event handlers put off by setting dirty flags, and blinks the caret,
// so it must be called regularly while a dialog is shown.
void Dialog_Update(X11Dialog* d) {
    if (d == nullptr || d->display == nullptr) return;
    const bool wasShown = d->caretShown;
    if (!d->hasFocus) {
        d->caretShown = false;
    } else if (d->focusedField != nullptr) {
        // From 15 the counter reaches 1 after 14 calls, so the caret toggles every 14 updates. A
        // zeroed record toggles on its first focused update.
        if (--d->blinkCounter <= 1) {
            d->blinkCounter = 15;
            d->caretShown = !d->caretShown;
        }
    }
    // A redrawn field has lost its caret: draw it again after the widgets.
    bool fieldRedrawn = false;
    for (int i = 0; i < d->widgetCount; ++i) {
        if (!d->widgets[i].dirty) continue;
        fieldRedrawn |= &d->widgets[i] == d->focusedField;
        DrawWidget(d, d->widgets[i]);
    }
    // Touches the caret when it has changed or when repainting its field has just covered it.
    if (d->caretShown != wasShown || (fieldRedrawn && d->caretShown)) DrawCaret(d, d->caretShown);
}
