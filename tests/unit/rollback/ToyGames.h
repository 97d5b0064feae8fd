#pragma once
// Listeners for the library's tests: a toy game whose whole state is a few
// integers, saved and loaded as bytes, run by whichever back end drives it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "multiplayer/lib/RollbackLog.h"
#include "multiplayer/lib/Session.h"

// A walker that moves by its inputs and a seeded generator of its own; with
// `readsClock` it also stores the clock, which no rerun reproduces.
class ToyGame : public SessionListener {
public:
    struct State {
        int32_t x = 0, y = 0;
        uint32_t seed = 12345;
        uint32_t clock = 0;
    };

    ToyGame(RollbackSession* session, int players, bool readsClock)
        : session(session), players(players), readsClock(readsClock) {}

    bool SaveState(uint8_t** out, int32_t* size, uint8_t** aux, int32_t* auxSize) override {
        *out = new uint8_t[sizeof(State)];
        memcpy(*out, &state, sizeof(State));
        *size = sizeof(State);
        *aux = nullptr;
        *auxSize = 0;
        ++saves;
        return true;
    }
    bool CompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    bool LoadState(const uint8_t* in, int32_t size, const uint8_t*, int32_t) override {
        if (size == sizeof(State)) memcpy(&state, in, sizeof(State));
        ++loads;
        return true;
    }
    bool DecompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    void LogState(const char* name, const uint8_t*, int32_t) override { logged.push_back(name); }
    void CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { ++compared; }
    uint8_t* AllocBuffer(int32_t size) override { return new uint8_t[size > 0 ? size : 1]; }
    void FreeBuffer(uint8_t* buffer) override { delete[] buffer; }
    bool RunFrame() override {
        uint8_t inputs[30] = {};
        int32_t flags = 0;
        if (session->ReadSyncedInputs(inputs, players, &flags) != kOk) return false;
        for (int p = 0; p < players; ++p) Step(inputs[p]);
        if (readsClock) state.clock = Rollback_Millis() + static_cast<uint32_t>(frames++);
        session->EndOfFrame();
        return true;
    }
    bool OnSessionEvent(const SessionEvent& event) override {
        events.push_back(event.code);
        return true;
    }
    bool IsReadyToStart() override { return true; }

    // One frame as the frame hook runs it.
    void Frame(uint8_t local) {
        session->Poll();
        if (session->SubmitLocalInput(0, &local, 1) != kOk) return;
        RunFrame();
    }

    void Step(uint8_t input) {
        state.seed = state.seed * 1103515245u + 12345u;
        state.x += (input & 1 ? 1 : 0) - (input & 2 ? 1 : 0) + static_cast<int32_t>((state.seed >> 16) % 3) - 1;
        state.y += input >> 2;
    }

    RollbackSession* session;
    int players;
    bool readsClock;
    int frames = 0;
    State state;
    int saves = 0, loads = 0, compared = 0;
    std::vector<std::string> logged;
    std::vector<int32_t> events;
};
