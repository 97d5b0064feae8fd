/*
 * Runs window events, dialog update, frame and optional swap in turn until GameRunning turns
 * false.
 */
#include "Files/Graphics/Graphics.h"
#include "Files/Run/Run.h"
#include "Linux/QuoxelM.h"
#include "Linux/LinuxWindow.h"

void RunFrameLoop() {
    while (GameRunning) {
        Window_HandlePendingEvents();
        Window_UpdateDialog();
        Run_Frame();
        if (PresentFlag) Window_SwapBuffers();
    }
}
