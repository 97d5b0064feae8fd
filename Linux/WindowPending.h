#pragma once
// Temporary stand-ins for the X11 window, event pump and modal dialog
// services the start-up uses; the window layer replaces them.

// The window handle handed to the graphics start-up; null without a window.
extern void* GraphicsDeviceRecord;

void CreateDesktopWindow(int width, int height);
void Window_Release();
void ProcessMessages();

// Handles every pending window-system event (frame loop step 1).
void Window_HandlePendingEvents();
// Lets a shown dialog blink its caret and redraw (frame loop step 2).
void Window_UpdateDialog();
// Swaps the buffers when the window is double buffered.
void Window_SwapBuffers();

// The modal dialog pump; the splash runs one round of it per frame.
void Dialog_RunModal();
// Shows a modal message box, or logs "ShowMessage: %s\n" without a window.
void ShowMessage(const char* text);
