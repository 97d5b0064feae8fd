#pragma once
// A sync group: compressed sounds (tracks) decoded by one thread of the
// group's own, mixed in software into one 16-bit buffer at a time and queued
// on a single non-spatial source, so the tracks stay sample-locked. The main
// thread queues commands and reads state under the group's lock; the group
// thread alone decodes, mixes and talks to the source.
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/OggChannel.h"
#include "ZZAL/src/SyncGroupDebugInfo.h"
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

// Commands of a group's queue, oldest first.
enum OggSyncCommand : int32_t {
    OGG_SYNC_START = 1,
    OGG_SYNC_STOP = 8,
    OGG_SYNC_PAUSE = 16,
    OGG_SYNC_RESUME = 32,
};

class COggSyncThread : public OggChannelOwner {
public:
    explicit COggSyncThread(bool loop);
    ~COggSyncThread();  // stops the thread and frees the core objects
    COggSyncThread(const COggSyncThread&) = delete;
    COggSyncThread& operator=(const COggSyncThread&) = delete;

    // Makes the tracks, the group's source and buffers, and starts the thread.
    void Create(int32_t groupIndex, int32_t capacity);
    // Joins the thread (after it has closed its tracks), prints what it left
    // in the error text and frees the core objects.
    void Stop();

    // Main thread. The result is the track's index; a full group logs the
    // capacity message, adds nothing and gives the capacity.
    int32_t AddTrack(OggSound* asset);
    void Start();
    void StopPlaying();
    void Pause();
    void Resume();
    // 0 stopped, 1 playing, 2 paused, following the newest queued command.
    int32_t PredictedState();
    // The play position in seconds, -1 before the first track fixes the rate.
    double TrackPosition();
    int32_t SampleRate();
    int32_t Channels();  // 1 or 2, 0 before the first track
    int32_t TrackCount() const { return trackCount_.load(); }
    int32_t Capacity() const { return capacity_; }
    // Whether a track of the group plays the asset (now or at a restart).
    bool HoldsAsset(const OggSound* asset);
    // Copies each track's asset gain as the main thread sees it now.
    void RefreshGains();
    // Prints the collected errors with the group's index; true once the
    // thread has given up.
    bool Poll();
    void FillDebugInfo(SyncGroupDebugInfo& info);

    // Whether the thread idles this pass: the engine is suspended and the
    // group is not ending.
    bool Parked();
    // The group thread's work between two sleeps; false once it has ended.
    bool RunPass();

private:
    OggSound* RequestedAsset(int32_t track);
    int32_t SourceValue(int32_t param, const char* step);
    void CarryOut(int32_t command, int32_t sourceState);
    // Opens every track from its start, mixes the first two buffers and
    // plays them.
    void StartTracks();
    bool OpenTrack(SOggChannel& track);
    void CloseTracks();
    void ResetPositions();
    // Decodes and mixes every active track into the group's staging half.
    void MixAll(uint8_t* half);
    int32_t MixTrack(int32_t index, int16_t* half);
    int32_t FillTrack(SOggChannel& track);
    void EndTrack(SOggChannel& track);
    // Hands a whole staging half to a buffer: tracks that ended within it
    // leave silence.
    void BufferHalf(int32_t half, uint32_t buffer);
    // Decoded frames from the tracks' positions; the caller holds the lock.
    void PublishDecodedFrames();
    // Mixes again into the buffers the source has played, while any track
    // still streams; the group stops once the last one has played out.
    void Refill();
    void StopSource();
    void UnqueueAll();
    void CleanUp();

    const bool loop_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> abort_{false};
    bool started_ = false;
    std::unique_ptr<SOggChannel[]> tracks_;
    // The asset gain the main thread last saw, and the gain the thread
    // applied at the end of the previous buffer.
    std::unique_ptr<std::atomic<float>[]> assetGain_;
    std::unique_ptr<float[]> appliedGain_;
    std::unique_ptr<int64_t[]> streamLength_;  // (L)
    int32_t capacity_ = 0;
    std::atomic<int32_t> trackCount_{0};  // grows under the lock
    int32_t groupIndex_ = -1;
    int64_t decodedFrames_ = 0;  // (L)
    std::atomic<int32_t> underruns_{0};
    int32_t sampleRate_ = 0;  // (L)
    int32_t format_ = 0;      // (L)
    AudioThread thread_;
    int32_t state_ = 0;             // (L)
    std::deque<int32_t> commands_;  // (L)
    void* stagingBlock_ = nullptr;
    uint8_t* halves_[2] = {nullptr, nullptr};
    uint32_t buffers_[2] = {0, 0};
    uint32_t source_ = 0;
    int32_t nextBuffer_ = 0;
};

// The group thread's entry: a pass every 16 ms until the group ends.
int ogg_sync_thread_func(void* group);
