/*
 * Plays the mix through a PulseAudio stream that asks for data when it has room. StartPlayback
 * creates the stream and waits until the server accepts or refuses it; from then on StreamWritable
 * mixes each block and advances the sources by the same number of frames. Callbacks run on the
 * main-loop thread with its lock held, so the start and stop code takes that lock before touching
 * the stream. A start that fails sets the core's error, and a stream that fails asks for a device
 * switch.
 */
#include "ZZAL/src/ALCdevice_pulseaudio.h"
#include "ZZAL/src/AudioDeviceSwitch.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALResult.h"
#include <cstring>

namespace {

// 800 frames of 8 bytes each, about 16.7 ms at 48000 Hz.
constexpr uint32_t kTargetLengthBytes = 6400;  // 800 frames of float stereo
// Two channels of 4-byte floats; must match the sample spec in StartPlayback.
constexpr size_t kBytesPerFrame = 8;

bool Ready(const ALCdevice_pulseaudio& device) { return device.connection && device.connection->ready; }

// The signals wake the waits in StartPlayback and StopPlayback, which then look at the state
// again. Without the one on failure, a refused stream would leave StartPlayback waiting.
void StreamStateChanged(pa_stream* stream, void* userdata) {
    auto* device = static_cast<ALCdevice_pulseaudio*>(userdata);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_FAILED:
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Audio output stream entered a failed state: %s\n",
                 PulseConnection_ErrorText(*device->connection));
        // The server is gone or dropped the stream: no more blocks will be
        // asked for, so the engine opens the output again (and falls back).
        AudioDeviceSwitch_Request();
        pa_threaded_mainloop_signal(device->connection->mainloop, 0);
        break;
    case PA_STREAM_READY:
    case PA_STREAM_TERMINATED:
        pa_threaded_mainloop_signal(device->connection->mainloop, 0);
        break;
    default:
        break;
    }
}

// A move to another sink can change the timing, so the next block is asked to catch up.
void StreamMoved(pa_stream*, void* userdata) { static_cast<ALCdevice_pulseaudio*>(userdata)->resync = true; }

void StreamWritable(pa_stream* stream, size_t wanted, void* userdata) {
    auto* device = static_cast<ALCdevice_pulseaudio*>(userdata);
    void* buffer = nullptr;
    size_t bytes = wanted;
    if (pa_stream_begin_write(stream, &buffer, &bytes) < 0) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to begin writing to audio output stream: %s\n",
                 PulseConnection_ErrorText(*device->connection));
        // A buffer handed out by begin_write has to be given back by a write or a cancel, and this
        // path writes nothing.
        if (buffer) {
            if (pa_stream_cancel_write(stream) < 0)
                ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to cancel write to audio output stream: %s\n",
                         PulseConnection_ErrorText(*device->connection));
            else
                ZZAL_Log(ZZAL_LOG_DETAIL, "Note: Cancelled write operation\n");
        }
        return;
    }
    if (!buffer) {
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Failed to obtain writeable buffer from audio output stream\n");
        return;
    }
    // The server may grant less than asked; only whole frames are mixed, and
    // the mixer leaves the block alone without a context, so it starts silent.
    int32_t frames = static_cast<int32_t>(bytes / kBytesPerFrame);
    // A grant of 6404 bytes becomes 800 frames, so 6400 bytes are cleared, mixed and written.
    bytes = static_cast<size_t>(frames) * kBytesPerFrame;
    memset(buffer, 0, bytes);
    // Resync comes before the mix so that a pending catch-up affects this block; the sources
    // advance after it, by exactly the frames mixed.
    zzalDeviceResync(device, frames);
    zzalMixDevice(device, buffer, frames);
    zzalAdvanceSources(device, frames);
    if (pa_stream_write(stream, buffer, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to finish writing to audio output stream: %s\n",
                 PulseConnection_ErrorText(*device->connection));
}

// True once waiting is pointless: the stream is ready, or it is in a state other than creating,
// such as failed or terminated.
bool StreamSettled(pa_stream_state_t state) { return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state); }

}  // namespace

