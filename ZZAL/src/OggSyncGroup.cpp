// A sync group's record as the main thread uses it: creation and
// destruction, adding tracks, the commands and the state they predict, the
// play position, the error flush and the debug record.
#include "ZZAL/src/OggSyncGroup.h"
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <cstdint>

namespace {

// Builds and tears down a sync group and gives the main thread its controls. Create makes the
// tracks, staging halves, source and buffers before it starts the thread, and Stop joins the
// thread before anything is freed. In between, Start, Pause, Resume and StopPlaying just queue
// commands, judged against PredictedState, for the thread to carry out in order. The lock guards
// the queue, the state and decodedFrames_, from which TrackPosition works out what is being heard.
// Methods holding the lock call others that take it again, so it has to be re-entrant.
constexpr uint64_t STAGING_BLOCK_BYTES = 32895;  // two buffers at a 128-byte boundary
constexpr uintptr_t STAGING_ALIGNMENT = 128;
constexpr int32_t BUFFER_FRAMES_MONO = SOggChannel::BUFFER_BYTES / 2;

}  // namespace

int32_t COggSyncThread::SourceValue(int32_t param, const char* step) {
    int32_t value = 0;
    zzalGetSourcei(source_, param, &value);
    ZZAL_CHECK_CORE(step);
    return value;
}

COggSyncThread::COggSyncThread(bool loop) : loop_(loop) { AudioMutex_Create(lock); }

COggSyncThread::~COggSyncThread() {
    Stop();
    AudioMutex_Destroy(lock);
}

void COggSyncThread::Create(int32_t groupIndex, int32_t capacity) {
    capacity_ = std::max(capacity, 0);
    // The four arrays share the track index and keep this size until CleanUp, so the thread can
    // hold references into them while tracks are added.
    tracks_ = std::make_unique<SOggChannel[]>(static_cast<size_t>(capacity_));
    assetGain_ = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(capacity_));
    appliedGain_ = std::make_unique<float[]>(static_cast<size_t>(capacity_));
    streamLength_ = std::make_unique<int64_t[]>(static_cast<size_t>(capacity_));
    for (int32_t i = 0; i < capacity_; ++i) {
        SOggChannel& track = tracks_[i];
        track.owner = this;
        track.Init(static_cast<uint32_t>(-1));
        track.channelIndex = -1;
    }
    finished_ = false;
    abort_ = false;
    groupIndex_ = groupIndex;
    stagingBlock_ = ZZAL_Alloc(STAGING_BLOCK_BYTES);
    // Without the block the halves stay null, and StartTracks returns at once when it sees that.
    if (stagingBlock_) {
        uintptr_t at = reinterpret_cast<uintptr_t>(stagingBlock_);
        // Rounds up to the next multiple of 128: 0x1001 becomes 0x1080, and 0x1080 stays. This
        // uses up at most 127 bytes of the block.
        at = (at + STAGING_ALIGNMENT - 1) & ~(STAGING_ALIGNMENT - 1);
        halves_[0] = reinterpret_cast<uint8_t*>(at);
        halves_[1] = halves_[0] + SOggChannel::BUFFER_BYTES;
    }
    zzalGenSources(1, &source_);
    ZZAL_CHECK_CORE("Generating source");
    // The source stays silent until StartTracks has queued both buffers and raises the gain to 1.
    zzalSourcef(source_, ZZAL_GAIN, 0.0f);
    ZZAL_CHECK_CORE("Setting source gain");
    zzalSourcei(source_, ZZAL_DISTANCE_MODEL, 0);
    ZZAL_CHECK_CORE("Setting source distance model");
    zzalSourcei(source_, ZZAL_NON_SPATIAL, 1);
    ZZAL_CHECK_CORE("Setting source dry mix");
    zzalGenBuffers(2, buffers_);
    ZZAL_CHECK_CORE("Generating buffers");
    nextBuffer_ = 0;
    AudioThread running;
    // The thread starts last because its first pass already queries source_ and may use the arrays
    // and buffers set up above.
    AudioThread_Start(running, ogg_sync_thread_func, this);
    thread_.Swap(running);
    started_ = true;
}

void COggSyncThread::Stop() {
    // A group that was not created or is already stopped has nothing to join, so the destructor
    // can follow an explicit Stop.
    if (!started_) return;
    {
        AudioMutexLock hold(lock);
        abort_ = true;
    }
    // The join is outside the lock: the thread's last pass takes that lock to see abort_ and to
    // close its tracks, and would wait forever if it were held here.
    AudioThread_Join(thread_);
    // Taken after the join, so errors from the thread's last pass are printed too.
    TakeErrors([](const char* text) { ZZAL_Log(ZZAL_LOG_ERROR, "%s", text); });
    CleanUp();
}

