#pragma once
// The rollback core: one input queue per player, the frame count, a ring of
// 22 saved states with their checksums, the prediction barrier, the
// detection of mispredictions and the re-simulation from the first wrong
// frame. It reaches the game only through SessionListener.
#include <cstdint>
#include <vector>

#include "multiplayer/lib/GameInput.h"
#include "multiplayer/lib/InputQueue.h"
#include "multiplayer/lib/Session.h"

constexpr int kSavedStateRing = 22;

// Per player of a peer-to-peer session: disconnected bit and its last frame.
struct ConnectStatus {
    bool disconnected = false;
    int32_t generation = 0;
    int32_t last_frame = -1;
};

// Fletcher-32 variant over the state bytes (signed 16-bit words).
uint32_t Rollback_Checksum(const uint8_t* data, int32_t size);

class Sync {
public:
    struct Config {
        SessionListener* listener = nullptr;
        int32_t num_prediction_frames = 8;
        int32_t num_players = 0;
        int32_t input_size = 0;
    };
    struct SavedStateSlot {
        uint8_t* state = nullptr;
        int32_t state_size = 0;
        uint8_t* aux = nullptr;
        int32_t aux_size = 0;
        int32_t frame = 0;
        int32_t generation = 0;
        uint32_t checksum = 0;
    };

    explicit Sync(ConnectStatus* connectStatus) : _connect_status(connectStatus) {}
    virtual ~Sync();
    Sync(const Sync&) = delete;
    Sync& operator=(const Sync&) = delete;

    void Init(const Config& config);
    // Frames by player flags: `active` holds exactly num_players entries.
    int32_t PushLocalInput(int queue, GameInput input, const std::vector<bool>& active,
                           std::vector<GameInput>* stored);
    void PushRemoteInput(int queue, GameInput input);
    int32_t ReadFrameInputs(uint8_t* dest, int32_t size);
    int32_t ReadConfirmedInputs(uint8_t* dest, int32_t size, int32_t frame);
    void CheckForRollback();
    void Resimulate(int32_t seek_to);
    void AdvanceFrame();
    bool SyncOnFrame(bool apply, const std::vector<bool>& active);
    void LoadSavedFrame(int32_t frame);
    void SaveFrame();
    SavedStateSlot* SavedFrameFor(int32_t frame);
    void StoreReceivedState(int32_t generation, int32_t frame, const uint8_t* bytes, int32_t size);
    bool SavedChecksum(int32_t frame, uint32_t* out) const;

    int32_t GetFrameCount() const { return _framecount; }
    void SetFrameCount(int32_t frame) { _framecount = frame; }
    int32_t LastSavedFrame() const { return _last_saved_frame; }
    const SavedStateSlot& LastSavedSlot() const { return _saved[_last_saved_frame < 0 ? 0 : _last_saved_frame % kSavedStateRing]; }
    bool InRollback() const { return _in_rollback; }
    int32_t Generation() const { return _generation; }
    void SetGeneration(int32_t g) { _generation = g; }
    int32_t ConfirmedFrame() const { return _confirmed_frame; }
    void SetConfirmedFrame(int32_t f) { _confirmed_frame = f; }
    int32_t RollbackFrames() const { return _rollback_frames; }
    int32_t BarrierRejects() const { return _barrier_rejects; }
    void SetDelay(int queue, int frames) { _queues[queue].SetDelay(frames); }
    void SmoothDelay(int queue, int frames) { _queues[queue].SmoothDelay(frames); }
    int GetDelay(int queue) const { return _queues[queue].Delay(); }
    void ResetQueue(int queue) { _queues[queue].Init(queue, _config.input_size); }
    void SetQueueStartFrame(int queue, int frame) { _queues[queue].SetStartFrame(frame); }
    void SetQueueGeneration(int queue, int generation, int frame) { _queues[queue].SetFrameGeneration(generation, frame); }

private:
    int32_t MinimumAddedFrame(const std::vector<bool>& active) const;
    void FreeSlot(SavedStateSlot& slot);

    SessionListener* _listener = nullptr;
    SavedStateSlot _saved[kSavedStateRing];
    int32_t _last_saved_frame = -1;
    Config _config;
    bool _in_rollback = false;
    int32_t _confirmed_frame = -1;
    int32_t _generation = 0;
    int32_t _reset_on_frame = -1;
    int32_t _rerun_frame = -1;
    int32_t _framecount = 0;
    int32_t _max_prediction_frames = 0;
    int32_t _rollback_frames = 0;
    int32_t _barrier_rejects = 0;
    std::vector<InputQueue> _queues;
    ConnectStatus* _connect_status;
};

// How far this machine runs ahead of one peer, and how long to wait.
class AdvantageWindow {
public:
    void Record(const GameInput& input, int32_t advantage);
    int32_t RecommendWait(bool requireIdleInput) const;

private:
    int32_t _advantages[40] = {};
    GameInput _last_inputs[10];
};
