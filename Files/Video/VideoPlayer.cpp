// Opening a movie, decoding and pacing its video, seeking and closing. The
// audio half is in VideoPlayerAudio.cpp.
#include "Files/Video/VideoPlayer.h"

#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Sound/Audio_BufferSounds.h"
#include "Files/Sound/Audio_Interface.h"
#include "Files/Support/Linux/Timing.h"
#include "Files/Video/VideoEvents.h"

namespace {

// Limits how many refused video packets are held while DecodeVideoFrame reads ahead in the file.
constexpr size_t kMaxPendingPackets = 16;

// Turns a negative library status into readable text; the buffer starts out as an empty string.
std::string ErrorText(int code) {
    char text[256] = "";
    VideoLib().strerror(code, text, sizeof text);
    return text;
}

// Guards the divisions below and in FramePeriod against a zero or negative part.
bool ValidRational(AVRational r) { return r.num > 0 && r.den > 0; }

// Seconds in a stream's units (whole units, towards zero), kept inside what
// a 64-bit count holds: NaN counts as 0 and a time past the end as the end.
int64_t ToUnits(double seconds, AVRational timeBase) {
    if (!ValidRational(timeBase) || std::isnan(seconds)) return 0;
    // 1.5 seconds in a time base of 1/90000 are 1.5 * 90000 / 1 = 135000 units.
    const double units = seconds * timeBase.den / timeBase.num;
    // Below the 64-bit maximum of about 9.2e18, so the cast is defined and room is left to add a
    // stream's start.
    constexpr double kLimit = 4.0e18;
    if (units >= kLimit) return static_cast<int64_t>(kLimit);
    if (units <= -kLimit) return -static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(units);
}

// The inverse of ToUnits: 135000 units of 1/90000 are 1.5 seconds; an invalid time base gives 0.
double ToSeconds(int64_t units, AVRational timeBase) {
    return ValidRational(timeBase) ? static_cast<double>(units) * timeBase.num / timeBase.den : 0.0;
}

// AV_NOPTS_VALUE marks an unknown start and is the lowest 64-bit number, so it must not enter the
// sums; such a stream counts as starting at 0.
int64_t StartOf(const AVStream* stream) {
    return stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
}

}  // namespace

// `format` must hold exactly one %s, which receives the text for `code`.
void VideoPlayer::PrintError(const char* format, int code) const {
    g_RunnerConsole->Output(format, ErrorText(code).c_str());
}

// The libraries come first because everything after them calls through VideoLib(). The caller owns
// the player returned; on null, `failure` holds the reason.
VideoPlayer* VideoPlayer::Open(const std::string& path, bool looping, double volume, std::string* failure) {
    if (!Video_LoadLibraries(failure)) return nullptr;
    auto* player = new VideoPlayer;
    player->looping = looping;
    player->volume = volume;
    // -1 marks a slot without a buffer, which the destructor skips.
    for (int32_t& buffer : player->m_buffers) buffer = -1;
    if (!player->OpenFile(path, failure)) {
        delete player;
        return nullptr;
    }
    return player;
}

// Opens the container, then both decoders, then the frames they decode into. It may stop halfway:
// whatever was stored in members by then is released by the destructor when Open deletes the
// player.
bool VideoPlayer::OpenFile(const std::string& path, std::string* failure) {
    m_path = path;
    // Only plain files: a playlist or concat list inside the bundle cannot
    // make the demuxer read other files or the network.
    AVDictionary* options = nullptr;
    VideoLib().dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = VideoLib().open_input(&m_format, path.c_str(), nullptr, &options);
    // open_input leaves the options it did not use in the dictionary, so it is freed after success
    // and failure alike.
    VideoLib().dict_free(&options);
    if (opened < 0) {
        // The library frees the context itself when opening fails, so there is nothing left to
        // close.
        m_format = nullptr;
        *failure = "Cannot open " + path;
        return false;
    }
    // Both streams are required: a movie without sound fails to open.
    if (!OpenStream(AVMEDIA_TYPE_VIDEO, failure) || !OpenStream(AVMEDIA_TYPE_AUDIO, failure)) return false;
    m_videoStream = m_format->streams[m_videoIndex];
    m_videoStart = StartOf(m_videoStream);
    m_audioStream = m_format->streams[m_audioIndex];
    m_audioStart = StartOf(m_audioStream);
    m_videoFrame = VideoLib().frame_alloc();
    m_audioFrame = VideoLib().frame_alloc();
    if (m_videoFrame == nullptr || m_audioFrame == nullptr) {
        *failure = "Unable to allocate AVFrame structure";
        return false;
    }
    return true;
}

