// The stream operations of one channel: open, prime, decode into the two
// staging halves, refill, seek and close, with the readers that feed the
// decoder from memory or from a file.
#include "ZZAL/src/OggChannel.h"
#include "ZZAL/src/OggChannelIO.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Locks the owner's mutex when there is an owner (a temporary channel has
// none and is seen by one thread only).
class OwnerLock {
public:
    explicit OwnerLock(SOggChannel& channel) : owner_(channel.owner) {
        if (owner_) AudioMutex_Lock(owner_->lock);
    }
    ~OwnerLock() {
        if (owner_) AudioMutex_Unlock(owner_->lock);
    }
    // A copy would unlock the same mutex a second time when it is destroyed.
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

private:
    OggChannelOwner* owner_;
};

// A stored loop end of 0 or less stands for the end of the stream. The atomic is loaded once, so
// the value tested is the value returned even if the main thread changes it meanwhile.
int64_t EffectiveLoopEnd(const SOggChannel& channel) {
    int64_t end = channel.loopEnd.load();
    return end <= 0 ? channel.pcmTotal : end;
}

// Frames at `seconds`, rounded down; NaN and negative times are frame 0.
int64_t FramesAt(int32_t rate, double seconds) {
    double frames = std::floor(static_cast<double>(rate) * seconds);
    // Written as a negated comparison because every comparison with NaN is false, so NaN takes
    // this branch too.
    if (!(frames > 0.0)) return 0;
    // Converting a double beyond the range of int64_t is undefined, so huge times are capped
    // first. An ordinary case: 1.5 seconds at 44100 Hz gives frame 66150.
    return frames >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(frames);
}

void QueueOn(SOggChannel& channel, uint32_t buffer, const char* step) {
    zzalSourceQueueBuffers(static_cast<uint32_t>(channel.source), 1, &buffer);
    ZZAL_CHECK_CORE(step);
}

void StartSource(SOggChannel& channel) {
    zzalcSetListenerMask(channel.listenerMask);
    zzalSourcePlay(static_cast<uint32_t>(channel.source));
    ZZAL_CHECK_CORE("Playing source");
}

int32_t SourceInt(const SOggChannel& channel, int32_t param, const char* step) {
    int32_t value = 0;
    zzalGetSourcei(static_cast<uint32_t>(channel.source), param, &value);
    ZZAL_CHECK_CORE(step);
    return value;
}

// Takes `count` buffers off the source and drops their markers; the caller
// holds the owner's lock.
void UnqueueLocked(SOggChannel& channel, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t name = 0;
        zzalSourceUnqueueBuffers(static_cast<uint32_t>(channel.source), 1, &name);
        ZZAL_CHECK_CORE("Unqueueing source buffer");
        // Buffers leave the source in the order they were queued, so the oldest marker list
        // belongs to the buffer just removed. This pairing must hold for the playback position to
        // be right.
        if (!channel.markers.empty()) channel.markers.pop_front();
    }
}

// Stops the source and takes every queued buffer and marker off it.
void EmptySource(SOggChannel& channel) {
    zzalSourceStop(static_cast<uint32_t>(channel.source));
    ZZAL_CHECK_CORE("Stopping source");
    int32_t queued = SourceInt(channel, ZZAL_BUFFERS_QUEUED, "Getting source buffers queued");
    OwnerLock hold(channel);
    UnqueueLocked(channel, queued);
    channel.markers.clear();
}

// The stream ended, failed or could not start: the channel goes idle and
// its voice is finished by the manager's next update.
void EndChannel(SOggChannel& channel) {
    ogg_clear_decoder(channel);
    channel.state = OGG_IDLE;
    OwnerLock hold(channel);
    channel.rate = 0;
    channel.reportedState = OGG_REPORTED_STOPPED;
    channel.active = false;
}

