// Video benchmark (not a test): every frame of a movie decoded, converted to
// NV12 and uploaded into the luma and chroma surfaces back to back (each
// draw made due at once), beside `ffmpeg -benchmark -threads 1 -i CLIP -f
// null -` decoding the same file on one thread, audio included on both
// sides. Prints the milliseconds a frame of each (ours with the part the
// two uploads take), the ratio (targets: 1.3
// or less for 1080p, 1.5 or less for the small clip), the heap the timed
// frames kept (target: nothing once the first frames ran; the libraries
// allocate with malloc, which mallinfo2 sees) and how many times the
// surfaces were re-specified (target: once a size change, none here).
//
// usage: bench_video CLIP...   (needs an X display; bench/video/run.sh)
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Option/Options.h"
#include "Files/Video/VideoPlayer.h"
#include "Quoxel.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchWindow.h"

namespace {

constexpr int kWarmupFrames = 10;

struct Timing {
    int frames = 0;
    double millisAFrame = 0;
    double uploadMillis = 0;  // of which the uploads
    long long heapKept = 0;
    int resizes = 0;
};

bool Timed(const std::string& path, Timing* out) {
    std::string failure;
    VideoPlayer* player = VideoPlayer::Open(path, false, 1.0, &failure);
    if (player == nullptr) {
        std::fprintf(stderr, "bench_video: %s\n", failure.c_str());
        return false;
    }
    int luma = GR_Surface_Create(1, 1, -1, 12), chroma = GR_Surface_Create(1, 1, -1, 13);
    double total = 0;
    size_t heapStart = 0;
    for (int frame = -kWarmupFrames;; ++frame) {
        if (frame == 0) heapStart = mallinfo2().uordblks;
        player->nextFrameDue = -1;  // every draw finds a frame due
        const auto t0 = std::chrono::steady_clock::now();
        const AVFrame* f = player->ConvertFrame();
        if (f == nullptr) break;
        const auto tc = std::chrono::steady_clock::now();
        const int w = f->width, h = f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
        if (GR_Surface_GetWidth(luma) != w || GR_Surface_GetHeight(luma) != h) {
            GR_Surface_Resize(luma, w, h);
            GR_Surface_Resize(chroma, cw, ch);
            if (frame >= 0) ++out->resizes;
        }
        GR_Surface_WritePlane(luma, f->data[0], w, h, f->linesize[0]);
        GR_Surface_WritePlane(chroma, f->data[1], cw, ch, f->linesize[1] / 2);
        const auto t1 = std::chrono::steady_clock::now();
        if (frame >= 0) {
            total += std::chrono::duration<double, std::milli>(t1 - t0).count();
            out->uploadMillis += std::chrono::duration<double, std::milli>(t1 - tc).count();
            out->frames = frame + 1;
        }
    }
    out->heapKept = static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heapStart);
    out->millisAFrame = out->frames > 0 ? total / out->frames : 0;
    if (out->frames > 0) out->uploadMillis /= out->frames;
    delete player;
    GR_Surface_Free(luma, true);
    GR_Surface_Free(chroma, true);
    return out->frames > 0;
}

// ffmpeg's real time for the whole file on one thread, in milliseconds.
double FfmpegMillis(const std::string& path) {
    const std::string command = "ffmpeg -nostdin -benchmark -threads 1 -i '" + path + "' -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char line[1024];
    double seconds = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const char* at = std::strstr(line, "rtime=");
        if (at != nullptr) seconds = std::atof(at + 6);
    }
    pclose(pipe);
    return seconds * 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    BenchGame_Start();
    if (!BenchWindow_Open("bench_video")) return 1;
    std::printf("%-20s %7s %9s %9s %9s %7s %10s %8s\n", "clip", "frames", "ours ms", "upload", "ffmpeg ms",
                "ratio", "heap kept", "resizes");
    for (int i = 1; i < argc; ++i) {
        Timing ours;
        if (!Timed(argv[i], &ours)) return 1;
        // ffmpeg decodes every frame, the first ones too.
        const double theirs = FfmpegMillis(argv[i]) / (ours.frames + kWarmupFrames);
        const char* slash = std::strrchr(argv[i], '/');
        std::printf("%-20s %7d %9.3f %9.3f %9.3f %7.2f %10lld %8d\n", slash != nullptr ? slash + 1 : argv[i],
                    ours.frames, ours.millisAFrame, ours.uploadMillis, theirs,
                    theirs > 0 ? ours.millisAFrame / theirs : 0.0, ours.heapKept, ours.resizes);
    }
    return 0;
}