// Finds the best stream of a type and opens its decoder, storing the context and the index in the
// members for that type. The context is stored before it is configured, so that the destructor
// frees it if a later step fails.
bool VideoPlayer::OpenStream(AVMediaType type, std::string* failure) {
    const char* typeName = VideoLib().get_media_type_string(type);
    const std::string name = typeName != nullptr ? typeName : "unknown";
    // The two -1 values leave the choice of stream to the library and name no related stream.
    const int index = VideoLib().find_best_stream(m_format, type, -1, -1, nullptr, 0);
    if (index < 0) {
        *failure = "Could not find " + name + " stream in " + m_path;
        return false;
    }
    const AVStream* stream = m_format->streams[index];
    const AVCodec* codec = VideoLib().find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        *failure = "Could not find " + name + " codec for " + m_path;
        return false;
    }
    AVCodecContext* context = VideoLib().alloc_context3(codec);
    if (context == nullptr) {
        *failure = "Could not allocate " + name + " codec context";
        return false;
    }
    (type == AVMEDIA_TYPE_VIDEO ? m_videoContext : m_audioContext) = context;
    (type == AVMEDIA_TYPE_VIDEO ? m_videoIndex : m_audioIndex) = index;
    if (VideoLib().parameters_to_context(context, stream->codecpar) < 0) {
        *failure = "Could not copy " + name + " codec paramters to decoder context";
        return false;
    }
    if (type == AVMEDIA_TYPE_VIDEO) {
        // GetFormat is a plain callback without an object; it gets the player back from opaque.
        // Both must be set before open2, which may already ask for a format.
        context->opaque = this;
        context->get_format = GetFormat;
    }
    const int status = VideoLib().open2(context, codec, nullptr);
    if (status < 0) {
        *failure = "Could not initialize " + name + " decoder: " + ErrorText(status);
        return false;
    }
    return true;
}

// A decoder offers its hardware formats first and its own software format
// after them; without a hardware device those fail, so the fallback is the
// first software format, and the warning is given once a movie.
AVPixelFormat VideoPlayer::GetFormat(AVCodecContext* context, const AVPixelFormat* offered) {
    const AVPixelFormat* software = nullptr;
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
        // NV12 wins wherever it stands in the list, because ConvertFrame can hand such frames on
        // without converting them.
        if (*f == AV_PIX_FMT_NV12) return AV_PIX_FMT_NV12;
        const AVPixFmtDescriptor* descriptor = VideoLib().pix_fmt_desc_get(*f);
        if (software == nullptr && descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_HWACCEL) == 0)
            software = f;
    }
    auto* player = static_cast<VideoPlayer*>(context->opaque);
    // The decoder may ask for a format again during a movie, so the flag keeps the warning to one.
    if (!player->m_warnedFormat) {
        player->m_warnedFormat = true;
        const char* nv12 = VideoLib().get_pix_fmt_name(AV_PIX_FMT_NV12);
        g_RunnerConsole->Output("Warning: %s cannot decode directly to %s - falling back to converting in software\n",
                                player->m_path.c_str(), nv12 != nullptr ? nv12 : "(unknown)");
    }
    // With no software format in the list, the decoder's first choice is taken.
    return software != nullptr ? *software : offered[0];
}

