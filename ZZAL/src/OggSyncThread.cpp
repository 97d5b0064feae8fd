// The sync group's thread: every 16 ms it carries out the queued commands,
// then decodes each track's next buffer, mixes the tracks with their gains
// into the group's buffer and queues that on the group's source.
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/OggSyncGroup.h"
#include "ZZAL/src/OggThread.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Runs the group's playback on its own thread, the one place where tracks are opened, decoded and
// mixed. A pass carries out queued commands one by one, then Refill replaces the buffers the
// source has played. MixAll goes through the tracks, MixTrack decodes one through FillTrack and
// adds it to the zeroed staging half, and BufferHalf passes the sum to the core. Values the main
// thread reads change under the lock, while decoding and file work run outside it. Once finished_
// or abort_ is set, the next pass stops the source, closes the tracks and ends the thread.
constexpr int64_t SYNC_PASS_PERIOD_NS = 16000000;

int64_t SyncPassNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The file continuation of a track's open: the decoder over the file, and
// the track opened, before the host's open returns.
void SyncTrackFileOpened(void* file, void* context) {
    SOggChannel& track = *static_cast<SOggChannel*>(context);
    // On failure the state stays OGG_OPENING, which OpenTrack reads as a failed open.
    if (ogg_open_file_stream(file, track)) track.state = OGG_OPENED;
}

// The track's samples scaled by a gain ramp from g0 to g1 over the block,
// added to the group's; float sums truncated and held to 16 bits.
void MixInto(int16_t* group, const int16_t* track, int32_t samples, float g0, float g1) {
    // The step is per sample, counting both channels of a stereo frame. From 0 to 1 over 4 samples
    // the gains are 0, 0.25, 0.5 and 0.75; the next block starts at 1, so the ramp has no jump.
    const float step = samples > 0 ? (g1 - g0) / static_cast<float>(samples) : 0.0f;
    for (int32_t i = 0; i < samples; ++i) {
        const float gain = g0 + static_cast<float>(i) * step;
        float sum = static_cast<float>(track[i]) * gain + static_cast<float>(group[i]);
        // Written as a negated test so that NaN lands here too and becomes silence. Two samples of
        // 30000 and 10000 at gain 1 sum to 40000 and are held to 32767 below.
        if (!(sum > -32767.0f)) sum = sum != sum ? 0.0f : -32767.0f;
        if (sum > 32767.0f) sum = 32767.0f;
        group[i] = static_cast<int16_t>(sum);
    }
}

}  // namespace

int ogg_sync_thread_func(void* argument) {
    COggSyncThread& group = *static_cast<COggSyncThread*>(argument);
    for (;;) {
        const int64_t start = SyncPassNow();
        if (!group.Parked() && !group.RunPass()) return 0;
        // The pass's own time comes off the period: after 5.3 ms of work 10.7 ms remain, cut to a
        // 10 ms sleep. A pass longer than the period is followed by the next without sleep.
        const int64_t rest = start + SYNC_PASS_PERIOD_NS - SyncPassNow();
        if (rest > 0) AudioThread_Sleep(static_cast<int32_t>(rest / 1000000));
    }
}

// The end is heard while suspended too: destroying a group of a suspended
// engine would otherwise wait for this thread forever.
bool COggSyncThread::Parked() {
    AudioMutexLock hold(lock);
    return g_OggSuspended.load() && !finished_.load() && !abort_.load();
}

