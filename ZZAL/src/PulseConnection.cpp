/*
 * Keeps one PulseAudio connection for the process and rebuilds it once its context is no longer
 * ready. Opening starts a main loop with its own thread, then sleeps until the state callback
 * signals that the context has settled. An attempt that fails leaves both pointers null, so
 * callers check `ready` before using the result. Release undoes any stage of opening.
 */
#include "ZZAL/src/PulseConnection.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"

namespace {

// Wakes the wait in PulseConnection_Open; the userdata is the main loop to signal. The steps
// between connecting and ready cause no wake-up.
void ContextStateChanged(pa_context* context, void* userdata) {
    auto* mainloop = static_cast<pa_threaded_mainloop*>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_FAILED:
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: PulseAudio context is in a failed state\n");
        pa_threaded_mainloop_signal(mainloop, 0);
        break;
    case PA_CONTEXT_READY:
    case PA_CONTEXT_TERMINATED:
        pa_threaded_mainloop_signal(mainloop, 0);
        break;
    default:
        break;
    }
}

bool ContextSettled(pa_context_state_t state) {
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

}  // namespace

// Expects a connection that holds no main loop, since both pointers are overwritten without being
// released.
void PulseConnection_Open(PulseConnection& connection) {
    connection.ready = false;
    connection.mainloop = pa_threaded_mainloop_new();
    if (!connection.mainloop) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to create a PulseAudio mainloop\n");
        return;
    }
    // Held until the state has settled. The wait gives the lock up while it sleeps, so a state
    // change cannot slip in between the check and the wait.
    pa_threaded_mainloop_lock(connection.mainloop);
    connection.context = pa_context_new(pa_threaded_mainloop_get_api(connection.mainloop), "quoxel-runtime");
    if (!connection.context) {
        // Release stops the loop and joins its thread, which might need this lock to finish, so
        // each failure path unlocks first.
        pa_threaded_mainloop_unlock(connection.mainloop);
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to create a PulseAudio context\n");
        PulseConnection_Release(connection);
        return;
    }
    pa_context_set_state_callback(connection.context, ContextStateChanged, connection.mainloop);
    if (pa_context_connect(connection.context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        pa_threaded_mainloop_unlock(connection.mainloop);
        // The text is read before Release drops the context that holds the error number.
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: PulseAudio context failed to connect: %s\n",
                 PulseConnection_ErrorText(connection));
        PulseConnection_Release(connection);
        return;
    }
    if (pa_threaded_mainloop_start(connection.mainloop) < 0) {
        pa_threaded_mainloop_unlock(connection.mainloop);
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: PulseAudio mainloop failed to start: %s\n",
                 PulseConnection_ErrorText(connection));
        PulseConnection_Release(connection);
        return;
    }
    // The state callback signals once the context has settled; a wake-up
    // before that waits again.
    while (!ContextSettled(pa_context_get_state(connection.context))) pa_threaded_mainloop_wait(connection.mainloop);
    connection.ready = pa_context_get_state(connection.context) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(connection.mainloop);
    if (!connection.ready) PulseConnection_Release(connection);
}

void PulseConnection_Release(PulseConnection& connection) {
    connection.ready = false;
    if (!connection.mainloop) return;
    pa_threaded_mainloop_lock(connection.mainloop);
    if (connection.context) {
        // Disconnecting changes the context's state, which would otherwise call the callback
        // during teardown.
        pa_context_set_state_callback(connection.context, nullptr, nullptr);
        pa_context_disconnect(connection.context);
        pa_context_unref(connection.context);
        connection.context = nullptr;
    }
    pa_threaded_mainloop_unlock(connection.mainloop);
    // Stopping joins the loop's thread, so it comes after the unlock and before the free.
    pa_threaded_mainloop_stop(connection.mainloop);
    pa_threaded_mainloop_free(connection.mainloop);
    connection.mainloop = nullptr;
}

const char* PulseConnection_ErrorText(const PulseConnection& connection) {
    return pa_strerror(connection.context ? pa_context_errno(connection.context) : PA_ERR_UNKNOWN);
}

bool PulseConnection_StillReady(PulseConnection& connection) {
    // `ready` only remembers how opening ended; when it is true both pointers are set, and the
    // context is asked for its present state.
    if (!connection.ready) return false;
    pa_threaded_mainloop_lock(connection.mainloop);
    bool ready = pa_context_get_state(connection.context) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(connection.mainloop);
    return ready;
}

// A connection the server dropped (the daemon ended) is made again on the
// next use, so the output can come back to PulseAudio.
PulseConnection& PulseConnection_Shared() {
    static PulseConnection shared;
    // The first call also comes through here, with nothing to release. A rebuild reuses the same
    // object: the returned reference stays good, but copies of its old pointers do not.
    if (!PulseConnection_StillReady(shared)) {
        PulseConnection_Release(shared);
        PulseConnection_Open(shared);
    }
    return shared;
}