// Also runs for a player whose opening failed partway, hence the checks on each member. Sound goes
// first: the voice is stopped, then its queue freed, then the buffers.
VideoPlayer::~VideoPlayer() {
    if (voice >= 0 && Audio_IsPlaying(voice)) Audio_StopSound(voice);
    if (playQueue >= 0) Audio_FreePlayQueue(playQueue);
    for (int32_t buffer : m_buffers)
        if (buffer >= 0) Buffer_Free(buffer);
    delete[] m_output;
    if (m_resampler != nullptr) VideoLib().resampler_free(&m_resampler);
    if (m_audioFrame != nullptr) VideoLib().frame_free(&m_audioFrame);
    for (AVPacket* packet : m_pending) VideoLib().packet_free(&packet);
    if (m_converted != nullptr) VideoLib().frame_free(&m_converted);
    if (m_scaler != nullptr) VideoLib().scaler_free(m_scaler);
    if (m_videoFrame != nullptr) VideoLib().frame_free(&m_videoFrame);
    if (m_audioContext != nullptr) VideoLib().free_context(&m_audioContext);
    if (m_videoContext != nullptr) VideoLib().free_context(&m_videoContext);
    if (m_format != nullptr) VideoLib().close_input(&m_format);
}

// 1,000,000 / the stream's real frame rate; a stream that names no rate is
// paced by its average rate, and one with neither at 25 a second.
int64_t VideoPlayer::FramePeriod() const {
    // Rates are frames per second as a fraction, so the period in microseconds is 1000000 * den /
    // num: 30000/1001 gives 33366.
    AVRational rate = m_videoStream->r_frame_rate;
    if (!ValidRational(rate)) rate = m_videoStream->avg_frame_rate;
    if (!ValidRational(rate)) rate = AVRational{25, 1};
    const int64_t period = static_cast<int64_t>(1000000.0 * rate.den / rate.num);
    // A rate above a million would round to 0, and the catch-up loop in ConvertFrame would no
    // longer advance its due time.
    return period > 0 ? period : 1;
}

// The end of the file is told to the video decoder only once it asks for
// more input and none is left: told while it still holds a packet it has
// taken but not decoded, the decoder drops that packet, and the movie its
// last frame.
int VideoPlayer::ReceiveVideo() {
    // Fills m_videoFrame, replacing the frame it held. EAGAIN means the decoder needs more
    // packets, AVERROR_EOF that it has been drained completely.
    int received = VideoLib().receive_frame(m_videoContext, m_videoFrame);
    if (received == AVERROR(EAGAIN) && m_endOfFile && m_pending.empty() && !m_videoDrained) {
        // The null packet is sent once per pass through the file; Flush clears the flag for the
        // next one.
        m_videoDrained = true;
        VideoLib().send_packet(m_videoContext, nullptr);
        received = VideoLib().receive_frame(m_videoContext, m_videoFrame);
    }
    return received;
}

