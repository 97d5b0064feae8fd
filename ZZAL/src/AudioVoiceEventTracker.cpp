// The voice-event tracker.
#include "ZZAL/src/AudioVoiceEventTracker.h"

// Follows each play from AddStart until Pop hands out its event. A stop or a report of a finished
// source marks one more play of that source as pending, and Tick turns each mark into an event,
// oldest play first. The lock guards the records and the pending queue, which the mixing thread
// also reaches.
AudioVoiceEventTracker* g_AudioVoiceEvents = nullptr;

AudioVoiceEventTracker::AudioVoiceEventTracker() { AudioMutex_Create(mutex_); }

AudioVoiceEventTracker::~AudioVoiceEventTracker() { AudioMutex_Destroy(mutex_); }

void AudioVoiceEventTracker::AddStart(uint32_t source, int32_t instanceId, int32_t assetIndex) {
    AudioMutexLock hold(mutex_);
    sources_[source].starts.push_back({instanceId, assetIndex, 0});
}

AudioVoiceEventTracker::SourcePlays* AudioVoiceEventTracker::WithUnfinishedStart(uint32_t source) {
    auto found = sources_.find(source);
    if (found == sources_.end() || found->second.pending >= found->second.starts.size()) return nullptr;
    return &found->second;
}

void AudioVoiceEventTracker::MarkStopped(uint32_t source) {
    AudioMutexLock hold(mutex_);
    SourcePlays* plays = WithUnfinishedStart(source);
    if (!plays) return;
    // The newest play is the stopped one: with A already pending and B started after it, B is
    // marked.
    plays->starts.back().wasStopped = 1;
    ++plays->pending;
    pending_.push_back(source);
}

void AudioVoiceEventTracker::ReportFinished(const uint32_t* sources, int32_t count) {
    AudioMutexLock hold(mutex_);
    for (int32_t i = 0; i < count; ++i) {
        SourcePlays* plays = WithUnfinishedStart(sources[i]);
        // A play already marked as stopped is not counted again when its source is reported too.
        if (!plays) continue;
        ++plays->pending;
        pending_.push_back(sources[i]);
    }
}

// Every pending entry has its start: a source is never pending more often
// than it has plays.
void AudioVoiceEventTracker::Tick() {
    AudioMutexLock hold(mutex_);
    for (uint32_t source : pending_) {
        SourcePlays& plays = sources_[source];
        // The count falls along with the removed start: three starts with two pending end as one
        // start with none pending.
        --plays.pending;
        finished_.push_back(plays.starts.front());
        plays.starts.pop_front();
    }
    pending_.clear();
}

void AudioVoiceEventTracker::Clear() {
    AudioMutexLock hold(mutex_);
    for (auto& [source, plays] : sources_) {
        for (AudioStoppedEvent& start : plays.starts) {
            start.wasStopped = 1;
            finished_.push_back(start);
        }
    }
    // The finished events stay, so they can still be popped after clearing.
    sources_.clear();
    pending_.clear();
}

bool AudioVoiceEventTracker::Pop(AudioStoppedEvent& out) {
    // Takes no lock, as only Tick and Clear add to this queue; they must therefore run on the
    // thread that pops.
    if (finished_.empty()) return false;
    out = finished_.front();
    finished_.pop_front();
    return true;
}
