// Audio groups and their manager: loading on a worker thread, unloading
// once the group's sounds are silent, and the queues the runner drains.
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>

// Moves each group through its states from the main thread. Load starts a worker that prepares the
// group's sounds and raises loadFinished; Update sees that flag and moves the group to loaded,
// which joins the worker and queues the id. Unload stops the group's sounds, and a later Update,
// once they are silent, frees the buffers, queues the data block and marks the group unloaded. The
// runner collects both results with PopLoaded and PopFreedBlock.
AudioGroupManager g_AudioGroups;

namespace {

const char* GroupStateName(int32_t state) {
    switch (state) {
        case kAudioGroupUnloaded: return "Unloaded";
        case kAudioGroupLoading: return "Loading...";
        case kAudioGroupLoaded: return "Loaded";
        default: return "Unloading...";
    }
}

int AudioGroup_LoadThread(void* argument) {
    auto* group = static_cast<AudioGroup*>(argument);
    // The flag goes up after the preparation, so Update cannot call the group loaded while a sound
    // is still being prepared. The worker leaves the state alone, because SetState would have it
    // join itself.
    Audio_PrepareSoundsOfGroup(group->groupId);
    group->loadFinished = true;
    return 0;
}

void ReleaseAssetBuffers(AudioGroup& group) {
    for (AudioAsset* asset : group.assets) asset->FreeALBuffer();
}

}  // namespace

AudioGroup::AudioGroup(int32_t id, std::string groupName) : groupId(id), name(std::move(groupName)) {}

AudioGroup::~AudioGroup() {
    // The load thread may still be preparing the assets: it ends first.
    AudioThread_Join(loadThread);
    if (dataBlock) {
        // A block still held means no Update has released the buffers yet, so they go here, before
        // the block is queued.
        ReleaseAssetBuffers(*this);
        g_AudioGroups.QueueFreed(dataBlock);
    }
}

void AudioGroup::AddAsset(AudioAsset* asset) {
    if (!asset) return;
    // The worker may have gone past this asset or finished already, so the asset is prepared here
    // on the caller's thread.
    if (state == kAudioGroupLoading || state == kAudioGroupLoaded) asset->Prepare();
    assets.push_back(asset);
}

void AudioGroup::RemoveAsset(AudioAsset* asset) {
    // Takes out the first match only; an asset added twice stays listed once.
    auto found = std::find(assets.begin(), assets.end(), asset);
    if (found != assets.end()) assets.erase(found);
}

void AudioGroup::SetState(int32_t newState) {
    // Repeating a state does nothing, so a loaded group is not queued a second time.
    if (state == newState) return;
    state = newState;
    ZZAL_Log(ZZAL_LOG_DETAIL, "Audio group %d -> %s\n", groupId, GroupStateName(newState));
    if (newState != kAudioGroupLoaded) return;
    AudioThread_Join(loadThread);
    g_AudioGroups.QueueLoaded(groupId);
}

// Below 0 is 0, and so is NaN, which max() would pass on.
void AudioGroup::SetGain(float value, int32_t timeMs) { gain.Set(std::max(timeMs, 0), value >= 0.0f ? value : 0.0f); }

AudioGroup* AudioGroupManager::CreateGroup(const char* name) {
    int32_t id = nextId_;
    if (table_.count(id)) return nullptr;
    auto group = std::make_unique<AudioGroup>(id, name ? name : "");
    AudioGroup* created = group.get();
    table_.emplace(id, std::move(group));
    // Ids index this vector directly: id 5 with five entries grows it to six, the new one null
    // until the next line.
    if (byId_.size() <= static_cast<size_t>(id)) byId_.resize(static_cast<size_t>(id) + 1, nullptr);
    byId_[static_cast<size_t>(id)] = created;
    ++nextId_;
    return created;
}

void AudioGroupManager::DestroyGroup(int32_t id) {
    auto found = table_.find(id);
    if (found == table_.end()) return;
    // Held in a local so that the group outlives its table entry: its destructor, which joins the
    // worker and queues the block, runs as this method returns.
    std::unique_ptr<AudioGroup> group = std::move(found->second);
    table_.erase(found);
    byId_[static_cast<size_t>(id)] = nullptr;
}

std::string AudioGroupManager::GetName(int32_t id) {
    AudioGroup* group = Find(id);
    return group ? group->name : std::string();
}

bool AudioGroupManager::Load(int32_t id, const uint8_t* dataBlock) {
    AudioGroup* group = Find(id);
    // A group without sounds is refused, and so is one in any state but unloaded, so a second Load
    // during the first returns false.
    if (!group || group->assets.empty() || group->state != kAudioGroupUnloaded) return false;
    group->SetState(kAudioGroupLoading);
    group->dataBlock = dataBlock;
    group->loadedCount = 0;
    group->loadPercent = 0;
    group->loadThreadStarted = false;
    // Joining comes before the flag is lowered, so that no earlier worker can raise it again for
    // this load.
    AudioThread_Join(group->loadThread);
    group->loadFinished = false;
    AudioThread started;
    AudioThread_Start(started, AudioGroup_LoadThread, group);
    started.Swap(group->loadThread);
    group->loadThreadStarted = true;
    return true;
}

bool AudioGroupManager::Unload(int32_t id) {
    // Group 0 cannot be unloaded; IsLoaded and GetLoadProgress likewise report it as loaded at all
    // times.
    AudioGroup* group = id == 0 ? nullptr : Find(id);
    if (!group || group->state != kAudioGroupLoaded) return false;
    group->SetState(kAudioGroupUnloading);
    ZZAL_GroupStopAll(id);
    return true;
}

bool AudioGroupManager::IsLoaded(int32_t id) {
    if (id == 0) return true;
    AudioGroup* group = Find(id);
    return group && group->state == kAudioGroupLoaded;
}

double AudioGroupManager::GetLoadProgress(int32_t id) {
    if (id == 0) return 100.0;
    AudioGroup* group = Find(id);
    if (!group) return 0.0;
    if (group->state == kAudioGroupLoaded) return 100.0;
    if (group->state == kAudioGroupLoading) return group->loadPercent;
    // Unloaded and unloading groups both report 0.
    return 0.0;
}

void AudioGroupManager::Update() {
    int64_t now = AudioClock_Now();
    for (auto& [id, group] : table_) {
        // Gains advance for group 0 too, which then skips the load and unload steps.
        group->gain.Advance(now);
        if (id == 0) continue;
        if (group->state == kAudioGroupLoading && group->loadFinished) {
            group->SetState(kAudioGroupLoaded);
        } else if (group->state == kAudioGroupUnloading && Audio_GroupIsSilent(id)) {
            ReleaseAssetBuffers(*group);
            QueueFreed(group->dataBlock);
            // Forgotten once queued, or the group's destructor would queue the same block again.
            group->dataBlock = nullptr;
            group->SetState(kAudioGroupUnloaded);
        }
    }
}

int32_t AudioGroupManager::PopLoaded() {
    if (loaded_.empty()) return -1;
    int32_t id = loaded_.front();
    loaded_.pop_front();
    return id;
}

const uint8_t* AudioGroupManager::PopFreedBlock() {
    if (freed_.empty()) return nullptr;
    const uint8_t* block = freed_.front();
    freed_.pop_front();
    return block;
}

void AudioGroupManager::Clear() {
    while (!table_.empty()) DestroyGroup(table_.begin()->first);
    // Cleared after the loop, because DestroyGroup still writes to the group's entry here. The two
    // queues are kept, so blocks queued by the destroyed groups can still be popped.
    byId_.clear();
    nextId_ = 0;
}