// Jumps from the loop end back to the loop start and marks the jump at the
// buffer's current frame.
bool LoopBack(SOggChannel& channel, OggMarkerList& marks, int32_t filled, int32_t frameBytes, int64_t& position) {
    int result = ov_pcm_seek(&channel.decoder, channel.loopStart.load());
    if (result != 0) {
        ogg_channel_error(channel, "ov_pcm_seek returned %d -> %s\n", result, ogg_error_name(result));
        return false;
    }
    position = ov_pcm_tell(&channel.decoder);
    // The marker's frame counts from the start of the half: after 8000 bytes of stereo (4 bytes a
    // frame) the jump is marked at frame 2000, paired with the position the decoder landed on.
    marks.push_back({filled / frameBytes, position});
    return true;
}

// Fills one staging half; the bytes decoded (0 after a failed read).
int32_t FillHalf(SOggChannel& channel, uint8_t* destination, int32_t frameBytes, OggMarkerList& marks) {
    // Tracked locally while the half fills; ogg_decode_buffer updates the channel's own position
    // afterwards, under the lock.
    int64_t position = channel.pcmPosition;
    int32_t filled = 0;
    bool readSinceJump = true;  // a loop region that yields nothing must not spin
    while (filled < SOggChannel::BUFFER_BYTES) {
        // The loop flag and region are read again on each pass, because the main thread may change
        // them while this half is being filled.
        bool looping = channel.loop.load();
        int64_t loopEnd = EffectiveLoopEnd(channel);
        // The start is inclusive and the end exclusive. A position already at or past the loop end
        // is outside the region, so the stream plays on to its real end instead of jumping.
        bool inRegion = channel.loopStart.load() <= position && position < loopEnd;
        int64_t ask = SOggChannel::BUFFER_BYTES - filled;
        if (looping && inRegion) {
            // Caps the read so that it cannot pass the loop end. In stereo a half holds 16384 / 4
            // = 4096 frames; with 4000 bytes filled, 3096 frames remain, and if the loop end is
            // 500 frames away the read asks for 2000 bytes.
            int64_t room = SOggChannel::BUFFER_BYTES / frameBytes - filled / frameBytes;
            ask = frameBytes * std::min(room, loopEnd - position);
        }
        int bitstream = 0;
        // ov_read may return fewer bytes than asked for, so the surrounding loop keeps reading
        // until the half is full or the stream stops.
        long n = ov_read(&channel.decoder, reinterpret_cast<char*>(destination + filled), static_cast<int>(ask), &bitstream);
        // A decoder error discards the whole half, including bytes already decoded into it; the 0
        // tells ogg_decode_buffer to stop.
        if (n < 0) {
            ogg_channel_error(channel, "ov_read returned %d -> %s\n", static_cast<int>(n), ogg_error_name(static_cast<int>(n)));
            return 0;
        }
        // The decoder has no more data. Inside a looping region this counts as reaching the loop
        // end, provided something was read since the last jump.
        if (n == 0) {
            if (!looping || !inRegion || !readSinceJump) break;
            if (!LoopBack(channel, marks, filled, frameBytes, position)) break;
            readSinceJump = false;
            continue;
        }
        readSinceJump = true;
        filled += static_cast<int32_t>(n);
        int64_t now = ov_pcm_tell(&channel.decoder);
        // Tests for crossing the loop end, not for being inside the region, so a read that began
        // before the loop start can trigger the jump as well. With the end at 1000, a read from
        // 900 to 1000 jumps back.
        if (looping && position < loopEnd && loopEnd <= now) {
            if (!LoopBack(channel, marks, filled, frameBytes, position)) break;
        } else {
            position = now;
        }
    }
    return filled;
}

void WriteFormat(OggSound& asset, const vorbis_info& info, int64_t pcmTotal) {
    asset.sampleRate = static_cast<int32_t>(info.rate);
    asset.channels = info.channels;
    // ov_pcm_total gives OV_EINVAL when the length cannot be known, as with an unseekable stream;
    // the duration is then -1. Otherwise 88200 frames at 44100 Hz make 2 seconds.
    asset.duration = pcmTotal == OV_EINVAL ? -1.0f : static_cast<float>(pcmTotal) / static_cast<float>(info.rate);
}

}  // namespace

