// The movie's audio: decoded frames resampled to 16-bit stereo at 44,100 Hz
// and queued, in chunks of at most 4,096 bytes, into a play queue over 64
// fixed buffers used as a ring. At most 64 buffers are ever queued: audio
// arriving beyond them is dropped, not held.
#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/Audio_BufferSounds.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Video/VideoPlayer.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBytesPerSample = 4;                 // two 16-bit channels
constexpr int kOutputSamples = 2 * kRate;          // two seconds
constexpr int kOutputBytes = kOutputSamples * kBytesPerSample;  // 352,800
constexpr int kQueueBuffers = 64;
// At four bytes a sample a full chunk holds 1,024 samples, about 23 ms, so the 64 buffers together
// hold roughly 1.5 seconds of sound.
constexpr int kChunkBytes = 4096;
constexpr int kStereoLayout = 3;                   // front left and right

// The frame's channel layout as a mask: its own when it names the
// channels, else the usual one for its channel count.
uint64_t LayoutOf(const AVFrame* frame) {
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) return frame->ch_layout.u.mask;
    return frame->ch_layout.nb_channels == 1 ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO;
}

// Converts stream time units to seconds: 24,000 units at a base of 1/48,000 give 0.5. The cast
// comes first so that the division is not an integer one; an unset base gives 0.
double Seconds(int64_t units, AVRational base) {
    return base.num > 0 && base.den > 0 ? static_cast<double>(units) * base.num / base.den : 0.0;
}

}  // namespace

// Harmless to call repeatedly: it does nothing without a play queue or while the current voice
// still plays. QueueAudio relies on this and calls it after each chunk.
void VideoPlayer::StartVoice() {
    if (playQueue < 0 || (voice >= 0 && Audio_IsPlaying(voice))) return;
    AudioPlayRequest request;
    AudioPlayRequest_Init(request);
    request.sound = playQueue;
    request.priority = 10;
    request.loop = false;
    request.gain = volume;
    voice = Audio_PlaySound(request);
}

bool VideoPlayer::PrepareResampler(const AVFrame* frame) {
    const uint64_t layout = LayoutOf(frame);
    // The set-up resampler is kept as long as the input format, layout and rate stay the same.
    // They are recorded only after a successful init, so a stream that changes midway is set up
    // anew.
    if (m_resampler != nullptr && frame->format == m_resampleFormat && layout == m_resampleLayout &&
        frame->sample_rate == m_resampleRate)
        return true;
    // The old context is passed in to be reconfigured, so a change of format does not leak it.
    m_resampler = VideoLib().resampler_alloc_set_opts(m_resampler, kStereoLayout, AV_SAMPLE_FMT_S16, kRate,
                                                      static_cast<int64_t>(layout),
                                                      static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                                                      0, nullptr);
    if (m_resampler == nullptr) {
        g_RunnerConsole->Output("Unable to set up m_audio_resample_ctx\n");
        g_RunnerConsole->Output("Dropped %d audio samples!\n", frame->nb_samples);
        return false;
    }
    const int status = VideoLib().resampler_init(m_resampler);
    if (status < 0) {
        PrintError("swr_init: %s\n", status);
        g_RunnerConsole->Output("Dropped %d audio samples!\n", frame->nb_samples);
        // Freeing also nulls the pointer, so the test at the top fails and the next frame tries
        // the setup again.
        VideoLib().resampler_free(&m_resampler);
        return false;
    }
    m_resampleFormat = frame->format;
    m_resampleLayout = layout;
    m_resampleRate = frame->sample_rate;
    return true;
}

