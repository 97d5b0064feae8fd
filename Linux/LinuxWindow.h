#pragma once
// The game window: X11 display, GLX context, event pump and the window
// operations the graphics subsystem calls. X11 types stay out of this header.
#include "Linux/Dialog.h"

// The graphics device record handed to the graphics start-up: the game
// window, once CreateDesktopWindow has run; null without a window.
extern void* GraphicsDeviceRecord;

// Opens the display and creates the game window of that size; ends the
// process with status 1 when the display, a GLX visual, the input method or
// the input context cannot be had.
void CreateDesktopWindow(int width, int height);
int CreateGLWindow(const char* title, int width, int height);
void Window_SetVSync(unsigned char interval);
void Window_Release();

// Frame-loop services: take every pending X event to its handler; let a shown
// dialog blink and redraw; present the frame (only with a double-buffered visual).
void Window_HandlePendingEvents();
void Window_UpdateDialog();
bool Window_IsDoubleBuffered();
void Window_SwapBuffers();
bool Window_Exists();

// Nothing to do on Linux: X events are drained by the frame loop and the modal pump.
void ProcessMessages();

void Window_SetFullscreen(unsigned char on);
unsigned char Window_GetFullscreen();
void Window_SetCaption(const char* text, unsigned char force);
void Window_Centre();
void Window_ApplyAfterReset();
void Window_SetPosition(int x, int y);
void Window_SetSize(int w, int h);
int Window_GetX();
int Window_GetY();
void Window_SetMousePosition(int x, int y);
// The pointer on the display (0 without a window), and a warp to a display
// position while the window has focus.
int Window_GetDisplayMouseX();
int Window_GetDisplayMouseY();
void Window_SetDisplayMousePosition(int x, int y);
void Window_SetMouseLocked(unsigned char locked);
unsigned char Window_GetMouseLocked();
int Window_GetMouseDeltaX();
int Window_GetMouseDeltaY();
void Window_SetCursor(int id);
int Window_GetCursor();
void Window_CreateBlankCursor();
void Window_FreeCursors();
int Window_GetClientWidth();
int Window_GetClientHeight();
int Window_GetVisibleRects();
bool Window_GetShowBorder();
bool Window_GetBorderlessFullscreen();
bool Window_HasFocus();
// Whether the game window is shown (`window_get_visible`); true at start.
bool Window_GetVisible();

void Display_Query();
int Display_GetWidth();
int Display_GetHeight();
float Display_GetDpiX();
float Display_GetDpiY();

// The platform handles that other units pass on (the X display and window).
void* Window_GetDisplayHandle();
unsigned long Window_GetWindowHandle();
