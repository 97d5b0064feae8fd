/*
 * Keeps the last known default sink and compares it with the server's answer whenever Check is
 * called; nothing here subscribes to changes. Start takes the first answer as the baseline, and
 * only a later, different answer requests a device switch. Each query blocks its caller until the
 * operation is no longer running.
 */
#include "ZZAL/src/DefaultSinkWatch.h"
#include "ZZAL/src/AudioDeviceSwitch.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"

namespace {

// Lives on the asking thread's stack, which holds because AskServerInfo does not return while the
// operation is running.
struct ServerInfoRequest {
    DefaultSinkWatch* watch;
    bool first;
};

void ServerInfoArrived(pa_context*, const pa_server_info* info, void* userdata) {
    auto* request = static_cast<ServerInfoRequest*>(userdata);
    DefaultSinkWatch& watch = *request->watch;
    if (info) {
        std::string sink = info->default_sink_name ? info->default_sink_name : "";
        if (request->first) {
            watch.defaultSink = sink;
            watch.watching = true;
        } else if (sink != watch.defaultSink) {
            watch.defaultSink = sink;
            AudioDeviceSwitch_Request();
        }
    }
    // Sent even without info, so that a failed query also wakes the asking thread.
    pa_threaded_mainloop_signal(watch.connection.mainloop, 0);
}

// Under the main-loop lock: asks for the server information and waits for
// the answer, or for the request to be dropped when the server goes away.
void AskServerInfo(DefaultSinkWatch& watch, bool first) {
    ServerInfoRequest request{&watch, first};
    pa_threaded_mainloop_lock(watch.connection.mainloop);
    pa_operation* operation = pa_context_get_server_info(watch.connection.context, ServerInfoArrived, &request);
    if (operation) {
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(watch.connection.mainloop);
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(watch.connection.mainloop);
}

}  // namespace

void DefaultSinkWatch_Start(DefaultSinkWatch& watch) {
    PulseConnection_Open(watch.connection);
    if (!watch.connection.ready) {
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Automatic audio device switching is unavailable\n");
        return;
    }
    AskServerInfo(watch, true);
}

void DefaultSinkWatch_Check(DefaultSinkWatch& watch) {
    // watching turns true only once a first answer has come, so there is a baseline to compare
    // with.
    if (watch.watching && watch.connection.ready) AskServerInfo(watch, false);
}

void DefaultSinkWatch_Release(DefaultSinkWatch& watch) {
    watch.watching = false;
    watch.defaultSink.clear();
    PulseConnection_Release(watch.connection);
}
