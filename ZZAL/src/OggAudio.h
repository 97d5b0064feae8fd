#pragma once
// The Ogg manager: plays every compressed or streamed voice on a slot of
// its four decoder threads, turns the voice controls into commands for that
// slot, and does the per-tick housekeeping on the main thread. The voice's
// source slot is its channel index: channel c is slot c / 4 of thread c % 4.
#include "ZZAL/src/OggSound.h"
#include "ZZAL/src/OggSyncGroup.h"
#include "ZZAL/src/OggThread.h"
#include <cstdint>
#include <memory>
#include <vector>

class COggAudio {
public:
    // Builds the idle thread records for `channels` sources (threads start
    // on first use; the pool covers the largest multiple of the thread count).
    void Initialise(int32_t threadCount, int32_t channels);
    // Stops and frees every decoder thread, then destroys every sync group.
    void Shutdown();

    // Queues the voice's stream on the slot of its channel and gives the slot
    // index; -1 when the asset has no file to stream or the channel is outside
    // the pool. With a sync-group index other than -1 the asset becomes a new
    // track of that group (no voice needed) and the result is its track
    // index, 0 when no group has that index.
    int32_t PlaySound(OggSound* asset, const OggVoice* voice, int32_t syncGroup);
    void Pause_Sound(int32_t channel);
    void Resume_Sound(int32_t channel, const OggVoice* voice);
    void StopSound(int32_t channel);
    void SetPosition(int32_t channel, float seconds);
    // 0 stopped, 1 playing, 2 paused, following the last command queued.
    int32_t GetState(int32_t channel);
    void SetLoopState(int32_t channel, bool loop);
    void SetLoopStart(int32_t channel, double seconds);
    void SetLoopEnd(int32_t channel, double seconds);
    // The thread (started if needed) and the slot of a channel, for callers
    // that read a slot under the thread's lock; null outside the pool.
    COggThread* GetSlot(int32_t channel, int32_t* slot);
    // The channel record when its thread has started, else null.
    SOggChannel* GetChannel(int32_t channel);
    // Fills the asset's sample rate, channels and duration.
    void ReadSoundInfo(OggSound* asset);
    // Whether any slot still streams the asset or a sync group holds it as a
    // track (a destroyed stream is kept until this is false).
    bool IsAssetActive(const OggSound* asset);
    // Whether a sync group holds the asset as a track: its data must stay.
    bool SyncGroupsHold(const OggSound* asset);

    // Per tick (main thread): prints the decoder threads' errors, then calls
    // `ended(channel)` for every channel below `voiceCount` whose voice
    // `playsStream(channel)` says is an active Ogg voice but whose stream has
    // ended or failed.
    template <typename PlaysStream, typename Ended>
    void Update(int32_t voiceCount, PlaysStream playsStream, Ended ended) {
        for (int32_t t = 0; t < threadCount_; ++t) {
            COggThread& thread = threads_[t];
            if (!thread.Started()) continue;
            thread.FlushErrors();
            for (int32_t slot = 0; slot < thread.ChannelCount(); ++slot) {
                int32_t channel = t + slot * threadCount_;
                if (channel >= voiceCount) break;
                if (playsStream(channel) && !SlotActive(thread, slot)) ended(channel);
            }
        }
    }

    // Holds every started thread at the top of its next pass, and lets them go.
    void Suspend();
    void Resume();

    int32_t ChannelTotal() const { return channelTotal_; }

    // Sync groups, by their slot in the table: a new group takes the lowest
    // free slot. An index naming no group does nothing; queries then give
    // the default noted.
    int32_t CreateSyncGroup(bool loop);
    void DestroySyncGroup(int32_t index);
    void StartSyncGroup(int32_t index);
    void StopSyncGroup(int32_t index);
    void PauseSyncGroup(int32_t index);
    void ResumeSyncGroup(int32_t index);
    bool SyncGroupIsPlaying(int32_t index);              // false
    bool SyncGroupIsPaused(int32_t index);               // false
    double GetSyncGroupTrackPos(int32_t index);          // -1
    int32_t SyncGroupSampleRate(int32_t index);          // -1
    int32_t SyncGroupChannels(int32_t index);            // -1
    int32_t SyncGroupCapacity(int32_t index);            // -1
    int32_t SyncGroupCount() const { return static_cast<int32_t>(syncGroups_.size()); }
    // The group the debug view shows (any index is taken).
    void SetDebugSyncGroup(int32_t index) { debugSyncGroup_ = index; }
    int32_t DebugSyncGroupTrackCount();  // 0
    // Fills the record of the debug group; 5 when it names no group.
    int32_t SyncGroupDebugGetInfo(SyncGroupDebugInfo& info);
    // Per tick (main thread): hands the groups their tracks' gains, prints
    // their errors and destroys the groups whose thread has given up.
    void UpdateSyncGroups();

    // The group record of a slot, null when it holds none.
    COggSyncThread* SyncGroup(int32_t index);

private:
    void DestroySyncGroups();

    static bool SlotActive(COggThread& thread, int32_t slot);

    COggThread* threads_ = nullptr;
    int32_t threadCount_ = 0;
    int32_t channelTotal_ = 0;
    std::vector<std::unique_ptr<COggSyncThread>> syncGroups_;
    int32_t debugSyncGroup_ = 0;
};

extern COggAudio g_OggAudio;

// Decodes the whole sound into one new core buffer (16-bit, mono or
// stereo) and gives its name, 0 on failure. The buffer refers to PCM from
// the engine's allocator; the caller flags the buffer as owning it.
uint32_t DecompressOgg(OggSound* asset);