bool COggSyncThread::RunPass() {
    for (;;) {
        bool ending = false;
        int32_t command = 0;
        {
            AudioMutexLock hold(lock);
            ending = finished_.load() || abort_.load();
            // The command is read but left in the queue while it is carried out, so PredictedState
            // goes on answering from it until state_ has caught up.
            if (!commands_.empty()) command = commands_.front();
        }
        const int32_t sourceState = SourceValue(ZZAL_SOURCE_STATE, "Getting source state");
        if (ending) {
            // Stopping comes first, so that UnqueueAll does not take buffers from a source that is
            // still playing.
            if (sourceState == ZZAL_PLAYING || sourceState == ZZAL_PAUSED) StopSource();
            UnqueueAll();
            CloseTracks();
            return false;
        }
        CarryOut(command, sourceState);
        // StartTracks sets finished_ when a track fails to open; going round again reaches the
        // ending branch, which closes the tracks already opened.
        if (finished_.load()) continue;
        // Only the command carried out goes: one queued since the read above
        // waits for the next round.
        bool more = false;
        {
            AudioMutexLock hold(lock);
            // This thread alone removes commands, so the front is still the one just carried out.
            // With command 0 nothing is removed, even if one has arrived since.
            if (command != 0 && !commands_.empty()) commands_.pop_front();
            more = !commands_.empty();
        }
        if (more) continue;
        // Refilling waits until the queue is empty, so a stop or pause takes effect before more
        // sound is decoded.
        Refill();
        return true;
    }
}

void COggSyncThread::CarryOut(int32_t command, int32_t sourceState) {
    switch (command) {
        case OGG_SYNC_PAUSE: {
            if (sourceState == ZZAL_PLAYING) {
                zzalSourcePause(source_);
                ZZAL_CHECK_CORE("Pausing source");
            }
            AudioMutexLock hold(lock);
            state_ = 2;
            break;
        }
        case OGG_SYNC_STOP: {
            StopSource();
            UnqueueAll();
            CloseTracks();
            // The lock for state_ is taken after these calls, so closing the source's queue does
            // not hold up the main thread.
            ResetPositions();
            AudioMutexLock hold(lock);
            state_ = 0;
            break;
        }
        case OGG_SYNC_START:
            // A source that is playing or paused is left as it is; a stop has to come before a
            // restart.
            if (sourceState == ZZAL_STOPPED || sourceState == ZZAL_INITIAL) StartTracks();
            break;
        case OGG_SYNC_RESUME: {
            if (sourceState == ZZAL_PAUSED) {
                zzalSourcePlay(source_);
                ZZAL_CHECK_CORE("Playing source");
            }
            AudioMutexLock hold(lock);
            state_ = 1;
            break;
        }
        default: break;
    }
}