void COggSyncThread::CleanUp() {
    if (stagingBlock_) {
        // The thread's last pass has already taken the buffers off the source.
        zzalDeleteBuffers(2, buffers_);
        ZZAL_CHECK_CORE("Deleting buffers");
        zzalDeleteSources(1, &source_);
        ZZAL_CHECK_CORE("Deleting source");
    }
    tracks_.reset();
    ZZAL_Free(stagingBlock_);
    stagingBlock_ = nullptr;
    halves_[0] = halves_[1] = nullptr;
    started_ = false;
}

int32_t COggSyncThread::AddTrack(OggSound* asset) {
    AudioMutexLock hold(lock);
    const int32_t index = trackCount_.load();
    if (index >= capacity_) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Audio sync groups cannot contain more than %d tracks.\n", capacity_);
        return index;
    }
    // The first track with a known rate sets it, so the group can answer before it plays.
    // StartTracks later replaces rate and format with those read from the first track's stream.
    if (sampleRate_ == 0) sampleRate_ = asset->sampleRate;
    if (format_ == 0) format_ = asset->channels == 1 ? ZZAL_FORMAT_MONO16 : ZZAL_FORMAT_STEREO16;
    SOggChannel& track = tracks_[index];
    track.listenerMask = 1;
    track.seekSeconds = 0.0f;
    track.requestedAsset = asset;
    track.active = true;
    assetGain_[index] = asset->MixGain();
    // The count goes up last: the thread reads it without the lock and must find the track's
    // record and gain filled in. A track added during play has no open decoder, so MixAll passes
    // over it until the next start.
    trackCount_ = index + 1;
    return index;
}

void COggSyncThread::RefreshGains() {
    for (int32_t i = 0; i < trackCount_.load(); ++i)
        if (const OggSound* asset = RequestedAsset(i)) assetGain_[i] = asset->MixGain();
}

bool COggSyncThread::HoldsAsset(const OggSound* asset) {
    AudioMutexLock hold(lock);
    for (int32_t i = 0; i < trackCount_.load(); ++i)
        if (tracks_[i].requestedAsset == asset) return true;
    return false;
}

OggSound* COggSyncThread::RequestedAsset(int32_t track) {
    AudioMutexLock hold(lock);
    return track >= 0 && track < trackCount_.load() ? tracks_[track].requestedAsset : nullptr;
}

int32_t COggSyncThread::PredictedState() {
    AudioMutexLock hold(lock);
    if (commands_.empty()) return state_;
    // Only the newest command matters, as it decides where the queue will leave the group. With
    // state 0 and a start still queued the answer is 1, so a second Start adds nothing and a Pause
    // is accepted.
    int32_t newest = commands_.back();
    if (newest == OGG_SYNC_START || newest == OGG_SYNC_RESUME) return 1;
    return newest == OGG_SYNC_PAUSE ? 2 : 0;
}

void COggSyncThread::Start() {
    AudioMutexLock hold(lock);
    if (trackCount_.load() >= 1 && PredictedState() == 0) commands_.push_back(OGG_SYNC_START);
}

void COggSyncThread::StopPlaying() {
    AudioMutexLock hold(lock);
    if (PredictedState() != 0) commands_.push_back(OGG_SYNC_STOP);
}

void COggSyncThread::Pause() {
    AudioMutexLock hold(lock);
    if (PredictedState() == 1) commands_.push_back(OGG_SYNC_PAUSE);
}

void COggSyncThread::Resume() {
    AudioMutexLock hold(lock);
    if (PredictedState() == 2) commands_.push_back(OGG_SYNC_RESUME);
}

int32_t COggSyncThread::SampleRate() {
    AudioMutexLock hold(lock);
    return sampleRate_;
}

int32_t COggSyncThread::Channels() {
    AudioMutexLock hold(lock);
    if (format_ == ZZAL_FORMAT_MONO16) return 1;
    return format_ == ZZAL_FORMAT_STEREO16 ? 2 : 0;
}

