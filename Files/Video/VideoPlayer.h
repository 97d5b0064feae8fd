#pragma once
// The one movie the video built-ins play: the file demuxed, its video
// decoded into NV12 frames (a full-size 8-bit luma plane and a half-size
// plane of interleaved chroma pairs) paced by the stream's frame rate
// against the monotonic clock, and its audio decoded, resampled to 16-bit
// stereo at 44,100 Hz and queued into a play queue of the audio engine.
//
// Nothing runs on a thread of its own: all work happens inside the calls
// the built-ins make, above all ConvertFrame, once per drawn frame, so a
// game that stops drawing the movie stops it. Memory stays bounded however
// far the audio runs ahead: reading stops at 16 video packets the decoder
// has refused, and the audio reuses one output buffer and 64 fixed queue
// buffers, so nothing is allocated per frame once playback runs.
#include <cstdint>
#include <deque>
#include <string>

#include "Files/Video/VideoLibrary.h"

// A seek lands on a frame within this many seconds of its target, or says
// that it missed.
constexpr double kVideoSyncTolerance = 0.045;

class VideoPlayer {
public:
    // Opens the file and both streams (the libraries are bound on the first
    // open). Null on failure, with the reason in `failure`; nothing of the
    // player is left then.
    static VideoPlayer* Open(const std::string& path, bool looping, double volume, std::string* failure);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // The frame to show now, NV12, or null (paused, not due yet, ended, or
    // a decoding error, which is printed).
    AVFrame* ConvertFrame();
    // Seeks both streams to the time, decoding up to it.
    void Seek(double seconds);

    // The size the decoder knows before its first frame; 0 when the file
    // names it only inside the stream (the frames then tell it).
    int Width() const { return m_videoContext->width; }
    int Height() const { return m_videoContext->height; }
    // Milliseconds; 0 when unknown.
    double DurationMs() const;
    double PositionMs() const;

    // Pause, resume, volume and looping act on these (the built-ins).
    bool paused = false;
    bool looping = false;
    bool ended = false;
    double volume = 1.0;
    int64_t nextFrameDue = -1;  // microseconds of Timing_Time; -1: the next draw sets it
    int32_t playQueue = -1;
    int32_t voice = -1;
    // Starts a voice on the play queue when none plays.
    void StartVoice();

private:
    VideoPlayer() = default;
    bool OpenFile(const std::string& path, std::string* failure);
    bool OpenStream(AVMediaType type, std::string* failure);
    static AVPixelFormat GetFormat(AVCodecContext* context, const AVPixelFormat* offered);
    bool DecodeVideoFrame(double target);
    void ReceiveUpToTarget(double target);
    void DecodeAudio(int64_t target);
    bool QueueAudio(const uint8_t* bytes, int count);
    bool PrepareResampler(const AVFrame* frame);
    void Flush();
    int ReceiveVideo();
    int64_t FramePeriod() const;
    void PrintError(const char* format, int code) const;

    std::string m_path;
    AVFormatContext* m_format = nullptr;
    bool m_endOfFile = false;
    bool m_videoDrained = false;  // the end of the file told to the video decoder
    bool m_frameReady = false;
    bool m_warnedFormat = false;
    AVFrame* m_videoFrame = nullptr;
    AVFrame* m_converted = nullptr;
    SwsContext* m_scaler = nullptr;
    // The presentation time of the last video frame decoded, which a
    // decoder's end clears from the frame itself.
    int64_t m_lastFramePts = AV_NOPTS_VALUE;
    void NoteFrame();
    int m_videoIndex = -1;
    AVStream* m_videoStream = nullptr;
    int64_t m_videoStart = 0;
    std::deque<AVPacket*> m_pending;
    AVCodecContext* m_videoContext = nullptr;
    AVCodecContext* m_audioContext = nullptr;
    AVFrame* m_audioFrame = nullptr;
    int m_audioIndex = -1;
    AVStream* m_audioStream = nullptr;
    int64_t m_audioStart = 0;
    // A seek's progress: each stream has reached its target, or missed it.
    bool m_videoSynced = false, m_videoSyncFailed = false;
    bool m_audioSynced = false, m_audioSyncFailed = false;
    SwrContext* m_resampler = nullptr;
    int m_resampleFormat = -1;
    uint64_t m_resampleLayout = 0;
    int m_resampleRate = 0;
    uint8_t* m_output = nullptr;
    bool m_audioUnavailable = false;  // the play queue could not be made
    int32_t m_buffers[64];
    int m_ring = 0;
};