void COggSyncThread::StartTracks() {
    if (!stagingBlock_) return;
    // Clears both halves in one go, as they lie next to each other. MixInto adds to what is there,
    // so remains of an earlier play would be heard.
    std::memset(halves_[0], 0, 2 * SOggChannel::BUFFER_BYTES);
    const int32_t count = trackCount_.load();
    {
        AudioMutexLock hold(lock);
        // The requested asset becomes the playing one here, at a start, and is left alone during
        // play.
        for (int32_t i = 0; i < count; ++i)
            if (tracks_[i].requestedAsset) tracks_[i].asset = tracks_[i].requestedAsset;
    }
    ResetPositions();
    nextBuffer_ = 0;
    int32_t firstChannels = 0;
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel& track = tracks_[i];
        if (!track.asset) continue;
        // Starting from the current gain makes the first buffer's ramp flat instead of fading from
        // an old value.
        appliedGain_[i] = assetGain_[i].load();
        if (!OpenTrack(track)) {
            AddError("failed to open stream file!");
            AudioMutexLock hold(lock);
            finished_ = true;
            return;
        }
        track.info = ov_info(&track.decoder, -1);
        const int32_t channels = track.info ? track.info->channels : 0;
        if (firstChannels == 0) firstChannels = channels;
        // The mix is 16-bit mono or stereo in the first track's layout; a
        // track of another layout would be heard garbled.
        if (channels < 1 || channels > 2 || channels != firstChannels) {
            AddError("Unsupported ogg stream (%d channels) in a sync group of %d channels for %s\n", channels,
                     firstChannels, track.asset->name.c_str());
            EndTrack(track);
            continue;
        }
        // This state is what Refill counts as streaming; a track that has ended is back at
        // OGG_IDLE.
        track.state = loop_ ? OGG_STREAMING_LOOPED : OGG_STREAMING;
        const int64_t total = ov_pcm_total(&track.decoder, -1);
        {
            AudioMutexLock hold(lock);
            track.active = true;
            track.pcmTotal = total;
            streamLength_[i] = total;
        }
        track.nextBuffer = 0;
        // The first half is mixed track by track as the tracks open; the second is mixed by MixAll
        // once all are open.
        if (MixTrack(i, reinterpret_cast<int16_t*>(halves_[0])) == 0) EndTrack(track);
    }
    const SOggChannel* first = count > 0 ? &tracks_[0] : nullptr;
    {
        AudioMutexLock hold(lock);
        if (first && first->info && (first->info->channels == 1 || first->info->channels == 2)) {
            format_ = first->info->channels == 1 ? ZZAL_FORMAT_MONO16 : ZZAL_FORMAT_STEREO16;
            sampleRate_ = static_cast<int32_t>(first->info->rate);
        }
    }
    // BufferHalf reads format_ and sampleRate_, so it has to come after they are set from the
    // stream.
    BufferHalf(0, buffers_[0]);
    nextBuffer_ = 1;
    MixAll(halves_[1]);
    BufferHalf(1, buffers_[1]);
    {
        AudioMutexLock hold(lock);
        // Queueing and publishing share one lock, so TrackPosition does not see new buffers with
        // an old frame count.
        zzalSourceQueueBuffers(source_, 2, buffers_);
        ZZAL_CHECK_CORE("Queueing source buffers");
        PublishDecodedFrames();
    }
    zzalSourcef(source_, ZZAL_GAIN, 1.0f);
    ZZAL_CHECK_CORE("Setting source gain");
    zzalSourcePlay(source_);
    ZZAL_CHECK_CORE("Playing source");
    zzalSourceSetListenerMask(source_, 1);
    // Half 0 filled the buffer queued first, which is also the first to come back played.
    nextBuffer_ = 0;
    AudioMutexLock hold(lock);
    state_ = 1;
}

bool COggSyncThread::OpenTrack(SOggChannel& track) {
    track.state = OGG_OPENING;
    if (!track.asset->streamed) {
        // The channel may have been played before, and the memory readers would go on from its old
        // position.
        track.readPosition = 0;
        if (ogg_open_decoder(track, &track, g_OggMemoryReaders) == 0) track.state = OGG_OPENED;
    } else {
        ZZAL_FileSystem().open(track.asset->filePath.c_str(), &track, SyncTrackFileOpened, ogg_stream_file_failed);
    }
    // The state tells the outcome for both kinds of asset, because the file continuations have run
    // by the time open returns.
    if (track.state.load() == OGG_OPENED) return true;
    ogg_clear_decoder(track);
    track.state = OGG_IDLE;
    return false;
}

void COggSyncThread::EndTrack(SOggChannel& track) {
    ogg_clear_decoder(track);
    track.state = OGG_IDLE;
    AudioMutexLock hold(lock);
    track.active = false;
}

void COggSyncThread::CloseTracks() {
    // The ending pass and a stop both come here, possibly for tracks that ended by themselves;
    // those are idle and their decoders are not cleared again.
    if (!tracks_) return;
    const int32_t count = trackCount_.load();
    AudioMutexLock hold(lock);
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel& track = tracks_[i];
        if (track.state.load() != OGG_IDLE) {
            ogg_clear_decoder(track);
            track.state = OGG_IDLE;
        }
        track.active = false;
    }
}

void COggSyncThread::ResetPositions() {
    const int32_t count = trackCount_.load();
    AudioMutexLock hold(lock);
    for (int32_t i = 0; i < count; ++i) tracks_[i].pcmPosition = 0;
    // Zeroed under the same lock as the tracks' positions, so a reader does not find one without
    // the other.
    decodedFrames_ = 0;
}

