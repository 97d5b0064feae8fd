/*
 * Declares a back end without any network that plays each frame and then, inside EndOfFrame, plays
 * it again from the saved state. Submitted inputs gather in _current_input, become _last_input
 * when the game reads them, and are kept in _saved for the second run. _rollingback tells the two
 * runs apart, because the game reaches the same methods in both.
 */
#pragma once
// Runs every player locally and checks determinism: after each frame the
// previous frame is loaded, run again and its checksum compared with the
// first run's; a mismatch has both states dumped and compared.
#include <vector>

#include "multiplayer/lib/GameInput.h"
#include "multiplayer/lib/Session.h"
#include "multiplayer/lib/Sync.h"

class SyncTestBackend : public Backend {
public:
    SyncTestBackend(SessionListener* listener, int32_t numPlayers, int32_t inputSize, bool manualStart,
                    bool usePrefs);

    int32_t Poll() override;
    int32_t RegisterPlayer(const PlayerSpec& spec, int32_t* queue) override;
    int32_t SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size) override;
    int32_t ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) override;
    int32_t EndOfFrame() override;
    int32_t DisconnectPlayer(int32_t) override { return kOk; }
    int32_t GetEndpointStats(EndpointStats*, int32_t) override { return kOk; }
    int32_t SetInputFrameDelay(int32_t) override { return kUnsupported; }
    int32_t SetPeerTimeout(int32_t) override { return kUnsupported; }
    int32_t SetInterruptNotifyDelay(int32_t) override { return kUnsupported; }
    int32_t SetChecksumReporting(bool) override { return kUnsupported; }
    int32_t SetRandomInput(bool on) override {
        _random_input = on;
        return kOk;
    }
    // Leaves the current frame and the one after it unchecked: called at count 10, frames 10 and
    // 11 are not replayed and checking resumes from 12.
    int32_t SyncOnFrame(bool) override {
        _sync_on_frame = _sync.GetFrameCount();
        return kOk;
    }
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t to) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t length) override;
    int32_t SetLocalPlayerPrefs(const uint8_t* bytes, int32_t length, int32_t player) override;
    int32_t SetUserToken(const char*) override { return kUnsupported; }
    int32_t SetExtraLatency(int32_t) override { return kUnsupported; }
    int32_t GetConfirmedFrame() override;
    void GetSessionStats(SessionStats*) override {}

private:
    // What the first run of a frame left behind: its inputs, and the state and checksum reached
    // after it. The state is a copy, so it can still be dumped after the replay.
    struct SavedInfo {
        int32_t frame = 0;
        std::vector<uint8_t> state;
        uint32_t checksum = 0;
        std::vector<GameInput> inputs;
    };

    SessionListener* _listener;
    Sync _sync;
    int32_t _num_players;
    int32_t _input_size;
    // The frame that the next replay loads; it moves up to the current count after a replay or a
    // skipped check.
    int32_t _last_verified = 0;
    int32_t _sync_on_frame = -1;
    bool _rollingback = false;
    bool _running = false;
    // On from the start, so players other than the first get random input unless SetRandomInput
    // turns it off.
    bool _random_input = true;
    bool _manual_start;
    bool _use_prefs;
    bool _start_requested = false;
    bool _prefs_received = false;
    std::vector<GameInput> _current_input;
    std::vector<GameInput> _last_input;
    SavedInfo _saved;
};
