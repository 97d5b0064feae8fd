#pragma once
// A connection to the PulseAudio server on a threaded main loop of its own.
// Every call into the context or its streams from another thread holds the
// main-loop lock; waits use the main loop's wait/signal pair.
#include <pulse/pulseaudio.h>

struct PulseConnection {
    pa_threaded_mainloop* mainloop = nullptr;
    pa_context* context = nullptr;
    bool ready = false;
};

// Connects to the default server and waits until the context is ready or
// has failed; a connection that does not become ready is released at once.
void PulseConnection_Open(PulseConnection& connection);
void PulseConnection_Release(PulseConnection& connection);
// The context's current error text.
const char* PulseConnection_ErrorText(const PulseConnection& connection);

// True while the context is connected and ready (takes the main-loop lock).
bool PulseConnection_StillReady(PulseConnection& connection);

// The process-wide connection of the PulseAudio output device, made on its
// first use and kept until the process ends; made again when the server
// has dropped it.
PulseConnection& PulseConnection_Shared();