void COggSyncThread::MixAll(uint8_t* half) {
    const int32_t count = trackCount_.load();
    for (int32_t i = 0; i < count; ++i) {
        SOggChannel& track = tracks_[i];
        {
            AudioMutexLock hold(lock);
            if (!track.active) continue;
        }
        // Catches a track added during play: it is active but was not opened by StartTracks.
        if (!track.decoderOpen) continue;
        // Brings the decoder to the position kept for the track. If a loop of 10000 frames was
        // read exactly to its end, the decoder stands at 10000 but pcmPosition has wrapped to 0,
        // so it seeks to the start.
        if (ov_pcm_tell(&track.decoder) != track.pcmPosition && track.pcmPosition <= track.pcmTotal)
            ov_pcm_seek(&track.decoder, track.pcmPosition);
        if (MixTrack(i, reinterpret_cast<int16_t*>(half)) == 0) EndTrack(track);
    }
}

int32_t COggSyncThread::MixTrack(int32_t index, int16_t* half) {
    SOggChannel& track = tracks_[index];
    const int32_t bytes = FillTrack(track);
    // Nothing decoded leaves gain and position as they were, and the caller ends the track.
    if (bytes == 0) return 0;
    const float g0 = appliedGain_[index];
    const float g1 = assetGain_[index].load();
    MixInto(half, reinterpret_cast<const int16_t*>(track.halves[track.nextBuffer]), bytes / 2, g0, g1);
    // The gain reached here is where the next buffer's ramp begins.
    appliedGain_[index] = g1;
    const int32_t channels = track.info ? track.info->channels : 1;
    int64_t position = track.pcmPosition + bytes / (2 * channels);
    // A loop wraps at the track's own length: from 8000 of 10000 frames, 8192 stereo bytes are
    // 2048 frames, giving 10048 and then 48.
    if (loop_ && track.pcmTotal > 0) position %= track.pcmTotal;
    track.pcmPosition = position;
    track.nextBuffer = 1 - track.nextBuffer;
    return bytes;
}

int32_t COggSyncThread::FillTrack(SOggChannel& track) {
    if (!track.staging) return 0;
    char* out = reinterpret_cast<char*>(track.halves[track.nextBuffer]);
    int32_t filled = 0;
    bool readSinceSeek = true;  // a stream that yields nothing after a seek must not spin
    while (filled < SOggChannel::BUFFER_BYTES) {
        int bitstream = 0;
        const long n = ov_read(&track.decoder, out + filled, SOggChannel::BUFFER_BYTES - filled, &bitstream);
        if (n < 0) {
            AddError("ov_read returned %d -> %s\n", static_cast<int>(n), ogg_error_name(static_cast<int>(n)));
            track.nextBuffer = 1 - track.nextBuffer;
            // An error drops what this call had decoded so far, and the 0 makes the caller end the
            // track.
            return 0;
        }
        if (n == 0) {
            if (!loop_ || track.pcmTotal <= 0 || !readSinceSeek) break;
            // At the end of the stream the decoder's position equals the total, so the remainder
            // is 0 and the loop goes on from the start within the same buffer.
            const int result = ov_pcm_seek(&track.decoder, ov_pcm_tell(&track.decoder) % track.pcmTotal);
            if (result != 0) {
                AddError("ov_pcm_seek returned %d -> %s\n", result, ogg_error_name(result));
                break;
            }
            readSinceSeek = false;
            continue;
        }
        readSinceSeek = true;
        filled += static_cast<int32_t>(n);
    }
    // Less than a whole buffer means the stream ended without looping or could not be wound back;
    // what follows in the mix is the other tracks or silence.
    return filled;
}

void COggSyncThread::BufferHalf(int32_t half, uint32_t buffer) {
    int32_t rate = 0, format = 0;
    {
        AudioMutexLock hold(lock);
        rate = sampleRate_;
        format = format_;
    }
    // With no usable first track the format can still be unset, and the buffer then gets stereo at
    // 44100 Hz.
    if (format == 0) format = ZZAL_FORMAT_STEREO16;
    if (rate <= 0) rate = 44100;
    zzalBufferData(buffer, format, halves_[half], SOggChannel::BUFFER_BYTES, rate);
    ZZAL_CHECK_CORE("Buffering data");
}