// Video packets the decoder took are gone; refused ones wait in order.
bool VideoPlayer::DecodeVideoFrame(double target) {
    // Packets refused earlier go in first and the loop stops at the first refusal, since decoding
    // depends on their order.
    while (!m_pending.empty()) {
        if (VideoLib().send_packet(m_videoContext, m_pending.front()) < 0) break;
        AVPacket* packet = m_pending.front();
        m_pending.pop_front();
        VideoLib().packet_free(&packet);
    }
    // Reads on past the video decoder's refusals so that audio lying further on in the file is
    // still decoded. It stops at the end of the file or with 16 video packets waiting.
    while (!m_endOfFile && m_pending.size() < kMaxPendingPackets) {
        AVPacket* packet = VideoLib().packet_alloc();
        if (packet == nullptr) return false;
        const int read = VideoLib().read_frame(m_format, packet);
        if (read < 0) {
            VideoLib().packet_free(&packet);
            // Nothing can be read at the moment, which is not the end; a later call tries again.
            if (read == AVERROR(EAGAIN)) return false;
            // A null packet tells the audio decoder that no more input follows. The video decoder
            // gets its own from ReceiveVideo, once the waiting packets are used up.
            VideoLib().send_packet(m_audioContext, nullptr);
            if (read == AVERROR_EOF) {
                m_endOfFile = true;
                break;
            }
            PrintError("av_read_frame: %s\n", read);
            return false;
        }
        if (packet->stream_index == m_videoIndex) {
            if (VideoLib().send_packet(m_videoContext, packet) >= 0) {
                // During a seek the frames are taken out as packets go in, until the target is met
                // or missed. After that m_videoFrame must stay untouched, since it holds the frame
                // to show.
                if (target >= 0 && !m_videoSynced && !m_videoSyncFailed) ReceiveUpToTarget(target);
                VideoLib().packet_free(&packet);
            } else {
                // The queue now owns the packet, so this is the one branch that does not free it.
                m_pending.push_back(packet);
            }
        } else if (packet->stream_index == m_audioIndex) {
            const bool seeking = target >= 0 && !m_audioSynced && !m_audioSyncFailed;
            // The target in the audio stream's own units, counted from its start; -1 tells
            // DecodeAudio that no seek is under way. At 2 seconds, 1/44100 and a start of 0 it is
            // 88200.
            const int64_t audioTarget = seeking ? ToUnits(target, m_audioStream->time_base) + m_audioStart : -1;
            VideoLib().send_packet(m_audioContext, packet);
            DecodeAudio(audioTarget);
            VideoLib().packet_free(&packet);
        } else {
            VideoLib().packet_free(&packet);
        }
    }
    if (target >= 0) g_RunnerConsole->Output("video_sync = %d audio_sync = %d\n", m_videoSynced, m_audioSynced);
    // Matters to Seek alone; ConvertFrame ignores the answer, as false there is no sign of a
    // failure.
    return m_videoSynced && m_audioSynced;
}

// Frames before a seek's target are decoded and dropped; the first at or
// past it is the one shown next.
void VideoPlayer::ReceiveUpToTarget(double target) {
    const AVRational base = m_videoStream->time_base;
    // With a time base of 1/90000, a start of 0 and a target of 2 seconds, 180000 is wanted:
    // frames at 174000 and 177000 are dropped and the one at 180000 is kept.
    const int64_t wanted = ToUnits(target, base) + m_videoStart;
    while (true) {
        const int received = ReceiveVideo();
        // The movie ended before the target was reached, so the seek leaves it ended.
        if (received == AVERROR_EOF) {
            ended = true;
            Video_PostEvent("video_end");
            return;
        }
        // The decoder needs another packet; DecodeVideoFrame calls again after sending one.
        if (received == AVERROR(EAGAIN)) return;
        if (received < 0) {
            PrintError("avcodec_receive_frame: %s\n", received);
            return;
        }
        NoteFrame();
        const int64_t pts = m_lastFramePts;
        if (pts < wanted) continue;
        // The first frame past the target lies too far beyond it, so this attempt counts as failed
        // and Seek can try again by the audio stream.
        if (ToSeconds(pts - wanted, base) > kVideoSyncTolerance) {
            g_RunnerConsole->Output("DEBUG: Tried seeking to video pts %ld (%fs), but wound up on %ld (%fs)\n",
                                    static_cast<long>(wanted), ToSeconds(wanted, base), static_cast<long>(pts),
                                    ToSeconds(pts, base));
            m_videoSyncFailed = true;
        } else {
            m_videoSynced = true;
        }
        // Set in both cases: the frame is shown next even when the sync failed.
        m_frameReady = true;
        return;
    }
}

