// The rollback state the frame loop and the room read: the frame hook that
// replaces the frame body, and the current and confirmed frame numbers that
// decide when a managed instance's destroy becomes final.
#include "Files/Run/Run.h"

namespace {

FrameHook s_frameHook = nullptr;
// Handed to the hook; its value means nothing.
uint8_t s_hookArgument = 0;
int64_t s_currentFrame = -1;
int64_t s_confirmedFrame = -1;
bool s_rollbackActive = false;

}  // namespace

void Run_SetFrameHook(FrameHook hook) { s_frameHook = hook; }
void* Run_GetFrameHookArgument() { return &s_hookArgument; }

bool Run_RunFrameHook() {
    if (s_frameHook == nullptr) return false;
    s_frameHook(&s_hookArgument);
    return true;
}

void Run_SetCurrentFrame(int64_t frame) { s_currentFrame = frame; }
int64_t Run_GetCurrentFrame() { return s_currentFrame; }
void Run_SetConfirmedFrame(int64_t frame) { s_confirmedFrame = frame; }
int64_t Run_GetConfirmedFrame() { return s_confirmedFrame; }
void Run_SetRollbackActive(bool active) { s_rollbackActive = active; }
bool Run_IsRollbackActive() { return s_rollbackActive; }
