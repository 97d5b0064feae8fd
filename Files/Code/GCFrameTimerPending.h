#pragma once
// Least of the frame loop's frame timer that the collector thread needs until
// it lands: the frame rate that paces the thread.

// Frames per second of the frame loop (30 while none has been measured).
double FrameTimer_GetFPSPending();
