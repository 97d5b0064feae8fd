// Opening the media libraries and binding their entry points.
#include "Files/Video/VideoLibrary.h"

#include <dlfcn.h>

// Stays unbound until Video_LoadLibraries copies a complete table into it; the player reads it
// through VideoLib().
VideoLibrary g_VideoLibrary;

// Each file name pairs with the major at the same position, and the last column is fixed at
// compile time by the headers.
const VideoLibraryFile kVideoLibraryFiles[kVideoLibraryCount] = {
    {"avcodec", {"libavcodec.so.59", "libavcodec.so.58"}, {59, 58}, LIBAVCODEC_VERSION_MAJOR},
    {"avformat", {"libavformat.so.59", "libavformat.so.58"}, {59, 58}, LIBAVFORMAT_VERSION_MAJOR},
    {"avutil", {"libavutil.so.57", "libavutil.so.56"}, {57, 56}, LIBAVUTIL_VERSION_MAJOR},
    {"swscale", {"libswscale.so.6", "libswscale.so.5"}, {6, 5}, LIBSWSCALE_VERSION_MAJOR},
    {"swresample", {"libswresample.so.4", "libswresample.so.3"}, {4, 3}, LIBSWRESAMPLE_VERSION_MAJOR},
};

namespace {

// These values index both s_handles and the file table, so their order must match
// kVideoLibraryFiles; otherwise Bind would look for symbols in the wrong library.
enum Library { AVCODEC, AVFORMAT, AVUTIL, SWSCALE, SWRESAMPLE };

// A library once opened stays loaded for the life of the process, even
// when the load fails later on: closing it would unmap the memory it took
// when it was loaded while its allocations still stand, and a later try
// finds it again under the same handle.
void* s_handles[kVideoLibraryCount] = {};

// Drops the handles without dlclose, for the reason given above.
void ForgetAll() {
    for (void*& handle : s_handles) handle = nullptr;
}

// The library under the first name that opens; one of another generation
// than the headers' counts as not opening (and stays loaded, unused).
void* Open(const VideoLibraryFile& file) {
    for (int i = 0; i < 2; ++i) {
        if (file.names[i] == nullptr) continue;
        // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails
        // the open instead of a later call; RTLD_LOCAL keeps its symbols out of the lookups of
        // other libraries.
        void* handle = dlopen(file.names[i], RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) continue;
        // With headers of major 59, libavcodec.so.59 is returned; if only libavcodec.so.58 opens,
        // 58 differs from 59 and the result is null.
        if (file.majors[i] == file.headerMajor) return handle;
    }
    return nullptr;
}

// Looks up symbols in the opened libraries and remembers the first failure. Later Bind calls then
// do nothing, so the long list of calls needs a single check at its end and the message names the
// first missing symbol.
class Binder {
public:
    Binder(const VideoLibraryFile* files, std::string* failure) : m_files(files), m_failure(failure) {}
    template <typename Pointer>
    void Bind(Library library, const char* name, Pointer* out) {
        if (!m_ok) return;
        // Needs s_handles filled for this library, which the opening loop ensures before the first
        // Bind.
        void* symbol = dlsym(s_handles[library], name);
        if (symbol == nullptr) {
            *m_failure = std::string("Cannot find symbol ") + name + " in " + m_files[library].shortName +
                         " - video playback not available";
            m_ok = false;
            return;
        }
        *out = reinterpret_cast<Pointer>(symbol);
    }
    bool Ok() const { return m_ok; }

private:
    const VideoLibraryFile* m_files;
    std::string* m_failure;
    bool m_ok = true;
};

}  // namespace

// Opens all five libraries, binds into a local table and publishes that table only when it is
// complete. A failure at either stage leaves g_VideoLibrary unbound, so the next call starts over.
bool Video_LoadLibraries(std::string* failure, const VideoLibraryFile* files) {
    VideoLibrary& lib = g_VideoLibrary;
    // Once bound, the table is kept and `files` is not looked at again.
    if (lib.bound) return true;
    for (int i = 0; i < kVideoLibraryCount; ++i) {
        s_handles[i] = Open(files[i]);
        if (s_handles[i] == nullptr) {
            *failure = std::string("Cannot load ") + files[i].shortName + " - video playback not available";
            ForgetAll();
            return false;
        }
    }
    // Bound in the order avcodec, avformat, avutil, swresample, swscale.
    VideoLibrary next;
    // The bindings go into `next`, so a missing symbol cannot leave the global table half filled.
    Binder b(files, failure);
    b.Bind(AVCODEC, "av_packet_alloc", &next.packet_alloc);
    b.Bind(AVCODEC, "av_packet_unref", &next.packet_unref);
    b.Bind(AVCODEC, "avcodec_alloc_context3", &next.alloc_context3);
    b.Bind(AVCODEC, "avcodec_find_decoder", &next.find_decoder);
    b.Bind(AVCODEC, "avcodec_flush_buffers", &next.flush_buffers);
    b.Bind(AVCODEC, "avcodec_free_context", &next.free_context);
    b.Bind(AVCODEC, "avcodec_open2", &next.open2);
    b.Bind(AVCODEC, "avcodec_parameters_to_context", &next.parameters_to_context);
    b.Bind(AVCODEC, "avcodec_receive_frame", &next.receive_frame);
    b.Bind(AVCODEC, "avcodec_send_packet", &next.send_packet);
    b.Bind(AVCODEC, "av_packet_free", &next.packet_free);
    b.Bind(AVFORMAT, "av_find_best_stream", &next.find_best_stream);
    b.Bind(AVFORMAT, "av_read_frame", &next.read_frame);
    b.Bind(AVFORMAT, "av_seek_frame", &next.seek_frame);
    b.Bind(AVFORMAT, "avformat_close_input", &next.close_input);
    b.Bind(AVFORMAT, "avformat_open_input", &next.open_input);
    b.Bind(AVUTIL, "av_frame_alloc", &next.frame_alloc);
    b.Bind(AVUTIL, "av_frame_free", &next.frame_free);
    b.Bind(AVUTIL, "av_frame_get_buffer", &next.frame_get_buffer);
    b.Bind(AVUTIL, "av_get_media_type_string", &next.get_media_type_string);
    b.Bind(AVUTIL, "av_get_pix_fmt_name", &next.get_pix_fmt_name);
    b.Bind(AVUTIL, "av_pix_fmt_desc_get", &next.pix_fmt_desc_get);
    b.Bind(AVUTIL, "av_strerror", &next.strerror);
    b.Bind(AVUTIL, "av_dict_set", &next.dict_set);
    b.Bind(AVUTIL, "av_dict_free", &next.dict_free);
    b.Bind(SWRESAMPLE, "swr_alloc_set_opts", &next.resampler_alloc_set_opts);
    b.Bind(SWRESAMPLE, "swr_convert", &next.resampler_convert);
    b.Bind(SWRESAMPLE, "swr_free", &next.resampler_free);
    b.Bind(SWRESAMPLE, "swr_init", &next.resampler_init);
    b.Bind(SWSCALE, "sws_freeContext", &next.scaler_free);
    b.Bind(SWSCALE, "sws_getContext", &next.scaler_get);
    b.Bind(SWSCALE, "sws_scale", &next.scaler_scale);
    // `failure` already holds the message written by Bind.
    if (!b.Ok()) {
        ForgetAll();
        return false;
    }
    // Set before the copy, so the flag and the pointers reach the global table together.
    next.bound = true;
    lib = next;
    return true;
}
