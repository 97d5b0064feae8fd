// The decoder threads: lazy creation, the command queue and the state it
// predicts, one pass over the slots every 16 ms, and the error text.
#include "ZZAL/src/OggThread.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// While this is set, a decoder thread keeps making passes but returns from each before it touches
// a slot, so queued commands and a stop request stay unread until it is cleared.
std::atomic<bool> g_OggSuspended{false};

namespace {

constexpr int64_t PASS_PERIOD_NS = 16000000;

int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Thread body. The period runs from the start of one pass to the start of the next: a pass that
// took 5 ms is followed by 11 ms of sleep, and one that took more than 16 ms by the next pass at
// once. Lost time is not caught up, because the start is read afresh each round.
int ogg_thread_func(void* argument) {
    COggThread& thread = *static_cast<COggThread*>(argument);
    int64_t start = SteadyNow();
    while (!thread.RunPass()) {
        int64_t rest = start + PASS_PERIOD_NS - SteadyNow();
        if (rest > 0) AudioThread_Sleep(static_cast<int32_t>(rest / 1000000));
        start = SteadyNow();
    }
    return 0;
}

// The seek target in whole milliseconds, truncated; NaN is 0.
int32_t SecondsToMs(float seconds) {
    double ms = static_cast<double>(seconds) * 1000.0;
    // Only NaN differs from itself. It and values outside the int32 range are caught before the
    // cast, whose result would be undefined: 3,000,000 seconds gives INT32_MAX, while 0.0125
    // seconds gives 12.
    if (!(ms == ms)) return 0;
    if (ms >= 2147483647.0) return INT32_MAX;
    return ms <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(ms);
}

}  // namespace

// Formats into a local buffer first, so the lock is held only for the append. Messages pile up in
// errorText_ until they are taken.
void OggChannelOwner::AddError(const char* format, ...) {
    char line[ERROR_LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    AudioMutexLock hold(lock);
    errorPending_ = true;
    size_t used = strlen(errorText_);
    // The size passed is the room left, so a message that does not fit is cut and the text stays
    // terminated.
    snprintf(errorText_ + used, sizeof errorText_ - used, "%s", line);
}

COggThread::COggThread() { AudioMutex_Create(lock); }

COggThread::~COggThread() {
    // The thread locks this mutex in its passes, so it has to be joined before the mutex is
    // destroyed.
    Shutdown();
    AudioMutex_Destroy(lock);
}

bool COggThread::Create(int32_t threadIndex, int32_t stride, int32_t slots) {
    // The highest channel index must exist: thread index 1, stride 4 and 3 slots take channels 1,
    // 5 and 9, so at least 10 sources are needed.
    if (slots < 1 || !g_AudioSourceNames || threadIndex + (slots - 1) * stride >= g_AudioConfig.sourceCount) return false;
    channels_ = new SOggChannel[static_cast<size_t>(slots)];
    channelCount_ = slots;
    {
        AudioMutexLock hold(lock);
        // Shutdown leaves this set; without the reset a thread created again would end on its
        // first pass.
        stopRequested_ = false;
    }
    suspendedAck_ = false;
    threadIndex_ = threadIndex;
    for (int32_t i = 0; i < slots; ++i) {
        SOggChannel& channel = channels_[i];
        channel.owner = this;
        channel.Init(g_AudioSourceNames[threadIndex + i * stride]);
        channel.channelIndex = threadIndex + i * stride;
    }
    AudioThread started;
    // Started only after the slots are filled in, because RunPass reads channels_ and
    // channelCount_ without the lock.
    AudioThread_Start(started, ogg_thread_func, this);
    thread_.Swap(started);
    started_ = true;
    return true;
}

// The order matters: the flag makes the thread's last pass close the streams, the join waits for
// that, and only then are the slots deleted. A second call, such as the destructor's after an
// explicit one, does nothing.
void COggThread::Shutdown() {
    if (!started_) return;
    {
        AudioMutexLock hold(lock);
        stopRequested_ = true;
    }
    AudioThread_Join(thread_);
    delete[] channels_;
    channels_ = nullptr;
    channelCount_ = 0;
    started_ = false;
}

SOggChannel* COggThread::Channel(int32_t slot) {
    return slot >= 0 && slot < channelCount_ ? &channels_[slot] : nullptr;
}

// The request fields and the command are written under one lock, so a pass cannot see the command
// without its asset and offset. The fields hold a single request, which the next play overwrites.
void COggThread::Play_Sound(int32_t slot, OggSound* asset, const OggVoice* voice) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    {
        AudioMutexLock hold(lock);
        // A start offset of exactly -1 selects the asset's own start position.
        float offset = voice->startOffset == -1.0f ? asset->startPosition : voice->startOffset;
        channel->listenerMask = voice->listenerMask;
        channel->seekSeconds = offset;
        channel->requestedAsset = asset;
        channel->requestedLoopStart = voice->loopStart;
        channel->requestedLoopEnd = voice->loopEnd;
        channel->active = true;
        // The flags travel in the same byte as the play: a looping voice starting at 2.5 seconds
        // queues 1 | 4 | 2 = 7.
        uint8_t command = OGG_CMD_PLAY;
        if (offset > 0.0f) command |= OGG_CMD_SEEK;
        if (voice->loop) command |= OGG_CMD_LOOP;
        channel->commands.push_back(command);
    }
    for (uint32_t buffer : channel->buffers) {
        zzalBufferSetLabel(buffer, asset->name.c_str());
        ZZAL_CHECK_CORE("Setting buffer name");
    }
}

