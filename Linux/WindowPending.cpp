// No X11 window exists yet: there are no events, no buffers to swap and no
// dialog, so a message box only logs its text.
#include "Linux/WindowPending.h"
#include "Files/Base/Console.h"

void* GraphicsDeviceRecord = nullptr;

void CreateDesktopWindow(int, int) {}
void Window_Release() {}
void ProcessMessages() {}
void Window_HandlePendingEvents() {}
void Window_UpdateDialog() {}
void Window_SwapBuffers() {}
void Dialog_RunModal() {}

void ShowMessage(const char* text) { g_RunnerConsole->Output("ShowMessage: %s\n", text); }
