// Opening the media libraries: the text of each way it fails, and a later
// try after a failure. The failing tables name libraries that are not
// there, that are of another generation than the runner's headers, or that
// lack the entry points; the last test binds the real ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Video/VideoLibrary.h"

namespace {

std::vector<VideoLibraryFile> Files() {
    return std::vector<VideoLibraryFile>(kVideoLibraryFiles, kVideoLibraryFiles + kVideoLibraryCount);
}

struct FailureCase {
    const char* what;
    int library;               // the entry changed
    VideoLibraryFile replacement;
    const char* expected;
};

TEST(VideoLibrary, EachFailureNamesItsLibraryOrEntryPointAndBindsNothing) {
    const FailureCase cases[] = {
        {"avcodec missing", 0, {"avcodec", {"libavcodec.so.9999", nullptr}, {9999, 0}, 9999},
         "Cannot load avcodec - video playback not available"},
        {"avcodec of another generation", 0,
         {"avcodec", {"libavcodec.so.59", nullptr}, {58, 0}, LIBAVCODEC_VERSION_MAJOR},
         "Cannot load avcodec - video playback not available"},
        {"swresample missing, the last opened", 4, {"swresample", {"libswresample.so.9999", nullptr}, {1, 0}, 1},
         "Cannot load swresample - video playback not available"},
        {"avcodec without its entry points", 0, {"avcodec", {"libz.so.1", nullptr}, {1, 0}, 1},
         "Cannot find symbol av_packet_alloc in avcodec - video playback not available"},
        {"swscale without its entry points", 3, {"swscale", {"libz.so.1", nullptr}, {1, 0}, 1},
         "Cannot find symbol sws_freeContext in swscale - video playback not available"},
    };
    for (const FailureCase& c : cases) {
        std::vector<VideoLibraryFile> files = Files();
        files[c.library] = c.replacement;
        std::string failure;
        EXPECT_FALSE(Video_LoadLibraries(&failure, files.data())) << c.what;
        EXPECT_EQ(failure, c.expected) << c.what;
        EXPECT_FALSE(g_VideoLibrary.bound) << c.what;
        EXPECT_EQ(g_VideoLibrary.packet_alloc, nullptr) << c.what;
    }
}

TEST(VideoLibrary, TheRunnersGenerationBindsOnceAfterFailures) {
    std::vector<VideoLibraryFile> files = Files();
    files[1].names[0] = "libavformat.so.9999";
    files[1].names[1] = nullptr;
    std::string failure;
    ASSERT_FALSE(Video_LoadLibraries(&failure, files.data()));
    failure.clear();
    ASSERT_TRUE(Video_LoadLibraries(&failure)) << failure;
    EXPECT_TRUE(g_VideoLibrary.bound);
    EXPECT_NE(g_VideoLibrary.scaler_scale, nullptr);
    EXPECT_STREQ(g_VideoLibrary.get_pix_fmt_name(AV_PIX_FMT_NV12), "nv12");
    // Bound for good: a table that could not load is not tried again.
    EXPECT_TRUE(Video_LoadLibraries(&failure, files.data()));
}

}  // namespace
