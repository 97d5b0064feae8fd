// Decoding on the job manager's workers, for each format.
#include "Files/Platform/ImageDecodeJobs.h"
#include "ImageTestSupport.h"
#include "Platform/JobManager.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A worker thread fills this while the test thread polls it. Only done is atomic, and the other
// fields may be read only once it is seen true.
struct Result {
    std::atomic<bool> done{false};
    Bytes pixels;
    int width = 0;
    int height = 0;
    std::thread::id thread;
};

// A failed decode arrives as null pixels, which TakePixels turns into an empty vector; the sizes
// are kept as they came.
void Receive(unsigned char* pixels, int width, int height, void* user) {
    auto* result = static_cast<Result*>(user);
    result->pixels = TakePixels(pixels, width, height);
    result->width = width;
    result->height = height;
    result->thread = std::this_thread::get_id();
    // Stored last: the atomic store publishes the plain fields written above it to the thread that
    // sees true.
    result->done = true;
}

bool WaitFor(const Result& result) {
    // Gives up after 5000 sleeps of at least 1 ms, so a job that never reports fails the test
    // after some five seconds instead of hanging it.
    for (int i = 0; i < 5000 && !result.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return result.done;
}

using Submit = bool (*)(const void*, int, ImageDecodedCallback, void*, int32_t, bool);

class DecodeJobs : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<JobManager>();
        manager->Init();
        // The global only borrows the manager. The fixture owns it, so TearDown shuts it down and
        // clears the pointer before the unique_ptr destroys it.
        g_JobManager = manager.get();
    }
    void TearDown() override {
        manager->Shutdown();
        g_JobManager = nullptr;
    }
    std::unique_ptr<JobManager> manager;
};

TEST_F(DecodeJobs, EachFormatDecodesOnAWorker) {
    const struct {
        const char* file;
        Submit submit;
    } cases[] = {{"rgba8.png", DecodePNGAsync}, {"rgb.jpg", DecodeJPEGAsync}, {"palette.gif", DecodeGIFAsync}};
    for (const auto& c : cases) {
        const Bytes data = ReadFixture(c.file);
        Result result;
        // The job is handed pointers to locals of this pass, so the wait must follow before they
        // go out of scope.
        ASSERT_TRUE(c.submit(data.data(), static_cast<int>(data.size()), Receive, &result, -1, false)) << c.file;
        ASSERT_TRUE(WaitFor(result)) << c.file;
        EXPECT_EQ(result.width, 7) << c.file;
        EXPECT_EQ(result.height, 5) << c.file;
        EXPECT_EQ(result.pixels.size(), 7u * 5 * 4) << c.file;
        EXPECT_NE(result.thread, std::this_thread::get_id()) << c.file;
    }
    // A 2 x 1 plain image: magic, two little-endian sizes, four zero bytes, then 0x41, a run of
    // two start pixels.
    const Bytes qoif = {0x66, 0x69, 0x6F, 0x71, 2, 0, 1, 0, 0, 0, 0, 0, 0x41};
    Result result;
    ASSERT_TRUE(DecodeQOIFAsync(qoif.data(), static_cast<int>(qoif.size()), Receive, &result, -1, false));
    ASSERT_TRUE(WaitFor(result));
    EXPECT_EQ(result.pixels, (Bytes{0, 0, 0, 255, 0, 0, 0, 255}));
}

TEST_F(DecodeJobs, UndecodableBytesCallBackWithoutAnImage) {
    const Bytes data = {0x89, 'P', 'N', 'G', 1, 2, 3};
    Result result;
    // The submission succeeds because bad contents only show while decoding; the failure comes
    // through the callback.
    ASSERT_TRUE(DecodePNGAsync(data.data(), static_cast<int>(data.size()), Receive, &result, -1, false));
    ASSERT_TRUE(WaitFor(result));
    EXPECT_TRUE(result.pixels.empty());
    EXPECT_EQ(result.width, -1);
    EXPECT_EQ(result.height, -1);
}

TEST_F(DecodeJobs, MissingDataOrCallbackIsRefused) {
    const Bytes data = ReadFixture("rgba8.png");
    Result result;
    EXPECT_FALSE(DecodePNGAsync(nullptr, 10, Receive, &result, -1, false));
    EXPECT_FALSE(DecodePNGAsync(data.data(), 0, Receive, &result, -1, false));
    EXPECT_FALSE(DecodePNGAsync(data.data(), static_cast<int>(data.size()), nullptr, &result, -1, false));
}

}  // namespace