void ogg_channel_error(SOggChannel& channel, const char* format, ...) {
    if (!channel.owner) return;
    char text[OggChannelOwner::ERROR_LINE_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed as an argument, not as the format, so a percent sign in a file
    // name is not read as a conversion.
    channel.owner->AddError("%s", text);
}

// Can be called again without harm, since decoderOpen guards ov_clear. The info pointer refers to
// memory inside the decoder and must be dropped with it.
void ogg_clear_decoder(SOggChannel& channel) {
    if (channel.decoderOpen) ov_clear(&channel.decoder);
    channel.decoderOpen = false;
    channel.info = nullptr;
}

int ogg_open_decoder(SOggChannel& channel, void* data, const ov_callbacks& readers) {
    int result = ov_open_callbacks(data, &channel.decoder, nullptr, 0, readers);
    channel.decoderOpen = result == 0;
    return result;
}

void ogg_write_format(SOggChannel& channel) {
    vorbis_info* info = ov_info(&channel.decoder, -1);
    // The rate check protects the division in WriteFormat.
    if (info && info->rate > 0) WriteFormat(*channel.asset, *info, ov_pcm_total(&channel.decoder, -1));
}

SOggChannel::~SOggChannel() {
    if (made) {
        // The source may no longer exist by the time the channel is destroyed; then only the
        // buffers are left to delete.
        if (zzalIsSource(static_cast<uint32_t>(source))) {
            zzalSourceStop(static_cast<uint32_t>(source));
            ZZAL_CHECK_CORE("Stopping source");
            int32_t queued = SourceInt(*this, ZZAL_BUFFERS_QUEUED, "Getting source buffers queued");
            for (int32_t i = 0; i < queued; ++i) {
                uint32_t name = 0;
                zzalSourceUnqueueBuffers(static_cast<uint32_t>(source), 1, &name);
                ZZAL_CHECK_CORE("Unqueueing source buffer");
            }
        }
        zzalDeleteBuffers(2, buffers);
        ZZAL_CHECK_CORE("Deleting buffers");
        made = false;
    }
    if (staging) ZZAL_Free(staging);
    ogg_clear_decoder(*this);
}

void SOggChannel::Init(uint32_t sourceName) {
    source = static_cast<int32_t>(sourceName);
    zzalGenBuffers(2, buffers);
    ZZAL_CHECK_CORE("Generating buffers");
    // Tells the destructor that there are buffers to delete; a channel that never went through
    // Init skips that step.
    made = true;
    staging = static_cast<uint8_t*>(ZZAL_Alloc(STAGING_BYTES));
    halves[0] = staging;
    halves[1] = staging ? staging + BUFFER_BYTES : nullptr;
}

void SOggChannel::SetLoopState(bool flag) {
    loop = flag;
    int32_t now = state.load();
    // Only a stream already playing changes state here. One that is still opening keeps its state,
    // and ogg_primed_channel picks the looped or plain one from the flag.
    if (now == OGG_STREAMING || now == OGG_STREAMING_LOOPED) state = flag ? OGG_STREAMING_LOOPED : OGG_STREAMING;
}

void SOggChannel::SetLoopStart(double seconds) {
    // Stored before the rate check, so a request made while no stream is open is not lost: priming
    // passes it in again.
    requestedLoopStart = seconds;
    if (rate <= 0) return;
    int64_t start = FramesAt(rate, seconds);
    int64_t end = loopEnd.load() <= 0 ? pcmTotal : loopEnd.load();
    // Keeps the start at least one frame before the end: with the end at frame 88200, a request
    // for 3 seconds at 44100 Hz (132300) becomes 88199. The inner maximum stops an empty stream
    // from giving a negative start.
    loopStart = std::min(std::max<int64_t>(start, 0), std::max<int64_t>(end - 1, 0));
}

void SOggChannel::SetLoopEnd(double seconds) {
    requestedLoopEnd = seconds;
    if (rate <= 0) return;
    int64_t frames = FramesAt(rate, seconds);
    // The end must lie at least one frame after the start. With the start at 44100 in a stream of
    // 88200 frames, asking for 0.5 seconds (22050) gives 44101.
    int64_t lowest = std::min(loopStart.load() + 1, pcmTotal);
    // A request of 0 seconds means the end of the stream.
    int64_t end = frames == 0 ? pcmTotal : frames;
    loopEnd = std::min(std::max(lowest, end), pcmTotal);
}

void ogg_open_stream(SOggChannel& channel) {
    channel.state = OGG_OPENING;
    channel.draining = false;
    if (!channel.asset->streamed) {
        channel.readPosition = 0;
        int result = ogg_open_decoder(channel, &channel, g_OggMemoryReaders);
        if (result == 0) {
            channel.state = OGG_OPENED;
            ogg_primed_channel(channel);
        } else {
            ogg_channel_error(channel, "ov_open_callbacks returned %d -> %s\n", result, ogg_error_name(result));
            EndChannel(channel);
        }
    } else {
        // The outcome arrives through one of the two callbacks, which get the channel back as
        // their context.
        ZZAL_FileSystem().open(channel.asset->filePath.c_str(), &channel, ogg_stream_file_opened, ogg_stream_file_failed);
    }
    OwnerLock hold(channel);
    int32_t now = channel.state.load();
    // Playing is reported only if priming left the channel streaming; on failure EndChannel has
    // already reported it as stopped.
    if (now == OGG_STREAMING || now == OGG_STREAMING_LOOPED) channel.reportedState = OGG_REPORTED_PLAYING;
}

void ogg_stream_file_opened(void* file, void* context) {
    SOggChannel& channel = *static_cast<SOggChannel*>(context);
    if (ogg_open_file_stream(file, channel)) channel.state = OGG_OPENED;
    // Called after a failed open too: with no decoder open it finds no info and ends the channel,
    // so both outcomes finish here.
    ogg_primed_channel(channel);
}

void ogg_stream_file_failed(void* context) {
    SOggChannel& channel = *static_cast<SOggChannel*>(context);
    EndChannel(channel);
    ogg_channel_error(channel, "Failed to open %s\n", channel.asset->filePath.c_str());
}

bool ogg_open_file_stream(void* file, SOggChannel& channel) {
    int result = ogg_open_decoder(channel, file, g_OggFileReaders);
    if (result == 0) return true;
    // When ov_open_callbacks fails, the file still belongs to the caller, so it has to be closed
    // here.
    ZZAL_FileSystem().close(file);
    channel.state = OGG_IDLE;
    ogg_channel_error(channel, "ov_open_callbacks returned %d -> %s\n", result, ogg_error_name(result));
    return false;
}

// Takes a channel with an open decoder to a playing source: checks the format, seeks to the start
// offset, applies the loop region, decodes both halves and queues them. Any failure on the way
// goes through EndChannel, which undoes the streaming state set first.
void ogg_primed_channel(SOggChannel& channel) {
    channel.state = channel.loop ? OGG_STREAMING_LOOPED : OGG_STREAMING;
    channel.info = channel.decoderOpen ? ov_info(&channel.decoder, -1) : nullptr;
    if (!channel.info) {
        EndChannel(channel);
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Failed to read vorbis info for %s\n", channel.asset->filePath.c_str());
        return;
    }
    // Frames are 16-bit mono or stereo: more channels would be queued as
    // stereo and play garbled.
    if (channel.info->channels < 1 || channel.info->channels > 2 || channel.info->rate <= 0) {
        ogg_channel_error(channel, "Unsupported ogg stream (%d channels at %ld Hz) for %s\n", channel.info->channels,
                          channel.info->rate, channel.asset->name.c_str());
        EndChannel(channel);
        return;
    }
    int64_t pcmTotal = ov_pcm_total(&channel.decoder, -1);
    WriteFormat(*channel.asset, *channel.info, pcmTotal);
    if (channel.startOffsetMs > 0) {
        int64_t total = ov_time_total(&channel.decoder, -1);
        // Tremor counts time in milliseconds. An offset of 5000 in a stream of 3000 is cut to
        // 3000, which equals the total and so takes the frame seek below.
        int64_t offset = std::min<int64_t>(channel.startOffsetMs, total);
        // Tremor's raw seek to the total length starts over at frame 0, so
        // the very end is reached by frames.
        if (offset < total)
            ov_time_seek(&channel.decoder, offset);
        else
            ov_pcm_seek(&channel.decoder, pcmTotal);
    }
    // Asked of the decoder rather than worked out from the offset, so the first marker matches the
    // frame where decoding really starts.
    channel.pcmPosition = ov_pcm_tell(&channel.decoder);
    {
        OwnerLock hold(channel);
        channel.pcmTotal = pcmTotal;
        // Must be set before the loop setters run, because they ignore the region while the rate
        // is 0.
        channel.rate = static_cast<int32_t>(channel.info->rate);
        channel.markers.clear();
        // The region is first opened to the whole stream, since each setter clamps against the
        // other bound and values left from an earlier stream would distort the result.
        channel.loopStart = 0;
        channel.loopEnd = pcmTotal;
        channel.SetLoopStart(channel.requestedLoopStart);
        channel.SetLoopEnd(channel.requestedLoopEnd);
    }
    // Starting at half 0 makes the order of decoding match the order in which the buffers are
    // queued below.
    channel.nextBuffer = 0;
    int32_t filled = ogg_decode_buffer(channel, 2);
    if (filled == 0) {
        EndChannel(channel);
        return;
    }
    for (int32_t i = 0; i < filled; ++i) QueueOn(channel, channel.buffers[i], "Queueing source buffers");
    StartSource(channel);
}

// Fills up to `count` halves in turn from nextBuffer and returns how many got data; a partly
// filled half counts. The stream must be primed, and the buffers about to be filled must be off
// the source. Queueing them is left to the caller.
int32_t ogg_decode_buffer(SOggChannel& channel, int32_t count) {
    const int32_t channels = channel.info->channels;
    const int32_t frameBytes = 2 * channels;
    int32_t done = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = channel.nextBuffer;
        // Each list opens with a marker for frame 0, so a buffer without a loop jump still has a
        // known position.
        OggMarkerList marks{{0, channel.pcmPosition}};
        int32_t filled = FillHalf(channel, channel.halves[index], frameBytes, marks);
        if (filled > 0) {
            // Buffer contents, position and markers change under one lock, so the main thread
            // cannot see one without the others.
            OwnerLock hold(channel);
            zzalBufferData(channel.buffers[index], channels == 1 ? ZZAL_FORMAT_MONO16 : ZZAL_FORMAT_STEREO16,
                           channel.halves[index], filled, static_cast<int32_t>(channel.info->rate));
            ZZAL_CHECK_CORE("Buffering data");
            channel.pcmPosition = ov_pcm_tell(&channel.decoder);
            channel.markers.push_back(std::move(marks));
        }
        channel.nextBuffer = 1 - index;
        if (filled == 0) break;
        ++done;
    }
    return done;
}

