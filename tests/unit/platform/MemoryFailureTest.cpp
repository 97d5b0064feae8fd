#include "MemoryTestSupport.h"
#include "Files/Code/RuntimeError.h"
#include "Platform/CBucket.h"
#include "Quoxel.h"
#include "Files/Option/Options.h"
#include <gmock/gmock.h>
#include <cstring>
#include <new>
#include <string>

namespace {

using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Far beyond what a large block can record.
constexpr uint64_t kTooLarge = uint64_t(1) << 40;

using FailureTest = MemoryTest;

TEST_F(FailureTest, FailedAllocationPrintsTheReportAndGivesNull) {
    CaptureStdout();
    void* p = MemoryManager::Alloc(kTooLarge, __FILE__, __LINE__, false);
    std::string output = GetCapturedStdout();
    EXPECT_EQ(p, nullptr);
    EXPECT_THAT(output, HasSubstr("Total memory used = "));
    EXPECT_THAT(output, HasSubstr("Peak memory used = "));
    EXPECT_THAT(output, HasSubstr("Memory allocation failed: Attempting to allocate 1099511627776 bytes\n"));
}

// On the main thread the failure text goes through the runtime error report
// (run in a child process: the report ends the game).
TEST_F(FailureTest, MainThreadFailureGoesToTheRuntimeErrorReport) {
    EXPECT_EXIT(
        {
            StdoutToStderr();
            g_Headless = true;
            MarkMainThread();
            void* p = MemoryManager::Alloc(kTooLarge, __FILE__, __LINE__, false);
            std::exit(p == nullptr && Error_Occurred() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "ERROR!!! :: .*Memory allocation failed: Attempting to allocate 1099511627776 bytes");
}

// Once errors become script exceptions the report would raise one; the
// allocation still returns null and the text is printed instead.
TEST_F(FailureTest, FailureReportNeverThrowsOutOfTheManager) {
    EXPECT_EXIT(
        {
            StdoutToStderr();
            g_Headless = true;
            MarkMainThread();
            Error_SetCodeLoaded(true);
            void* p = MemoryManager_Malloc(kTooLarge);
            std::exit(p == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Memory allocation failed: Attempting to allocate 1099511627776 bytes");
}

TEST_F(FailureTest, EveryReportingEntryPointGivesNull) {
    CaptureStdout();
    EXPECT_EQ(MemoryManager_Malloc(kTooLarge), nullptr);
    EXPECT_EQ(MemoryManager_Calloc(kTooLarge, 1), nullptr);
    EXPECT_EQ(MemoryManager_Calloc(SIZE_MAX / 2, 3), nullptr) << "count x size overflows";
    EXPECT_EQ(MemoryManager::ReAlloc(nullptr, kTooLarge, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(::operator new(kTooLarge, std::nothrow), nullptr);
    EXPECT_THROW((void)::operator new(kTooLarge), std::bad_alloc);
    std::string output = GetCapturedStdout();
    size_t reports = 0;
    for (size_t at = output.find("Memory allocation failed"); at != std::string::npos;
         at = output.find("Memory allocation failed", at + 1))
        ++reports;
    EXPECT_EQ(reports, 6u);
    // Aligned and raw requests fail without a report.
    CaptureStdout();
    EXPECT_EQ(MemoryManager::AllocAligned(kTooLarge, 64, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager::AllocRaw(kTooLarge, false), nullptr);
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(FailureTest, FailedResizeLeavesTheBlockUnchanged) {
    char* p = static_cast<char*>(MemoryManager::Alloc(3000, __FILE__, __LINE__, false));
    std::memset(p, 'k', 3000);
    CaptureStdout();
    EXPECT_EQ(MemoryManager::ReAlloc(p, kTooLarge, __FILE__, __LINE__), nullptr);
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("Memory allocation failed"));
    EXPECT_TRUE(MemoryManager::IsAllocated(p));
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(p[i], 'k') << i;
    MemoryManager::Free(p);
}

TEST_F(FailureTest, PoolWhosePageCannotBeMadeGivesNullAndStaysUsable) {
    // A page of 2 GiB (and a cell and the header beside it) is more than a
    // large block can record.
    static CBucket<1024u, 0x80000000u, false> pool;
    CaptureStdout();
    EXPECT_EQ(pool.Alloc(false), nullptr);
    EXPECT_THAT(GetCapturedStdout(), HasSubstr("Memory allocation failed: Attempting to allocate 2147484736 bytes"));
    EXPECT_EQ(pool.GetInUse(), 0);
    EXPECT_EQ(pool.GetFreeBytes(), 0);
    pool.CheckFreeList();
}

TEST_F(FailureTest, ZeroByteRequests) {
    EXPECT_EQ(MemoryManager::Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager_Malloc(0), nullptr);
    EXPECT_EQ(MemoryManager_Calloc(0, 16), nullptr);
    // Objects of no size still get distinct addresses.
    void* a = ::operator new(0);
    void* b = ::operator new(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, b);
    ::operator delete(a);
    ::operator delete(b);
}

TEST_F(FailureTest, MallocStyleEntryPoints) {
    char* copy = MemoryManager_StrDup("pooled text");
    EXPECT_STREQ(copy, "pooled text");
    uint8_t* zeros = static_cast<uint8_t*>(MemoryManager_Calloc(10, 70));
    for (int i = 0; i < 700; ++i) ASSERT_EQ(zeros[i], 0) << i;
    copy = static_cast<char*>(MemoryManager_Realloc(copy, 600));
    EXPECT_STREQ(copy, "pooled text");
    MemoryManager_FreeCallback(copy);
    MemoryManager_FreeCallback(zeros);
    MemoryManager_FreeCallback(nullptr);
}

TEST_F(FailureTest, ReportCallbackAndQuietMode) {
    std::string keys;
    CaptureStdout();
    MemoryManager::DumpMemory(
        [](void* context, const char* key, int64_t value) {
            EXPECT_NE(value, 0) << key << ": zero figures are left out";
            *static_cast<std::string*>(context) += std::string(key) + ";";
        },
        &keys, true);
    EXPECT_EQ(GetCapturedStdout(), "");
    // The pools always hold free cells here, so free is never zero.
    EXPECT_THAT(keys, testing::MatchesRegex("(totalUsed;)?free;(peakUsage;)?"));
}

}  // namespace
