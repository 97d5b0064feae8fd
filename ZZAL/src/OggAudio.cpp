// The Ogg manager: the decoder pool, the mapping from a voice's channel to
// a thread's slot, the voice controls as commands, and suspend and resume.
#include "ZZAL/src/OggAudio.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"

COggAudio g_OggAudio;

// Drops the previous pool first, joining its threads, then allocates the records; a thread is
// started only when GetSlot first needs it. threadCount must be at least 1, as it divides below.
void COggAudio::Initialise(int32_t threadCount, int32_t channels) {
    Shutdown();
    threadCount_ = threadCount;
    // Rounded down so that every thread serves equally many slots: 130 channels on 4 threads give
    // 128, 32 each.
    channelTotal_ = channels - channels % threadCount;
    threads_ = new COggThread[static_cast<size_t>(threadCount)];
}

void COggAudio::Shutdown() {
    delete[] threads_;  // each record stops and joins its thread
    threads_ = nullptr;
    threadCount_ = 0;
    channelTotal_ = 0;
    DestroySyncGroups();
}

// Channels are dealt out to threads in turn: with 4 threads, channel 9 is slot 2 of thread 1.
// Starts that thread on first use. When it gives null, for a channel out of range or a thread that
// cannot start, *slot is left as it was.
COggThread* COggAudio::GetSlot(int32_t channel, int32_t* slot) {
    if (!threads_ || channel < 0 || channel >= channelTotal_) return nullptr;
    COggThread& thread = threads_[channel % threadCount_];
    if (!thread.Started() && !thread.Create(channel % threadCount_, threadCount_, channelTotal_ / threadCount_)) return nullptr;
    *slot = channel / threadCount_;
    return &thread;
}

// Unlike GetSlot this does not start a thread, so a channel whose thread has not been started
// gives null.
SOggChannel* COggAudio::GetChannel(int32_t channel) {
    if (!threads_ || channel < 0 || channel >= channelTotal_) return nullptr;
    COggThread& thread = threads_[channel % threadCount_];
    return thread.Started() ? thread.Channel(channel / threadCount_) : nullptr;
}

// Gives -1 when refused, the group's own result for a synchronised sound (0 when there is no such
// group), and otherwise the slot within the thread, not the channel number.
int32_t COggAudio::PlaySound(OggSound* asset, const OggVoice* voice, int32_t syncGroup) {
    if (asset->streamed && asset->filePath.empty()) {
        ZZAL_Log(ZZAL_LOG_ERROR, "COggAudio::PlaySound- could not find audio file for sound %s\n", asset->name.c_str());
        return -1;
    }
    if (syncGroup != -1) {
        COggSyncThread* group = SyncGroup(syncGroup);
        return group ? group->AddTrack(asset) : 0;
    }
    // A voice beyond the pool would never be served, and so never end.
    if (voice->sourceSlot < 0 || voice->sourceSlot >= channelTotal_) {
        ZZAL_Log(ZZAL_LOG_ERROR, "COggAudio::PlaySound- voice %d is outside the %d decoder channels; %s not played\n",
                 voice->sourceSlot, channelTotal_, asset->name.c_str());
        return -1;
    }
    // The range check above also protects this division: without a pool channelTotal_ is 0 and
    // every voice is turned away. Set beforehand because GetSlot leaves it alone on failure.
    int32_t slot = voice->sourceSlot / threadCount_;
    COggThread* thread = GetSlot(voice->sourceSlot, &slot);
    if (thread) thread->Play_Sound(slot, asset, voice);
    return slot;
}

void COggAudio::Pause_Sound(int32_t channel) {
    int32_t slot = 0;
    COggThread* thread = GetSlot(channel, &slot);
    if (!thread) return;
    uint32_t source = static_cast<uint32_t>(thread->Channel(slot)->source);
    int32_t state = 0;
    zzalGetSourcei(source, ZZAL_SOURCE_STATE, &state);
    ZZAL_CHECK_CORE("Getting source state");
    if (state == ZZAL_PAUSED) return;
    if (state == ZZAL_PLAYING) {
        zzalSourcePause(source);
        ZZAL_CHECK_CORE("Pausing source");
        return;
    }
    // The source is neither playing nor paused, so the request goes to the thread's slot instead
    // of the source.
    thread->SetPaused(slot, true);
}

