#pragma once
// Watches the PulseAudio server's default output while the system OpenAL
// library plays: when the default sink changes, the engine is asked to
// open its output again (which then prefers PulseAudio's new default).
#include "ZZAL/src/PulseConnection.h"
#include <string>

struct DefaultSinkWatch {
    PulseConnection connection;
    std::string defaultSink;  // empty when the server has none
    bool watching = false;
};

// Connects and reads the current default sink; without a server it logs
// that automatic switching is unavailable and does not watch.
void DefaultSinkWatch_Start(DefaultSinkWatch& watch);
// Asks the server again; a changed default sink is stored and requests the
// device switch.
void DefaultSinkWatch_Check(DefaultSinkWatch& watch);
void DefaultSinkWatch_Release(DefaultSinkWatch& watch);
