// The voice-event tracker.
#include "ZZAL/src/AudioVoiceEventTracker.h"
#include <algorithm>

AudioVoiceEventTracker* g_AudioVoiceEvents = nullptr;

AudioVoiceEventTracker::AudioVoiceEventTracker() { AudioMutex_Create(mutex_); }

AudioVoiceEventTracker::~AudioVoiceEventTracker() { AudioMutex_Destroy(mutex_); }

void AudioVoiceEventTracker::AddStart(uint32_t source, int32_t instanceId, int32_t assetIndex) {
    AudioMutexLock hold(mutex_);
    starts_[source].push_back({instanceId, assetIndex, 0});
}

bool AudioVoiceEventTracker::HasUnfinishedStart(uint32_t source) const {
    auto found = starts_.find(source);
    size_t starts = found == starts_.end() ? 0 : found->second.size();
    return static_cast<size_t>(std::count(pending_.begin(), pending_.end(), source)) < starts;
}

void AudioVoiceEventTracker::MarkStopped(uint32_t source) {
    AudioMutexLock hold(mutex_);
    if (!HasUnfinishedStart(source)) return;
    starts_[source].back().wasStopped = 1;
    pending_.push_back(source);
}

void AudioVoiceEventTracker::ReportFinished(const uint32_t* sources, int32_t count) {
    AudioMutexLock hold(mutex_);
    for (int32_t i = 0; i < count; ++i)
        if (HasUnfinishedStart(sources[i])) pending_.push_back(sources[i]);
}

void AudioVoiceEventTracker::Tick() {
    AudioMutexLock hold(mutex_);
    while (!pending_.empty()) {
        std::deque<AudioStoppedEvent>& queue = starts_[pending_.front()];
        pending_.pop_front();
        if (queue.empty()) continue;
        finished_.push_back(queue.front());
        queue.pop_front();
    }
}

void AudioVoiceEventTracker::Clear() {
    AudioMutexLock hold(mutex_);
    for (auto& [source, queue] : starts_) {
        for (AudioStoppedEvent& start : queue) {
            start.wasStopped = 1;
            finished_.push_back(start);
        }
    }
    starts_.clear();
    pending_.clear();
}

bool AudioVoiceEventTracker::Pop(AudioStoppedEvent& out) {
    if (finished_.empty()) return false;
    out = finished_.front();
    finished_.pop_front();
    return true;
}