void ogg_update_stream(SOggChannel& channel) {
    // This one count decides both how many buffers are taken off and how many are refilled, so a
    // half still queued is not overwritten.
    int32_t processed = SourceInt(channel, ZZAL_BUFFERS_PROCESSED, "Getting source buffers processed");
    {
        OwnerLock hold(channel);
        UnqueueLocked(channel, processed);
    }
    if (channel.draining) {
        // Nothing more is decoded while draining; the channel waits over as many updates as the
        // remaining buffers need.
        if (SourceInt(channel, ZZAL_BUFFERS_QUEUED, "Getting source buffers queued") > 0) return;
        // Closing takes the owner's lock itself and leaves the reported state alone, so the lock
        // is taken here afterwards to publish the stop.
        ogg_close_stream(channel);
        OwnerLock hold(channel);
        channel.reportedState = OGG_REPORTED_STOPPED;
        channel.active = false;
        return;
    }
    // Remembered because decoding moves nextBuffer. If it was 1 and two halves are filled, they
    // are queued as 1, then 0.
    const int32_t first = channel.nextBuffer;
    int32_t filled = ogg_decode_buffer(channel, processed);
    for (int32_t i = 0; i < filled; ++i) QueueOn(channel, channel.buffers[(first + i) & 1], "Queueing source buffer");
    // Fewer buffers than asked for: the stream has ended or failed. What is
    // still queued plays out before the channel closes.
    if (filled < processed) channel.draining = true;
    // A source that ran out of buffers before the refill has stopped and must be started again. A
    // paused source is not in the stopped state, so it stays paused.
    if (filled > 0 && SourceInt(channel, ZZAL_SOURCE_STATE, "Getting source state") == ZZAL_STOPPED) StartSource(channel);
}