// Returns the frame to show now, in NV12, or null when none is due or available. The frame stays
// owned by the player and may be overwritten by the next call. Pacing comes first, then decoding,
// then conversion if the format needs it.
AVFrame* VideoPlayer::ConvertFrame() {
    if (paused) return nullptr;
    const int64_t now = Timing_Time();
    // A negative due time means the clock is not running, as after a resume or a seek, so the next
    // frame is due at once.
    if (nextFrameDue < 0) nextFrameDue = now;
    if (now < nextFrameDue) return nullptr;
    const int64_t period = FramePeriod();
    // A seek has already decoded this frame into m_videoFrame; decoding again would skip it.
    if (m_frameReady) {
        nextFrameDue += period;
        m_frameReady = false;
    } else {
        int decoded = 0;
        // Decodes until the due time lies ahead of now, so late calls drop frames to keep the
        // pace. Due at 0 with a period of 33333 and now at 100000, it takes four frames (33333,
        // 66666, 99999, 133332), shows the last and reports 3 skipped.
        do {
            DecodeVideoFrame(-1);
            if (ended) return nullptr;
            const int received = ReceiveVideo();
            if (received == AVERROR_EOF) {
                if (!looping) {
                    ended = true;
                    Video_PostEvent("video_end");
                    return nullptr;
                }
                Seek(0);
                // Seek(0) sets m_frameReady when it finds a frame at the start; without one there
                // is nothing to show and the movie ends.
                if (!m_frameReady) {
                    g_RunnerConsole->Output("Something went wrong - we couldn't loop the video?!");
                    ended = true;
                    Video_PostEvent("video_end");
                    return nullptr;
                }
                // Seek has reset the due time to -1. The first frame of the new pass is shown now,
                // so the next is due one period later.
                nextFrameDue = now + period;
                m_frameReady = false;
                break;
            }
            if (received == AVERROR(EAGAIN)) return nullptr;
            if (received < 0) {
                PrintError("avcodec_receive_frame: %s\n", received);
                return nullptr;
            }
            NoteFrame();
            nextFrameDue += period;
            ++decoded;
        } while (nextFrameDue <= now);
        if (decoded >= 2)
            g_RunnerConsole->Output("Skipped %d video frames (try calling video_draw() more frequently)\n",
                                    decoded - 1);
    }
    AVFrame* frame = m_videoFrame;
    if (frame->format == AV_PIX_FMT_NV12) return frame;
    // A change of frame size makes the old target unusable; frame_free also nulls the pointer, so
    // the next step allocates a new one.
    if (m_converted != nullptr && (m_converted->width != frame->width || m_converted->height != frame->height))
        VideoLib().frame_free(&m_converted);
    if (m_converted == nullptr) {
        m_converted = VideoLib().frame_alloc();
        if (m_converted == nullptr) return nullptr;
        m_converted->format = AV_PIX_FMT_NV12;
        m_converted->width = frame->width;
        m_converted->height = frame->height;
        const int status = VideoLib().frame_get_buffer(m_converted, 0);
        if (status < 0) {
            PrintError("av_frame_get_buffer: %s\n", status);
            // Freed at once, so that a frame without memory is not taken for a usable one on the
            // next call.
            VideoLib().frame_free(&m_converted);
            return nullptr;
        }
    }
    if (m_scaler == nullptr) {
        m_scaler = VideoLib().scaler_get(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      frame->width, frame->height, AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr,
                                      nullptr);
        if (m_scaler == nullptr) {
            g_RunnerConsole->Output("cannot convert video format (sws_getContext() returned NULL)\n");
            return nullptr;
        }
    }
    VideoLib().scaler_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, m_converted->data, m_converted->linesize);
    m_converted->pts = frame->pts;
    return m_converted;
}

