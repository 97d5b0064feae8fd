#pragma once
// Least of the platform's thread object and frame timer that the collector
// thread needs until they land: start a named background thread, and the
// frame rate that paces it.

// Starts a thread running entry(argument); false when it cannot be created.
bool GCPendingThread_Start(void (*entry)(void*), void* argument, const char* name);
// Frames per second of the frame loop (30 while none has been measured).
double GCPendingFrameTimer_GetFPS();