// The group's lock keeps the thread from requeueing between the reads, and
// the core's lock keeps the mixing thread from finishing a buffer between
// them, so the position never runs backwards between two wraps.
double COggSyncThread::TrackPosition() {
    AudioMutexLock hold(lock);
    const int32_t channels = format_ ? zzalFormatChannels(format_) : 0;
    if (sampleRate_ <= 0 || channels == 0) return -1.0;
    ALCcontext_struct* context = zzalcGetCurrentContext();
    if (!context) return -1.0;
    int32_t offset = 0, queued = 0, processed = 0;
    {
        AudioMutexLock core(context->lock);
        offset = SourceValue(ZZAL_SAMPLE_OFFSET, "Getting source frame offset");
        queued = SourceValue(ZZAL_BUFFERS_QUEUED, "Getting source buffers queued");
        processed = SourceValue(ZZAL_BUFFERS_PROCESSED, "Getting source buffers processed");
    }
    // Takes the frames still waiting in unplayed buffers off those decoded. With 4096-frame
    // buffers, both queued, none played and offset 100, 8192 + 100 - 8192 gives 100.
    int64_t position = decodedFrames_ + offset - std::max(0, queued - processed) * (BUFFER_FRAMES_MONO / channels);
    // In a loop the decoded count wraps before the listener gets there. At 1000 decoded of 100000
    // with 8192 frames unplayed the sum is -7192, and adding the longest track gives 92808, near
    // the end of the previous round.
    if (loop_ && position < 0) {
        int64_t longest = 0;
        for (int32_t i = 0; i < trackCount_.load(); ++i) longest = std::max(longest, tracks_[i].pcmTotal);
        position += longest;
    }
    return static_cast<double>(position) / sampleRate_;
}

bool COggSyncThread::Poll() {
    TakeErrors([this](const char* text) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error (thread index %d): ", groupIndex_);
        ZZAL_Log(ZZAL_LOG_ERROR, "%s", text);
    });
    return finished_.load();
}

void COggSyncThread::FillDebugInfo(SyncGroupDebugInfo& info) {
    const int32_t queued = SourceValue(ZZAL_BUFFERS_QUEUED, "Getting source buffers queued");
    const int32_t sourceState = SourceValue(ZZAL_SOURCE_STATE, "Getting source state");
    const bool started = sourceState == ZZAL_PLAYING || sourceState == ZZAL_PAUSED || sourceState == ZZAL_STOPPED;
    // Read once, so that the format pass, trackCount and the records filled below agree even if a
    // track is added meanwhile.
    const int32_t count = trackCount_.load();
    for (int32_t i = 0; i < count; ++i) {
        OggSound* asset = RequestedAsset(i);
        // A sound not yet played has not had its format read.
        if (asset && asset->sampleRate <= 0 && !(asset->streamed && asset->filePath.empty()))
            ogg_read_sound_info(asset);
    }
    AudioMutexLock hold(lock);
    info.groupIndex = groupIndex_;
    info.sourceState = sourceState - ZZAL_INITIAL;
    info.decodedFrames = decodedFrames_;
    info.queuedBuffers = queued;
    info.underruns = underruns_.load();
    info.bufferProgress = 0.0f;
    if (queued >= 1) {
        const OggSound* first = count > 0 ? tracks_[0].requestedAsset : nullptr;
        const int32_t channels = first ? first->channels.load() : 1;
        const int32_t offset = SourceValue(ZZAL_SAMPLE_OFFSET, "Getting source frame offset");
        // Frames times channels times 2 bytes, as a share of one buffer: in stereo, an offset of
        // an eighth of BUFFER_BYTES gives 0.5.
        info.bufferProgress = 2.0f * static_cast<float>(channels) * static_cast<float>(offset) / SOggChannel::BUFFER_BYTES;
    }
    info.trackCount = count;
    // A caller may ask for the totals alone by leaving tracks null; otherwise the array needs room
    // for count records.
    if (!info.tracks) return;
    for (int32_t i = 0; i < count; ++i) {
        const SOggChannel& track = tracks_[i];
        const OggSound* asset = track.requestedAsset;
        SyncGroupTrackDebugInfo& out = info.tracks[i];
        out.trackIndex = i;
        // The pointer leads into the asset's own string, so it is valid only while that asset
        // lives and keeps its name.
        out.name = asset ? asset->name.c_str() : "NULL";
        out.channels = asset ? asset->channels.load() : 1;
        out.sampleRate = asset ? asset->sampleRate.load() : 44100;
        out.streamLength = started ? streamLength_[i] : 0;
        out.trackTotal = track.pcmTotal;
        out.silent = assetGain_[i].load() == 0.0f;
    }
}
