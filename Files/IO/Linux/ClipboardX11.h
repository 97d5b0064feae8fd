#pragma once
// The X side of the clipboard: the window's event pump hands it the
// selection events addressed to the game window.
union _XEvent;

// True when the event was a selection request or clear that it handled.
bool Clipboard_HandleSelectionEvent(_XEvent* event);