// Appends without looking at the predicted state, unlike SetPaused and Stop.
void COggThread::PushCommand(int32_t slot, uint8_t command) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    AudioMutexLock hold(lock);
    channel->commands.push_back(command);
}

// The caller holds the lock. reportedState lags behind commands still in the queue, so a waiting
// command takes precedence, and only the newest counts: with play and then pause queued, the
// answer is paused.
int32_t COggThread::PredictedState(const SOggChannel& channel) const {
    if (channel.commands.empty()) return channel.reportedState;
    uint8_t newest = channel.commands.back();
    if (newest == OGG_CMD_RESUME || (newest & OGG_CMD_PLAY)) return OGG_REPORTED_PLAYING;
    return newest == OGG_CMD_PAUSE ? OGG_REPORTED_PAUSED : OGG_REPORTED_STOPPED;
}

int32_t COggThread::GetState(int32_t slot) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return 0;
    AudioMutexLock hold(lock);
    return PredictedState(*channel);
}

// Queues a command only when it changes the prediction. A repeated pause adds nothing, since the
// first one already predicts paused, and a stopped slot takes neither command.
void COggThread::SetPaused(int32_t slot, bool pause) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    AudioMutexLock hold(lock);
    int32_t predicted = PredictedState(*channel);
    if (predicted == OGG_REPORTED_PLAYING && pause) channel->commands.push_back(OGG_CMD_PAUSE);
    if (predicted == OGG_REPORTED_PAUSED && !pause) channel->commands.push_back(OGG_CMD_RESUME);
}

void COggThread::Stop(int32_t slot) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    AudioMutexLock hold(lock);
    if (PredictedState(*channel) != OGG_REPORTED_STOPPED) channel->commands.push_back(OGG_CMD_STOP);
}

void COggThread::SetPosition(int32_t slot, float seconds) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    AudioMutexLock hold(lock);
    if (PredictedState(*channel) == OGG_REPORTED_STOPPED) return;
    // Stored under the same lock as the command; the next pass that takes its snapshot converts it
    // to milliseconds.
    channel->seekSeconds = seconds;
    channel->commands.push_back(OGG_CMD_SEEK);
}

// The loop setters bypass the queue and change the channel directly under the lock.
void COggThread::SetLoopState(int32_t slot, bool loop) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    AudioMutexLock hold(lock);
    channel->SetLoopState(loop);
}

void COggThread::SetLoopStart(int32_t slot, double seconds) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    AudioMutexLock hold(lock);
    channel->SetLoopStart(seconds);
}

void COggThread::SetLoopEnd(int32_t slot, double seconds) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return;
    AudioMutexLock hold(lock);
    channel->SetLoopEnd(seconds);
}

// Returns whether more commands wait. RunPass ignores this and counts by its own snapshot instead.
bool COggThread::PopCommand(int32_t slot) {
    SOggChannel* channel = Channel(slot);
    if (!channel) return false;
    AudioMutexLock hold(lock);
    if (!channel->commands.empty()) channel->commands.pop_front();
    return !channel->commands.empty();
}

void COggThread::FlushErrors() {
    TakeErrors([this](const char* text) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error (thread index %d): ", threadIndex_);
        // The text goes through "%s" so that a percent sign in it is not read as a format.
        ZZAL_Log(ZZAL_LOG_ERROR, "%s", text);
    });
}