// Drains the frames the audio decoder has ready. The target is in units of the audio stream's time
// base; a negative one means no seek, and everything is queued.
void VideoPlayer::DecodeAudio(int64_t target) {
    const AVRational base = m_audioStream->time_base;
    while (true) {
        const int received = VideoLib().receive_frame(m_audioContext, m_audioFrame);
        // Neither is an error: the decoder wants more packets or has given its last frame.
        if (received == AVERROR_EOF || received == AVERROR(EAGAIN)) return;
        if (received < 0) {
            PrintError("avcodec_receive_frame: %s\n", received);
            return;
        }
        double skipSeconds = 0;
        // Once the seek has reached or missed its target, later frames skip this block and play
        // whole.
        if (target >= 0 && !m_audioSynced && !m_audioSyncFailed) {
            const int64_t pts = m_audioFrame->pts;
            // This generation's frames carry their duration here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            const int64_t duration = m_audioFrame->pkt_duration;
#pragma GCC diagnostic pop
            // Drops a frame that ends at or before the target: pts 1,000 with duration 1,024 is
            // dropped for target 2,024 but kept for 2,000.
            if (pts + duration <= target) continue;
            if (pts > target) {
                // A first frame beyond the target counts as a hit within the tolerance. Beyond it
                // the miss is flagged, yet the frame is still played.
                if (Seconds(pts - target, base) > kVideoSyncTolerance) {
                    g_RunnerConsole->Output(
                        "DEBUG: Tried seeking to audio pts %ld (%fs), but wound up on %ld (%fs)\n",
                        static_cast<long>(target), Seconds(target, base), static_cast<long>(pts), Seconds(pts, base));
                    m_audioSyncFailed = true;
                } else {
                    m_audioSynced = true;
                }
            } else {
                m_audioSynced = true;
                // The target lies inside this frame, so its start is cut off after resampling.
                skipSeconds = Seconds(target - pts, base);
            }
        }
        if (!PrepareResampler(m_audioFrame)) continue;
        if (m_output == nullptr) m_output = new uint8_t[kOutputBytes];
        uint8_t* out = m_output;
        const int converted = VideoLib().resampler_convert(m_resampler, &out, kOutputSamples,
                                              const_cast<const uint8_t**>(m_audioFrame->extended_data),
                                              m_audioFrame->nb_samples);
        if (converted < 0) {
            PrintError("swr_convert: %s\n", converted);
            g_RunnerConsole->Output("Dropped %d audio samples!\n", m_audioFrame->nb_samples);
            continue;
        }
        // Truncating to whole samples before multiplying keeps the cut on a stereo boundary.
        // Skipping 1,000 units at 1/48,000 is 918.75 samples, so 918 samples or 3,672 bytes are
        // cut.
        const int skip = static_cast<int>(skipSeconds * kRate) * kBytesPerSample;
        const int bytes = converted * kBytesPerSample;
        // A cut that covers all the converted output queues nothing. False means no queue can be
        // had, so decoding further frames here would be pointless.
        if (skip < bytes && !QueueAudio(m_output + skip, bytes - skip)) return;
    }
}

// False when audio cannot be queued at all (no play queue can be made).
bool VideoPlayer::QueueAudio(const uint8_t* bytes, int count) {
    if (m_audioUnavailable) return false;
    if (playQueue < 0) {
        playQueue = Audio_CreatePlayQueue(BUFFER_S16, kRate, 1, false);
        if (playQueue < 0) {
            // Remembered so that the creation is not attempted again for each frame.
            m_audioUnavailable = true;
            return false;
        }
        for (int32_t& buffer : m_buffers)
            if (buffer < 0) buffer = Buffer_Create(kChunkBytes, BUFFER_FAST, 1);
    }
    // The engine counts a queue's buffers through its voice: without one
    // playing, nothing is queued any more.
    int queued = voice >= 0 && Audio_IsPlaying(voice) ? Audio_QueueGetNumBuffers(playQueue) : 0;
    if (queued == 0) g_RunnerConsole->Output("Possible audio buffer underflow - did the sound stutter?\n");
    int offset = 0;
    while (offset < count) {
        // The limit equals the ring's size: with 64 queued, the next slot would be one still
        // waiting to play, and writing to it would corrupt that sound.
        if (queued >= kQueueBuffers) {
            g_RunnerConsole->Output("Dropped %u audio samples (queue full)!\n",
                                    static_cast<unsigned>((count - offset) / kBytesPerSample));
            break;
        }
        // 10,000 bytes go out as 4,096, 4,096 and 1,808; the last, shorter length is passed on so
        // that stale bytes behind it are not played.
        const int chunk = std::min(kChunkBytes, count - offset);
        IBuffer* buffer = Buffer_Get(m_buffers[m_ring]);
        if (buffer == nullptr) return true;
        std::memcpy(buffer->m_pData, bytes + offset, static_cast<size_t>(chunk));
        buffer->m_UsedSize = chunk;
        Audio_QueueSound(playQueue, m_buffers[m_ring], 0, chunk);
        ++queued;
        m_ring = (m_ring + 1) % kQueueBuffers;
        offset += chunk;
        // Started only after a chunk is in the queue, and not while paused.
        if (!paused) StartVoice();
    }
    return true;
}