ALCdevice_pulseaudio::ALCdevice_pulseaudio() {
    resync = !AudioDeviceSwitch_IsFirstDevice();
    connection = &PulseConnection_Shared();
    // The format set here tells the mixer what to write, so it must agree with the float stereo
    // spec that StartPlayback gives the stream.
    if (connection->ready) {
        format = ZZAL_FORMAT_STEREO_FLOAT32;
        frequency = 48000;
    } else {
        zzalSetError(ZZAL_INVALID_OPERATION);
    }
}

ALCdevice_pulseaudio::~ALCdevice_pulseaudio() {
    // An open stream holds this device as its callback argument, so it is closed before the device
    // goes.
    if (stream) StopPlayback();
}

void ALCdevice_pulseaudio::StartPlayback() {
    if (!Ready(*this)) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to open audio output stream: PulseAudio has not been initialised\n");
        zzalSetError(ZZAL_INVALID_OPERATION);
        return;
    }
    if (stream) {
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Rejected attempt to open audio output stream: Stream is already open\n");
        return;
    }
    pa_threaded_mainloop* mainloop = connection->mainloop;
    // Held from creation to the state check, so no callback runs in between except while
    // pa_threaded_mainloop_wait gives up the lock.
    pa_threaded_mainloop_lock(mainloop);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 48000, 2};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    stream = pa_stream_new(connection->context, "quoxel-runtime-output", &spec, &map);
    if (!stream) {
        pa_threaded_mainloop_unlock(mainloop);
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to create audio output stream: %s",
                 PulseConnection_ErrorText(*connection));
        zzalSetError(ZZAL_INVALID_OPERATION);
        return;
    }
    // Set before connecting, so that no state change or first write request is missed.
    pa_stream_set_moved_callback(stream, StreamMoved, this);
    pa_stream_set_state_callback(stream, StreamStateChanged, this);
    pa_stream_set_write_callback(stream, StreamWritable, this);
    pa_buffer_attr attributes;
    // The value -1 leaves a field to the server; only the target length is chosen here. With
    // PA_STREAM_ADJUST_LATENCY the server tries to make the whole output delay fit that length.
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = kTargetLengthBytes;
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
        pa_stream_unref(stream);
        // Back to null, so that a later start is not rejected as already open and the destructor
        // has nothing to close.
        stream = nullptr;
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to connect audio output stream to sink: %s\n",
                 PulseConnection_ErrorText(*connection));
        pa_threaded_mainloop_unlock(mainloop);
        zzalSetError(ZZAL_INVALID_OPERATION);
        return;
    }
    while (!StreamSettled(pa_stream_get_state(stream))) pa_threaded_mainloop_wait(mainloop);
    // Read under the lock, since the state can change on the main-loop thread. A refused stream
    // stays in the field until StopPlayback releases it.
    bool playing = pa_stream_get_state(stream) == PA_STREAM_READY;
    pa_threaded_mainloop_unlock(mainloop);
    // A stream the server refused plays nothing: the chain goes on to the
    // next device instead of keeping a silent one that never advances.
    if (!playing) zzalSetError(ZZAL_INVALID_OPERATION);
}

void ALCdevice_pulseaudio::StopPlayback() {
    // A stream that is still held is closed even when the connection is no longer ready.
    if (!Ready(*this) && !stream) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to close audio ouput stream: PulseAudio has not been initialised\n");
        return;
    }
    if (!stream) {
        ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Rejected attempt to close audio output stream: Stream has not been opened\n");
        return;
    }
    pa_threaded_mainloop* mainloop = connection->mainloop;
    pa_threaded_mainloop_lock(mainloop);
    // A failed or terminated stream has nothing left to disconnect and is only released.
    if (pa_stream_get_state(stream) == PA_STREAM_READY || pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        if (pa_stream_disconnect(stream) < 0) {
            pa_threaded_mainloop_unlock(mainloop);
            ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to disconnect audio output stream: %s\n",
                     PulseConnection_ErrorText(*connection));
            return;
        }
        while (!StreamSettled(pa_stream_get_state(stream))) pa_threaded_mainloop_wait(mainloop);
    }
    // No callback of this stream may run once it is gone.
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_unref(stream);
    pa_threaded_mainloop_unlock(mainloop);
    // Null marks the output as closed, which lets Resume open a new stream through StartPlayback.
    stream = nullptr;
}
