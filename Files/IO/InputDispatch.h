#pragma once
// The keyboard and mouse event passes of the update pass, run in this order
// once per frame after the alarms. Both read only the frame's input record;
// the mouse pass raises nothing while the game window is not visible, and
// then also skips its first step, touch tracking and gestures.

void IO_DispatchKeyboardEvents();
void IO_DispatchMouseEvents();
