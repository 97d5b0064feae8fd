// Start-up, shutdown and the once-per-frame input update: edges of the last
// frame are dropped, then the frame either replays a recorded frame or polls
// the platform's pending input (which the input recorder then records or
// overrides), and a recording frame file takes the result.
#include "Files/IO/IO.h"
#include "Files/IO/Clipboard.h"
#include "Files/IO/InputFrameFile.h"
#include "Files/IO/InputRecorder.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/IO/Linux/LinuxGamepad.h"
#include "Linux/LinuxWindow.h"
#include "Linux/PendingInput.h"
#include <cstring>

namespace {

void ClearEdges() {
    InputState& in = g_InputState;
    std::memset(in.keyPressed, 0, sizeof in.keyPressed);
    std::memset(in.keyReleased, 0, sizeof in.keyReleased);
    for (InputDeviceButtons& d : in.devices) {
        std::memset(d.pressed, 0, sizeof d.pressed);
        std::memset(d.released, 0, sizeof d.released);
    }
    std::memset(in.wheelUp, 0, sizeof in.wheelUp);
    std::memset(in.wheelDown, 0, sizeof in.wheelDown);
}

// A locked mouse is measured from the window centre and warped back to it;
// the frame after a lock change reports no movement.
void UpdateMouseDelta() {
    InputState& in = g_InputState;
    if (Window_GetMouseLocked()) {
        const int cx = Window_GetClientWidth() / 2;
        const int cy = Window_GetClientHeight() / 2;
        if (in.skipDeltaFrames > 0) {
            in.mouseDeltaX = in.mouseDeltaY = 0;
            --in.skipDeltaFrames;
        } else {
            in.mouseDeltaX = in.windowMouseX - cx;
            in.mouseDeltaY = in.windowMouseY - cy;
        }
        Window_SetMousePosition(cx, cy);
    } else {
        in.mouseDeltaX = in.windowMouseX - in.previousMouseX;
        in.mouseDeltaY = in.windowMouseY - in.previousMouseY;
    }
    in.previousMouseX = in.windowMouseX;
    in.previousMouseY = in.windowMouseY;
}

void Poll() {
    Platform_MergePendingInput();
    UpdateMouseDelta();
    LinuxGamepad_Update();
    IO_UpdateVirtualKeys();
    if (IO_Recording()) {
        IO_RecordFrame();
    } else if (IO_PlayingBack()) {
        IO_PlaybackFrame();
    }
}

}  // namespace

void IO_Init() {
    std::memset(g_TouchSlots, 0, sizeof g_TouchSlots);
    IO_Clear();
    IO_ResetKeyMap();
    IO_FrameFileOpen();
    IO_VirtualKeysCreate();
}

void IO_Shutdown() {
    LinuxGamepad_Shutdown();
    IO_FrameFileClose();
    IO_RecorderReset();
    Clipboard_Free();
    IO_VirtualKeysFree();
}

void IO_Update() {
    ClearEdges();
    if (IO_FrameFilePlaying()) {
        IO_ReadFrameRecord();
    } else {
        Poll();
    }
    if (IO_FrameFileRecording()) IO_WriteFrameRecord();
}

void IO_SkipNextMouseDelta() { g_InputState.skipDeltaFrames = 1; }
int IO_GetMouseDeltaX() { return g_InputState.mouseDeltaX; }
int IO_GetMouseDeltaY() { return g_InputState.mouseDeltaY; }