// g_OggSuspended must be set beforehand, or the loop has nothing to end it. The acknowledgement is
// stored at the start of a pass that then returns, so the pass before it has finished with the
// slots.
void COggThread::WaitSuspended() {
    if (!started_) return;
    while (!suspendedAck_.load()) {
    }
    ZZAL_Log(ZZAL_LOG_DETAIL, "Ogg thread %d suspended\n", threadIndex_);
}

bool COggThread::RunPass() {
    suspendedAck_ = g_OggSuspended.load();
    if (suspendedAck_.load()) return false;
    bool stop = false;
    {
        AudioMutexLock hold(lock);
        stop = stopRequested_;
        for (int32_t i = 0; i < channelCount_; ++i) {
            SOggChannel& channel = channels_[i];
            // Fixes how many commands this pass carries out. Later ones wait for the next pass,
            // because the asset and seek target copied here belong to the queue as it is now.
            channel.pending = static_cast<int64_t>(channel.commands.size());
            channel.asset = channel.requestedAsset;
            channel.seekMs = SecondsToMs(channel.seekSeconds);
        }
    }
    if (stop) {
        AudioMutexLock hold(lock);
        for (int32_t i = 0; i < channelCount_; ++i) {
            ogg_close_stream(channels_[i]);
            channels_[i].active = false;
        }
        return true;
    }
    for (int32_t i = 0; i < channelCount_; ++i) {
        SOggChannel& channel = channels_[i];
        int32_t state = channel.state.load();
        // Commands stay queued while the stream is opening, and also through the pass that primes
        // it.
        if (state == OGG_OPENING) continue;
        if (state == OGG_OPENED) {
            ogg_primed_channel(channel);
            continue;
        }
        for (int64_t k = 0; k < channel.pending; ++k) {
            uint8_t command = 0;
            {
                // The lock covers only the read, so the main thread can go on queueing while
                // CarryOut works.
                AudioMutexLock hold(lock);
                if (!channel.commands.empty()) command = channel.commands.front();
            }
            CarryOut(channel, command);
            // Removed only after it was carried out. Popped earlier, a stop, pause or resume would
            // briefly vanish from the prediction before reportedState shows its effect.
            PopCommand(i);
        }
        if (channel.state.load() != OGG_IDLE) ogg_update_stream(channel);
    }
    return false;
}

void COggThread::CarryOut(SOggChannel& channel, uint8_t command) {
    // RunPass hands over 0 when it found the queue empty.
    if (command == 0) return;
    const bool play = (command & OGG_CMD_PLAY) != 0;
    // A play on a busy slot closes the old stream before the new one is opened on it.
    if ((play || command == OGG_CMD_STOP) && channel.state.load() != OGG_IDLE) ogg_close_stream(channel);
    if (command == OGG_CMD_STOP) {
        AudioMutexLock hold(lock);
        channel.active = false;
        channel.reportedState = OGG_REPORTED_STOPPED;
    }
    const uint32_t source = static_cast<uint32_t>(channel.source);
    if (play) {
        channel.loop = (command & OGG_CMD_LOOP) != 0;
        // Set before the open, which receives only the channel. Without the seek bit, playback
        // starts at 0 whatever seekMs holds.
        channel.startOffsetMs = (command & OGG_CMD_SEEK) ? channel.seekMs : 0;
        ogg_open_stream(channel);
    } else if (command & OGG_CMD_SEEK) {
        ogg_seek_stream(channel);
    } else if (command & OGG_CMD_PAUSE) {
        int32_t state = 0;
        zzalGetSourcei(source, ZZAL_SOURCE_STATE, &state);
        ZZAL_CHECK_CORE("Getting source state");
        // The source itself is asked, so one that is no longer playing is not reported as paused.
        if (state == ZZAL_PLAYING) {
            zzalSourcePause(source);
            ZZAL_CHECK_CORE("Pausing source");
            AudioMutexLock hold(lock);
            channel.reportedState = OGG_REPORTED_PAUSED;
        }
    } else if (command & OGG_CMD_RESUME) {
        int32_t state = 0;
        zzalGetSourcei(source, ZZAL_SOURCE_STATE, &state);
        ZZAL_CHECK_CORE("Getting source state");
        if (state == ZZAL_PAUSED) {
            zzalcSetListenerMask(channel.listenerMask);
            zzalSourcePlay(source);
            ZZAL_CHECK_CORE("Playing source");
            AudioMutexLock hold(lock);
            channel.reportedState = OGG_REPORTED_PLAYING;
        }
    }
}
