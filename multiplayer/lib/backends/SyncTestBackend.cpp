// The sync-test back end.
#include "multiplayer/lib/backends/SyncTestBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "multiplayer/lib/backends/LocalEvents.h"

// A negative player count becomes 0, because the count sizes the input vectors below and a
// negative one cast to size_t would be huge.
SyncTestBackend::SyncTestBackend(SessionListener* listener, int32_t numPlayers, int32_t inputSize, bool manualStart,
                                 bool usePrefs)
    : _listener(listener),
      _sync(nullptr),
      _num_players(numPlayers < 0 ? 0 : numPlayers),
      _input_size(inputSize),
      _manual_start(manualStart),
      _use_prefs(usePrefs) {
    Sync::Config config;
    config.listener = listener;
    config.num_prediction_frames = 8;
    // Sync gets no players: the inputs are kept in this class, and Sync is used here to count,
    // save and load frames.
    config.num_players = 0;
    config.input_size = inputSize;
    _sync.Init(config);
    GameInput zero;
    if (inputSize > 0) zero.Init(nullptr, inputSize);
    _current_input.assign(static_cast<size_t>(_num_players), zero);
    _last_input = _current_input;
}

int32_t SyncTestBackend::Poll() {
    // Without manual start or prefs the first Poll starts the session; otherwise it waits for
    // StartGame. _running is never reset, so the event goes out once.
    if (!_running && (!(_manual_start || _use_prefs) || _start_requested)) {
        _running = true;
        Rollback_EmitRunning(_listener);
    }
    return kOk;
}

int32_t SyncTestBackend::RegisterPlayer(const PlayerSpec& spec, int32_t* queue) {
    if (spec.player < 1 || spec.player > _num_players) return kPlayerOutOfRange;
    *queue = spec.player - 1;
    return kOk;
}

int32_t SyncTestBackend::SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size) {
    if (!_running) return kNotRunning;
    if (queue < 0 || queue >= _num_players) return kPlayerOutOfRange;
    if (size > GAMEINPUT_MAX_TOTAL) size = GAMEINPUT_MAX_TOTAL;
    // Bits are OR-ed in, so several submits for one frame add up: 0x01 and then 0x04 give 0x05.
    for (int32_t i = 0; i < size; ++i) _current_input[queue].bits[i] |= bytes[i];
    return kOk;
}

int32_t SyncTestBackend::ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) {
    if (_rollingback) {
        // The replay must see the inputs of the first run, random bytes included, or a differing
        // checksum would say nothing about determinism.
        _last_input = _saved.inputs;
    } else {
        // No EndOfFrame has come before frame 0, so its starting state is saved here, ahead of the
        // run.
        if (_sync.GetFrameCount() == 0) _sync.SaveFrame();
        if (_random_input && _num_players >= 2) {
            // Player 0 keeps its submitted input; what was submitted for the others is
            // overwritten.
            for (int32_t p = 1; p < _num_players; ++p)
                for (int32_t i = 0; i < _input_size; ++i)
                    _current_input[p].bits[i] = static_cast<uint8_t>(rand() & 0xFF);
        }
        _last_input = _current_input;
    }
    for (int32_t p = 0; p < _num_players; ++p) {
        int32_t offset = p * _input_size;
        // Players are written whole or not at all: with 4-byte inputs and a size of 10, players 0
        // and 1 are copied, while player 2 would end at 12 and is left out.
        if (offset + _input_size > size) break;
        memcpy(dest + offset, _last_input[p].bits, static_cast<size_t>(_input_size));
    }
    if (disconnectFlags != nullptr) *disconnectFlags = 0;
    return kOk;
}

int32_t SyncTestBackend::EndOfFrame() {
    int32_t p = _sync.GetFrameCount();
    _sync.AdvanceFrame();
    // Comes before the replay's early return, so input submitted during a replay does not leak
    // into the next frame.
    for (GameInput& input : _current_input) input.Erase();
    if (_rollingback) return kOk;

    int32_t f = _sync.GetFrameCount();
    const Sync::SavedStateSlot& slot = _sync.LastSavedSlot();
    _saved.frame = f;
    _saved.inputs = _last_input;
    _saved.state.assign(slot.state, slot.state + slot.state_size);
    _saved.checksum = slot.checksum;

    // With the initial _sync_on_frame of -1, frame 0 meets the second test: it is not replayed and
    // _last_verified becomes 1. After frame 1, f is 2, so frame 1 is loaded and run again.
    if (p == _sync_on_frame || p == _sync_on_frame + 1) {
        _last_verified = f;
        return kOk;
    }
    if (_last_verified < f) {
        _sync.LoadSavedFrame(_last_verified);
        // Must be set before RunFrame: the nested ReadSyncedInputs then hands out the saved
        // inputs, and the nested EndOfFrame returns early instead of starting another replay.
        _rollingback = true;
        _listener->RunFrame();
        if (_sync.GetFrameCount() != _saved.frame) {
            std::string line = "Frame number " + std::to_string(_saved.frame) + " does not match saved frame number " +
                               std::to_string(f) + "\n";
            fputs(line.c_str(), stderr);
        }
        const Sync::SavedStateSlot& now = _sync.LastSavedSlot();
        if (now.checksum != _saved.checksum) {
            _listener->LogState("state-original.log", _saved.state.data(), static_cast<int32_t>(_saved.state.size()));
            _listener->LogState("state-rollback.log", now.state, now.state_size);
            _listener->CompareStates(_saved.state.data(), static_cast<int32_t>(_saved.state.size()), now.state,
                                     now.state_size);
            std::string line = "Checksum for frame " + std::to_string(f) + " does not match saved (" +
                               std::to_string(now.checksum) + " != " + std::to_string(_saved.checksum) + ")\n";
            fputs(line.c_str(), stderr);
        }
        // A mismatch is dumped and printed but does not stop the test: play goes on from the
        // replayed state and the caller still gets kOk.
        _last_verified = f;
        _rollingback = false;
    }
    return kOk;
}

int32_t SyncTestBackend::StartGame() {
    if (_use_prefs && !_prefs_received) return kNotAllowedNow;
    // Just a request; the next Poll makes the session run and tells the listener.
    _start_requested = true;
    return kOk;
}

int32_t SyncTestBackend::SendChat(const char* text, int32_t to) {
    // There is no peer to send to, so the text comes straight back to the own listener with 0 as
    // the sender.
    Rollback_EmitChat(_listener, 0, to, text);
    return kOk;
}

int32_t SyncTestBackend::SetPlayerPrefs(const uint8_t* bytes, int32_t length) {
    return SetLocalPlayerPrefs(bytes, length, 0);
}

int32_t SyncTestBackend::SetLocalPlayerPrefs(const uint8_t* bytes, int32_t length, int32_t player) {
    if (!_use_prefs || _running) return kNotAllowedNow;
    if (length > kMaxPlayerPrefsBytes) return kPrefsTooLarge;
    Rollback_EmitPrefs(_listener, player, bytes, length);
    _prefs_received = true;
    return kOk;
}

int32_t SyncTestBackend::GetConfirmedFrame() {
    // Once frame 4 has run the count is 5 and the answer 4. The replay moves the count back to 4,
    // and leaving out the subtraction keeps the answer at 4.
    int32_t frame = _sync.GetFrameCount() - (_rollingback ? 0 : 1);
    return frame < 0 ? 0 : frame;
}
