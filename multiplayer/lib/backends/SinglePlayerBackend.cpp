// The single-player back end.
#include "multiplayer/lib/backends/SinglePlayerBackend.h"

#include <cstring>

#include "multiplayer/lib/backends/LocalEvents.h"

int32_t SinglePlayerBackend::Poll() {
    // Starts at the first poll only when neither manual start nor prefs is on; with either one
    // set, it waits for StartGame. The flag is raised before the event goes out, so a listener
    // that polls again from its callback does not trigger a second one.
    if (!_running && (!(_manual_start || _use_prefs) || _start_requested)) {
        _running = true;
        Rollback_EmitRunning(_listener);
    }
    return kOk;
}

int32_t SinglePlayerBackend::RegisterPlayer(const PlayerSpec& spec, int32_t* queue) {
    if (spec.player != 1) return kPlayerOutOfRange;
    *queue = 0;
    return kOk;
}

int32_t SinglePlayerBackend::SubmitLocalInput(int32_t, const uint8_t* bytes, int32_t size) {
    if (!_running) return kNotRunning;
    // The record holds 30 bytes; anything past it is not an input.
    if (size > GAMEINPUT_MAX_TOTAL) size = GAMEINPUT_MAX_TOTAL;
    // Submissions within one frame are merged by OR: 0x01 followed by 0x04 reads back as 0x05. A
    // bit once set stays set until EndOfFrame.
    for (int32_t i = 0; i < size; ++i) _input[i] |= bytes[i];
    return kOk;
}

int32_t SinglePlayerBackend::ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) {
    if (size > GAMEINPUT_MAX_TOTAL) size = GAMEINPUT_MAX_TOTAL;
    if (size > 0) memcpy(dest, _input, static_cast<size_t>(size));
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    return kOk;
}

int32_t SinglePlayerBackend::EndOfFrame() {
    ++_frame;
    // Without this clear, the OR in SubmitLocalInput would carry held buttons into the next frame.
    memset(_input, 0, sizeof _input);
    return kOk;
}

int32_t SinglePlayerBackend::StartGame() {
    // In prefs mode SetPlayerPrefs has to succeed first.
    if (_use_prefs && !_prefs_received) return kNotAllowedNow;
    _start_requested = true;
    return kOk;
}

int32_t SinglePlayerBackend::SendChat(const char* text, int32_t to) {
    Rollback_EmitChat(_listener, 0, to, text);
    return kOk;
}

int32_t SinglePlayerBackend::SetPlayerPrefs(const uint8_t* bytes, int32_t length) {
    if (!_use_prefs || _running) return kNotAllowedNow;
    if (length > kMaxPlayerPrefsBytes) return kPrefsTooLarge;
    Rollback_EmitPrefs(_listener, 0, bytes, length);
    _prefs_received = true;
    return kOk;
}
