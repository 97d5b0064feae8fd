#pragma once
// Drawing in the window's own pixels, as the overlay's GUI and the classic
// debug drawings both do over whatever the game left set: the window's size,
// and matrices and render states for it.

// The window's size in pixels.
void DebugWindow_Size(int* w, int* h);
// An orthographic pixel space of the window (origin top left, half-pixel
// centred), with depth test, culling, lighting and fog off and blending on.
// The caller saves what it wants back first.
void DebugWindow_UsePixelSpace();
