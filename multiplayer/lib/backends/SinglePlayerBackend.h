/*
 * Answers the whole Backend interface from one input buffer and a few flags, with no network or
 * saved state. A frame runs as SubmitLocalInput, ReadSyncedInputs, EndOfFrame, and submitting is
 * refused until Poll has announced the running state.
 */
#pragma once
// One local player, no rollback: inputs go straight to the frame.
#include "multiplayer/lib/GameInput.h"
#include "multiplayer/lib/Session.h"

class SinglePlayerBackend : public Backend {
public:
    SinglePlayerBackend(SessionListener* listener, bool manualStart, bool usePrefs)
        : _listener(listener), _manual_start(manualStart), _use_prefs(usePrefs) {}

    int32_t Poll() override;
    int32_t RegisterPlayer(const PlayerSpec& spec, int32_t* queue) override;
    int32_t SubmitLocalInput(int32_t queue, const uint8_t* bytes, int32_t size) override;
    int32_t ReadSyncedInputs(uint8_t* dest, int32_t size, int32_t* disconnectFlags) override;
    int32_t EndOfFrame() override;
    int32_t DisconnectPlayer(int32_t) override { return kOk; }
    // Reports success without writing to the output, so the caller's structure keeps whatever it
    // held.
    int32_t GetEndpointStats(EndpointStats*, int32_t) override { return kOk; }
    int32_t SetInputFrameDelay(int32_t) override { return kUnsupported; }
    int32_t SetPeerTimeout(int32_t) override { return kUnsupported; }
    int32_t SetInterruptNotifyDelay(int32_t) override { return kUnsupported; }
    int32_t SetChecksumReporting(bool) override { return kUnsupported; }
    int32_t SetRandomInput(bool) override { return kUnsupported; }
    int32_t SyncOnFrame(bool) override { return kOk; }
    int32_t StartGame() override;
    int32_t SendChat(const char* text, int32_t to) override;
    int32_t SetPlayerPrefs(const uint8_t* bytes, int32_t length) override;
    int32_t SetLocalPlayerPrefs(const uint8_t*, int32_t, int32_t) override { return kUnsupported; }
    int32_t SetUserToken(const char*) override { return kUnsupported; }
    int32_t SetExtraLatency(int32_t) override { return kUnsupported; }
    // With nobody to wait for, every finished frame is confirmed at once. The value is -1 before
    // the first EndOfFrame and 0 after it.
    int32_t GetConfirmedFrame() override { return _frame; }
    void GetSessionStats(SessionStats*) override {}

private:
    SessionListener* _listener;
    bool _running = false;
    int32_t _frame = -1;
    uint8_t _input[GAMEINPUT_MAX_TOTAL] = {};
    // This flag and _use_prefs each hold back the automatic start on their own.
    bool _manual_start;
    bool _use_prefs;
    bool _prefs_received = false;
    bool _start_requested = false;
};
