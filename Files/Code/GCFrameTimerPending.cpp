/*
 * Paces callers at a constant 30 frames per second, measuring nothing.
 */
#include "Files/Code/GCFrameTimerPending.h"

double FrameTimer_GetFPSPending() { return 30.0; }
