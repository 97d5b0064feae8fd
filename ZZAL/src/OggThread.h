#pragma once
// A decoder thread: a fixed set of channel slots, each fed one-byte
// commands by the main thread and served by the thread every 16 ms.
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/OggChannel.h"
#include <atomic>
#include <cstdint>

// Command bytes of a slot's queue, oldest first.
enum OggCommand : uint8_t {
    OGG_CMD_PLAY = 1,
    OGG_CMD_LOOP = 2,    // with play
    OGG_CMD_SEEK = 4,    // with play: start at the seek target; alone: seek
    OGG_CMD_STOP = 8,
    OGG_CMD_PAUSE = 16,
    OGG_CMD_RESUME = 32,
};

class COggThread : public OggChannelOwner {
public:
    COggThread();
    ~COggThread();
    COggThread(const COggThread&) = delete;
    COggThread& operator=(const COggThread&) = delete;

    // Makes the slots (slot i on channel index t + i * stride) and starts the
    // thread; false when a slot would fall outside the engine's sources.
    bool Create(int32_t threadIndex, int32_t stride, int32_t slots);
    void Shutdown();
    bool Started() const { return started_; }
    int32_t ThreadIndex() const { return threadIndex_; }
    int32_t ChannelCount() const { return channelCount_; }
    // The slot's channel, null outside the slots; shared fields under `lock`.
    SOggChannel* Channel(int32_t slot);

    // Slot operations from the main thread; a slot outside the thread's
    // slots is ignored (queries give 0).
    void Play_Sound(int32_t slot, OggSound* asset, const OggVoice* voice);
    void PushCommand(int32_t slot, uint8_t command);
    void SetPaused(int32_t slot, bool pause);
    void Stop(int32_t slot);
    void SetPosition(int32_t slot, float seconds);
    void SetLoopState(int32_t slot, bool loop);
    void SetLoopStart(int32_t slot, double seconds);
    void SetLoopEnd(int32_t slot, double seconds);
    int32_t GetState(int32_t slot);
    bool PopCommand(int32_t slot);
    // Prints the collected errors (main thread).
    void FlushErrors();
    // Spins until the thread has seen the engine's suspend flag.
    void WaitSuspended();

    // One pass over the slots; true when the thread is to end.
    bool RunPass();

private:
    void CarryOut(SOggChannel& channel, uint8_t command);
    int32_t PredictedState(const SOggChannel& channel) const;

    bool stopRequested_ = false;  // under `lock`
    bool started_ = false;
    SOggChannel* channels_ = nullptr;
    int32_t channelCount_ = 0;
    int32_t threadIndex_ = -1;
    AudioThread thread_;
    std::atomic<bool> suspendedAck_{false};
};

// The engine-wide suspend flag that every pass copies into its
// acknowledgement.
extern std::atomic<bool> g_OggSuspended;