void ogg_seek_stream(SOggChannel& channel) {
    int32_t now = channel.state.load();
    if (now != OGG_STREAMING && now != OGG_STREAMING_LOOPED) {
        ZZAL_Log(ZZAL_LOG_ERROR, "Error: Seek operation was attempted on an audio stream which wasn't open\n");
        return;
    }
    // Read before EmptySource stops the source; otherwise a pause could not be restored at the
    // end.
    int32_t before = SourceInt(channel, ZZAL_SOURCE_STATE, "Getting source state");
    EmptySource(channel);
    ov_time_seek(&channel.decoder, channel.seekMs);
    channel.pcmPosition = ov_pcm_tell(&channel.decoder);
    channel.nextBuffer = 0;
    // A seek can bring back a stream that had reached its end and was only playing out its last
    // buffers.
    channel.draining = false;
    int32_t filled = ogg_decode_buffer(channel, 2);
    // Nothing could be decoded at the new position, for example after a seek to the very end, so
    // the channel ends.
    if (filled == 0) {
        zzalSourceStop(static_cast<uint32_t>(channel.source));
        ZZAL_CHECK_CORE("Stopping source");
        EndChannel(channel);
        return;
    }
    for (int32_t i = 0; i < filled; ++i) QueueOn(channel, channel.buffers[i], "Queueing source buffers");
    zzalcSetListenerMask(channel.listenerMask);
    zzalSourcef(static_cast<uint32_t>(channel.source), ZZAL_SAMPLE_OFFSET, 0.0f);
    ZZAL_CHECK_CORE("Setting source frame offset");
    zzalSourcePlay(static_cast<uint32_t>(channel.source));
    ZZAL_CHECK_CORE("Playing source");
    // The source was started above in either case, so a voice paused before the seek is paused
    // again at its new position.
    if (before == ZZAL_PAUSED) {
        zzalSourcePause(static_cast<uint32_t>(channel.source));
        ZZAL_CHECK_CORE("Pausing source");
    }
}

void ogg_close_stream(SOggChannel& channel) {
    // Makes closing an idle channel do nothing, so its source is not touched.
    if (channel.state.load() == OGG_IDLE) return;
    if (channel.source != -1) EmptySource(channel);
    ogg_clear_decoder(channel);
    channel.state = OGG_IDLE;
    channel.draining = false;
    OwnerLock hold(channel);
    // With the rate at 0 the loop setters only record requests. The reported state and the active
    // flag are not changed here and remain the caller's job.
    channel.rate = 0;
}
