#pragma once
// Audio groups: batches of game sounds whose data is loaded on a worker
// thread and released once none of their sounds plays. The manager keeps the
// groups by id and reports finished loads and released data blocks through
// two queues that the runner drains. Main thread only, except the load
// thread, which only prepares assets and raises its finished flag.
#include "ZZAL/src/AudioFader.h"
#include "ZZAL/src/AudioThread.h"
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct AudioAsset;

enum AudioGroupState : int32_t {
    kAudioGroupUnloaded = 0,
    kAudioGroupLoading = 1,
    kAudioGroupLoaded = 2,
    kAudioGroupUnloading = 3,
};

struct AudioGroup {
    AudioGroup(int32_t id, std::string groupName);
    // Hands a data block still held to the freed queue and joins the load thread.
    ~AudioGroup();
    AudioGroup(const AudioGroup&) = delete;
    AudioGroup& operator=(const AudioGroup&) = delete;

    // Prepared at once when the group is loading or loaded.
    void AddAsset(AudioAsset* asset);
    void RemoveAsset(AudioAsset* asset);
    // Logs the change; a finished load joins the thread and is queued.
    void SetState(int32_t newState);
    float GetGain() const { return gain.Get(); }
    void SetGain(float value, int32_t timeMs);

    std::atomic<int32_t> state{kAudioGroupUnloaded};
    int32_t groupId;
    std::atomic<int32_t> loadedCount{0};
    std::atomic<int32_t> loadPercent{0};
    bool loadThreadStarted = false;
    std::atomic<bool> loadFinished{false};
    const uint8_t* dataBlock = nullptr;
    std::string name;
    AudioThread loadThread;
    std::vector<AudioAsset*> assets;
    AudioFader gain{1.0f};
};

class AudioGroupManager {
public:
    AudioGroupManager() = default;
    ~AudioGroupManager() { Clear(); }  // before the queues the groups hand blocks to
    AudioGroupManager(const AudioGroupManager&) = delete;
    AudioGroupManager& operator=(const AudioGroupManager&) = delete;

    // Null when the id is taken already.
    AudioGroup* CreateGroup(const char* name);
    void DestroyGroup(int32_t id);
    AudioGroup* Find(int32_t id) const {
        return id >= 0 && static_cast<size_t>(id) < byId_.size() ? byId_[static_cast<size_t>(id)] : nullptr;
    }
    std::string GetName(int32_t id);
    bool Load(int32_t id, const uint8_t* dataBlock);
    bool Unload(int32_t id);
    bool IsLoaded(int32_t id);
    double GetLoadProgress(int32_t id);
    // Per tick: gains, finished loads, finished unloads.
    void Update();
    int32_t PopLoaded();             // -1 when none
    const uint8_t* PopFreedBlock();  // null when none
    int32_t Count() const { return static_cast<int32_t>(table_.size()); }
    // Destroys every group; ids count from 0 again, so a restarted engine
    // has its group 0 back.
    void Clear();

    void QueueLoaded(int32_t id) { loaded_.push_back(id); }
    void QueueFreed(const uint8_t* block) { freed_.push_back(block); }

private:
    std::unordered_map<int32_t, std::unique_ptr<AudioGroup>> table_;
    // The same groups by id, for Find: every gain pushed to a voice reads its
    // group's gain. Null where a group was destroyed.
    std::vector<AudioGroup*> byId_;
    int32_t nextId_ = 0;
    std::deque<int32_t> loaded_;
    std::deque<const uint8_t*> freed_;
};

extern AudioGroupManager g_AudioGroups;