void COggAudio::Resume_Sound(int32_t channel, const OggVoice* voice) {
    int32_t slot = 0;
    COggThread* thread = GetSlot(channel, &slot);
    if (!thread) return;
    uint32_t source = static_cast<uint32_t>(thread->Channel(slot)->source);
    int32_t state = 0;
    zzalGetSourcei(source, ZZAL_SOURCE_STATE, &state);
    ZZAL_CHECK_CORE("Getting source state");
    if (state == ZZAL_PLAYING) return;
    if (state == ZZAL_PAUSED) {
        // The mask goes in before the play call, so the voice's mask is already set when the
        // source resumes.
        zzalcSetListenerMask(voice->listenerMask);
        zzalSourcePlay(source);
        ZZAL_CHECK_CORE("Playing source");
        return;
    }
    thread->SetPaused(slot, false);
}

void COggAudio::StopSound(int32_t channel) {
    int32_t slot = 0;
    if (COggThread* thread = GetSlot(channel, &slot)) thread->Stop(slot);
}

void COggAudio::SetPosition(int32_t channel, float seconds) {
    int32_t slot = 0;
    if (COggThread* thread = GetSlot(channel, &slot)) thread->SetPosition(slot, seconds);
}

// A channel outside the pool reads as 0. Asking can start the thread, since the lookup goes
// through GetSlot.
int32_t COggAudio::GetState(int32_t channel) {
    int32_t slot = 0;
    COggThread* thread = GetSlot(channel, &slot);
    return thread ? thread->GetState(slot) : 0;
}

void COggAudio::SetLoopState(int32_t channel, bool loop) {
    int32_t slot = 0;
    if (COggThread* thread = GetSlot(channel, &slot)) thread->SetLoopState(slot, loop);
}

void COggAudio::SetLoopStart(int32_t channel, double seconds) {
    int32_t slot = 0;
    if (COggThread* thread = GetSlot(channel, &slot)) thread->SetLoopStart(slot, seconds);
}

void COggAudio::SetLoopEnd(int32_t channel, double seconds) {
    int32_t slot = 0;
    if (COggThread* thread = GetSlot(channel, &slot)) thread->SetLoopEnd(slot, seconds);
}

void COggAudio::ReadSoundInfo(OggSound* asset) {
    if (asset->streamed && asset->filePath.empty()) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: No path found for asset '%s'\n", asset->name.c_str());
        return;
    }
    ogg_read_sound_info(asset);
}

bool COggAudio::SlotActive(COggThread& thread, int32_t slot) {
    AudioMutexLock hold(thread.lock);
    return thread.Channel(slot)->active;
}

// A slot counts as using the asset when it is active and either holds it or has been asked for it.
// Threads are locked one after another, so the answer is no snapshot of all of them at one moment.
bool COggAudio::IsAssetActive(const OggSound* asset) {
    if (SyncGroupsHold(asset)) return true;
    for (int32_t t = 0; t < threadCount_; ++t) {
        COggThread& thread = threads_[t];
        if (!thread.Started()) continue;
        AudioMutexLock hold(thread.lock);
        for (int32_t slot = 0; slot < thread.ChannelCount(); ++slot) {
            const SOggChannel& channel = *thread.Channel(slot);
            if (channel.active && (channel.asset == asset || channel.requestedAsset == asset)) return true;
        }
    }
    return false;
}

void COggAudio::Suspend() {
    if (!threads_) return;
    // One flag serves all threads; it is raised before the loop waits for each of them in turn.
    g_OggSuspended = true;
    for (int32_t t = 0; t < threadCount_; ++t) threads_[t].WaitSuspended();
}

void COggAudio::Resume() { g_OggSuspended = false; }