// Returns the player to a state from which it can read at a new position: decoders, waiting
// packets, queued sound and sync flags all belong to the old one. The demuxer itself is moved by
// Seek afterwards.
void VideoPlayer::Flush() {
    m_endOfFile = false;
    m_videoDrained = false;
    ended = false;
    m_frameReady = false;
    VideoLib().flush_buffers(m_videoContext);
    VideoLib().flush_buffers(m_audioContext);
    for (AVPacket* packet : m_pending) VideoLib().packet_free(&packet);
    // packet_free nulled only the loop's copy, so the queue must drop its stale pointers.
    m_pending.clear();
    if (voice >= 0 && Audio_IsPlaying(voice)) Audio_StopSound(voice);
    voice = -1;
    // The queue is replaced by a new one to discard the sound still waiting in it; a player
    // without a queue gets none here.
    if (playQueue >= 0) {
        Audio_FreePlayQueue(playQueue);
        playQueue = Audio_CreatePlayQueue(BUFFER_S16, 44100, 1, false);
    }
    m_videoSynced = m_videoSyncFailed = m_audioSynced = m_audioSyncFailed = false;
}

// The target in a stream's units: at least 0, before the stream's last
// unit when its duration is known, from the stream's start.
static int64_t SeekTarget(double seconds, const AVStream* stream) {
    int64_t units = ToUnits(seconds, stream->time_base);
    // With a duration of 900000 units of 1/90000 and a start of 1000, a seek to 20 seconds asks
    // for 1800000, is cut to 899999 and becomes 900999.
    if (stream->duration > 0 && units > stream->duration - 1) units = stream->duration - 1;
    if (units < 0) units = 0;
    return units + StartOf(stream);
}

// Moves both streams to a time in seconds, first by the video stream and, if the two do not both
// sync, once more by the audio stream. The backward flag lands at or before the target, and the
// frames in between are then decoded and dropped.
void VideoPlayer::Seek(double seconds) {
    if (std::isnan(seconds) || seconds < 0) seconds = 0;
    Flush();
    bool done = false;
    if (m_videoStream != nullptr && ValidRational(m_videoStream->time_base)) {
        const int status = VideoLib().seek_frame(m_format, m_videoIndex, SeekTarget(seconds, m_videoStream), AVSEEK_FLAG_BACKWARD);
        // A failed seek is only reported; the decoding that follows decides whether the streams
        // are in sync.
        if (status < 0) PrintError("av_seek_frame: %s\n", status);
        done = DecodeVideoFrame(seconds);
    }
    if (!done && m_audioStream != nullptr && ValidRational(m_audioStream->time_base)) {
        // The first attempt left packets, frames and sync flags behind, which would spoil the
        // second.
        Flush();
        const int status = VideoLib().seek_frame(m_format, m_audioIndex, SeekTarget(seconds, m_audioStream), AVSEEK_FLAG_BACKWARD);
        if (status < 0) PrintError("av_seek_frame: %s\n", status);
        done = DecodeVideoFrame(seconds);
    }
    if (!done) g_RunnerConsole->Output("video_seek_to: Unable to sync a/v streams, video may be out of sync!\n");
    // Makes the next ConvertFrame treat the frame found as due immediately.
    nextFrameDue = -1;
}

double VideoPlayer::DurationMs() const {
    // An unknown duration is AV_NOPTS_VALUE, which is negative, and so answers 0.
    if (m_videoStream == nullptr || m_videoStream->duration < 0) return 0;
    const double ms = ToSeconds(m_videoStream->duration, m_videoStream->time_base) * 1000.0;
    return ms >= 0 ? ms : 0;
}

// Remembers the time of the frame just received, for PositionMs and the seek comparison; a frame
// without its own timestamp uses the decoder's estimate.
void VideoPlayer::NoteFrame() {
    m_lastFramePts =
        m_videoFrame->pts == AV_NOPTS_VALUE ? m_videoFrame->best_effort_timestamp : m_videoFrame->pts;
}

double VideoPlayer::PositionMs() const {
    if (m_videoStream == nullptr || m_lastFramePts == AV_NOPTS_VALUE) return 0;
    // Counted from the stream's start: a frame at 99000 in a stream starting at 9000 with 1/90000
    // is at 1000 ms. Frames before the start answer 0.
    const double ms = ToSeconds(m_lastFramePts - m_videoStart, m_videoStream->time_base) * 1000.0;
    return ms >= 0 ? ms : 0;
}
