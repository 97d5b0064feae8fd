#pragma once
// The media libraries the video player decodes with. They are not linked:
// they are opened at run time the first time a movie is opened, so the
// runner starts and runs without them and only opening a movie fails.
//
// The player reads the libraries' structures directly (a frame's planes, a
// stream's time base), so the generation opened must be the one whose
// headers the runner was compiled against: each library is looked for under
// the soname of that generation first, then under the older names, and a
// library that opens under another major version is refused as one that
// does not open.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// One entry point per function the player calls, bound together.
struct VideoLibrary {
    bool bound = false;
    // avcodec
    decltype(&av_packet_alloc) packet_alloc = nullptr;
    decltype(&av_packet_unref) packet_unref = nullptr;
    decltype(&avcodec_alloc_context3) alloc_context3 = nullptr;
    decltype(&avcodec_find_decoder) find_decoder = nullptr;
    decltype(&avcodec_flush_buffers) flush_buffers = nullptr;
    decltype(&avcodec_free_context) free_context = nullptr;
    decltype(&avcodec_open2) open2 = nullptr;
    decltype(&avcodec_parameters_to_context) parameters_to_context = nullptr;
    decltype(&avcodec_receive_frame) receive_frame = nullptr;
    decltype(&avcodec_send_packet) send_packet = nullptr;
    decltype(&av_packet_free) packet_free = nullptr;
    // avformat
    decltype(&av_find_best_stream) find_best_stream = nullptr;
    decltype(&av_read_frame) read_frame = nullptr;
    decltype(&av_seek_frame) seek_frame = nullptr;
    decltype(&avformat_close_input) close_input = nullptr;
    decltype(&avformat_open_input) open_input = nullptr;
    // avutil
    decltype(&av_frame_alloc) frame_alloc = nullptr;
    decltype(&av_frame_free) frame_free = nullptr;
    decltype(&av_frame_get_buffer) frame_get_buffer = nullptr;
    decltype(&av_get_media_type_string) get_media_type_string = nullptr;
    decltype(&av_get_pix_fmt_name) get_pix_fmt_name = nullptr;
    decltype(&av_pix_fmt_desc_get) pix_fmt_desc_get = nullptr;
    decltype(&av_strerror) strerror = nullptr;
    decltype(&av_dict_set) dict_set = nullptr;
    decltype(&av_dict_free) dict_free = nullptr;
    // swresample (the setter that takes layouts as masks is this
    // generation's, deprecated in favour of a later one)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decltype(&swr_alloc_set_opts) resampler_alloc_set_opts = nullptr;
#pragma GCC diagnostic pop
    decltype(&swr_convert) resampler_convert = nullptr;
    decltype(&swr_free) resampler_free = nullptr;
    decltype(&swr_init) resampler_init = nullptr;
    // swscale
    decltype(&sws_freeContext) scaler_free = nullptr;
    decltype(&sws_getContext) scaler_get = nullptr;
    decltype(&sws_scale) scaler_scale = nullptr;
};

// The process's bound entry points (bound is false until a load succeeds).
extern VideoLibrary g_VideoLibrary;
inline const VideoLibrary& VideoLib() { return g_VideoLibrary; }

// One library as it is looked for: its short name in messages, and the
// file names tried in order with the major version each stands for.
struct VideoLibraryFile {
    const char* shortName;
    const char* names[2];
    int majors[2];
    int headerMajor;  // the generation the runner was compiled against
};
constexpr int kVideoLibraryCount = 5;
// avcodec, avformat, avutil, swscale, swresample: the order they are opened.
extern const VideoLibraryFile kVideoLibraryFiles[kVideoLibraryCount];

// Opens the five libraries and binds every entry point, once per process:
// true when bound (now or before). On failure `failure` receives the text
// ("Cannot load avcodec - video playback not available", "Cannot find
// symbol ... in ... - ...") and a later call tries again. `files` is the
// table above except in tests, which name libraries that are not there.
bool Video_LoadLibraries(std::string* failure, const VideoLibraryFile* files = kVideoLibraryFiles);