// The group's position is the longest track's, which wraps at its own
// length while shorter tracks loop inside it.
void COggSyncThread::PublishDecodedFrames() {
    const int32_t count = trackCount_.load();
    int64_t longest = -1, frames = 0;
    for (int32_t i = 0; i < count; ++i) {
        // With totals 1000 and 4000 at positions 200 and 3200 the result is 3200. Among equal
        // totals the first track counts, and a negative total, an error from ov_pcm_total, is
        // passed over.
        if (tracks_[i].pcmTotal > longest) {
            longest = tracks_[i].pcmTotal;
            frames = std::min(tracks_[i].pcmPosition, longest);
        }
    }
    decodedFrames_ = std::max<int64_t>(frames, 0);
}

void COggSyncThread::Refill() {
    {
        AudioMutexLock hold(lock);
        // A paused group keeps its queued buffers as they are, so a resume goes on from the same
        // place.
        if (state_ != 1) return;
    }
    bool streaming = false;
    for (int32_t i = 0; i < trackCount_.load(); ++i) {
        const int32_t state = tracks_[i].state.load();
        // Relies on the order of the channel states: those from OGG_OPENING to
        // OGG_STREAMING_LOOPED count as a running stream.
        streaming = streaming || (state >= OGG_OPENING && state <= OGG_STREAMING_LOOPED);
    }
    int32_t processed = SourceValue(ZZAL_BUFFERS_PROCESSED, "Getting source buffers processed");
    // With no track left the played buffers come off without new ones going on, and the state
    // drops to 0 only when the last has been heard. A later start thus finds an empty queue for
    // its two buffers.
    if (!streaming) {
        for (int32_t i = 0; i < processed; ++i) {
            uint32_t name = 0;
            zzalSourceUnqueueBuffers(source_, 1, &name);
            ZZAL_CHECK_CORE("Unqueueing source buffer");
        }
        if (SourceValue(ZZAL_BUFFERS_QUEUED, "Getting source buffers queued") == 0) {
            AudioMutexLock hold(lock);
            state_ = 0;
        }
        return;
    }
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t name = 0;
        zzalSourceUnqueueBuffers(source_, 1, &name);
        ZZAL_CHECK_CORE("Unqueueing source buffer");
        // Halves alternate in the order their buffers were queued, so this one filled the buffer
        // just taken off. It is zeroed because mixing adds to it and short tracks leave its tail
        // untouched.
        std::memset(halves_[nextBuffer_], 0, SOggChannel::BUFFER_BYTES);
        MixAll(halves_[nextBuffer_]);
        BufferHalf(nextBuffer_, name);
        AudioMutexLock hold(lock);
        zzalSourceQueueBuffers(source_, 1, &name);
        ZZAL_CHECK_CORE("Queueing source buffer");
        PublishDecodedFrames();
        nextBuffer_ = 1 - nextBuffer_;
    }
    // A source that ran dry stopped by itself: start it again on what is
    // now queued.
    if (processed > 0 && SourceValue(ZZAL_SOURCE_STATE, "Getting source state") == ZZAL_STOPPED) {
        zzalSourcePlay(source_);
        ZZAL_CHECK_CORE("Playing source");
        underruns_.fetch_add(1);
    }
}

void COggSyncThread::StopSource() {
    zzalSourceStop(source_);
    ZZAL_CHECK_CORE("Stopping source");
}

void COggSyncThread::UnqueueAll() {
    // The count is read once, before the loop, since it falls with each buffer taken off.
    const int32_t queued = SourceValue(ZZAL_BUFFERS_QUEUED, "Getting source buffers queued");
    for (int32_t i = 0; i < queued; ++i) {
        uint32_t name = 0;
        zzalSourceUnqueueBuffers(source_, 1, &name);
        ZZAL_CHECK_CORE("Unqueueing source buffer");
    }
}
