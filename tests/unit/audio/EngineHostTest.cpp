// The engine's host tables, its last-error text and its holders of mutexes,
// threads and the pacing clock.
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioMutex.h"
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// CaptureLog appends here without a lock, so lines must come from one thread while it is
// installed.
std::string g_logged;
void CaptureLog(int32_t, const char* format, ...) {
    // Holds 4095 characters and the terminator. The longest line logged below is 3002 characters,
    // so none is cut here.
    char line[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_logged += line;
}

void* CountingAlloc(uint64_t size) { return malloc(size); }
void* CountingAllocAligned(int32_t, uint64_t size) { return malloc(size); }
void CountingFree(void* p) { free(p); }

TEST(EngineHost, ATableWithAMissingEntryIsRefusedAndTheOldOneStays) {
    const ZZAL_AllocatorFunctions mine = {CountingAlloc, CountingAllocAligned, CountingFree};
    ASSERT_EQ(ZZAL_SetAllocatorFunctions(&mine), ZZAL_OK);

    struct Case {
        const char* what;
        int32_t (*install)();
        const char* message;
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in
    // install. Each offers a table with exactly one entry missing.
    static const Case kCases[] = {
        {"allocator", [] {
             ZZAL_AllocatorFunctions t = {CountingAlloc, CountingAllocAligned, nullptr};
             return ZZAL_SetAllocatorFunctions(&t);
         }, "Required allocator function was not supplied\n"},
        {"filesystem", [] {
             ZZAL_FileSystemFunctions t = g_ZZALDefaultFileSystem;
             t.read = nullptr;
             return ZZAL_SetFileSystemFunctions(&t);
         }, "Required filesystem function was not supplied\n"},
        {"logging", [] {
             // The address of a null function pointer counts as a table with a missing entry and
             // is refused. A null table pointer is a different request: it brings the default
             // back.
             ZZAL_LogFunction none = nullptr;
             return ZZAL_SetLoggingFunction(&none);
         }, "Required logging function was not supplied\n"},
        {"mutex", [] {
             ZZAL_MutexFunctions t = g_ZZALDefaultMutexes;
             t.lock = nullptr;
             return ZZAL_SetMutexFunctions(&t);
         }, "Required mutex function was not supplied\n"},
        {"thread", [] {
             ZZAL_ThreadFunctions t = g_ZZALDefaultThreads;
             t.should_stop = nullptr;
             return ZZAL_SetThreadFunctions(&t);
         }, "Required thread function was not supplied\n"},
    };
    // The five messages all differ, so text left over from the previous case cannot satisfy the
    // next comparison.
    for (const Case& c : kCases) {
        EXPECT_EQ(c.install(), ZZAL_NULL_PARAMETER) << c.what;
        EXPECT_STREQ(ZZAL_GetLastError(), c.message) << c.what;
    }
    EXPECT_EQ(ZZAL_Allocator().free, &CountingFree);  // the refused table left the installed one

    // Puts the default allocator back, so later tests do not run on the functions above.
    EXPECT_EQ(ZZAL_SetAllocatorFunctions(nullptr), ZZAL_OK);
    EXPECT_EQ(ZZAL_Allocator().alloc, g_ZZALDefaultAllocator.alloc);
}

TEST(EngineHost, LogLinesReachTheHostAsText) {
    const ZZAL_LogFunction capture = CaptureLog;
    ASSERT_EQ(ZZAL_SetLoggingFunction(&capture), ZZAL_OK);
    g_logged.clear();
    ZZAL_Log(ZZAL_LOG_DETAIL, "create queue %d\n", 7);
    // The percent signs arrive in an argument, not in the format. They survive only if the
    // finished text is never used as a format again; a second pass would look for arguments that
    // do not exist.
    ZZAL_Log(ZZAL_LOG_WARNING, "%s", "a name with %s and %n inside\n");
    std::string longName(3000, 'x');
    ZZAL_Log(ZZAL_LOG_INFO, "[%s]", longName.c_str());
    EXPECT_EQ(g_logged, "create queue 7\na name with %s and %n inside\n[" + longName + "]");
    ZZAL_SetLoggingFunction(nullptr);
}

TEST(EngineErrors, TheLastErrorTextIsBoundedAndOnlyFailuresChangeIt) {
    std::string longText(2000, 'e');
    // ZZAL_SetError hands back the code it was given, so a failing function can record its text
    // and return in one statement. Of the 2000 characters, the first 1023 are kept.
    EXPECT_EQ(ZZAL_SetError(ZZAL_FAILED, "%s", longText.c_str()), ZZAL_FAILED);
    EXPECT_EQ(std::string(ZZAL_GetLastError()), longText.substr(0, 1023));
    EXPECT_EQ(ZZAL_SetError(ZZAL_NULL_PARAMETER, "A given parameter was nullptr\n"), ZZAL_NULL_PARAMETER);
    const ZZAL_AllocatorFunctions defaults = g_ZZALDefaultAllocator;
    EXPECT_EQ(ZZAL_SetAllocatorFunctions(&defaults), ZZAL_OK);  // success keeps the failure's text
    EXPECT_STREQ(ZZAL_GetLastError(), "A given parameter was nullptr\n");
}

// The argument is the holder itself, not its handle, so the holder must stay in place until the
// thread is joined.
int CountUntilStopped(void* argument) {
    auto* thread = static_cast<AudioThread*>(argument);
    while (!AudioThread_ShouldStop(*thread)) AudioThread_Sleep(1);
    return 0;
}

// Never looks at the stop request, so a join always waits for the increment.
int FinishSoon(void* argument) {
    AudioThread_Sleep(2);
    ++*static_cast<std::atomic<int>*>(argument);
    return 0;
}

TEST(EngineThreads, HoldersJoinOnceAndEmptyHoldersAreHarmless) {
    AudioThread empty;
    AudioThread_Join(empty);
    AudioThread_Join(empty);
    EXPECT_FALSE(AudioThread_ShouldStop(empty));

    AudioThread running;
    AudioThread_Start(running, CountUntilStopped, &running);
    ASSERT_NE(running.handle, nullptr);
    AudioThread_Join(running);  // returns only once the body saw the request
    // The join empties the handle, which makes the second join below a no-op.
    EXPECT_EQ(running.handle, nullptr);
    AudioThread_Join(running);

    // A restart: the new thread is swapped into place and the temporary
    // joins the old one.
    std::atomic<int> finished{0};
    AudioThread current;
    AudioThread_Start(current, FinishSoon, &finished);
    {
        AudioThread temporary;
        AudioThread_Start(temporary, FinishSoon, &finished);
        // After the swap temporary holds the first thread, and its destructor joins that one at
        // the closing brace. The second thread runs on in current.
        temporary.Swap(current);
    }
    // The first thread has surely counted by now, and the second may have too, so 1 and 2 are both
    // right until current is joined.
    EXPECT_GE(finished.load(), 1);
    AudioThread_Join(current);
    EXPECT_EQ(finished.load(), 2);
    AudioThread_Sleep(0);
    AudioThread_Sleep(-5);
}

TEST(EngineMutexes, TheDefaultMutexIsRecursive) {
    AudioMutex mutex;
    AudioMutex_Create(mutex);
    {
        // Both locks are taken on one thread. With a mutex that is not recursive, the inner one
        // would wait forever for the outer.
        AudioMutexLock outer(mutex);
        AudioMutexLock inner(mutex);
    }
    AudioMutex_Destroy(mutex);
    AudioMutex_Destroy(mutex);
}

std::atomic<int64_t> g_clockNs{0};
// fetch_add returns the value before the step, so the first look after setting the clock sees
// exactly the time that was set.
int64_t SteppingClock() { return g_clockNs.fetch_add(1000000); }  // 1 ms per look

TEST(EnginePacingClock, WaitReturnsTheSurplusOfFramesAlreadyDue) {
    AudioClock_SetNowFunction(SteppingClock);
    g_clockNs = 0;
    AudioClock_SetStart(0, 800, 48000);  // under a second: no whole seconds added
    g_clockNs = 100000000;              // 100 ms later: 4800 frames are due
    // 0.1 s x 48000 is 4800 frames due; less the 800 asked for, 4000 are left over.
    EXPECT_EQ(AudioClock_WaitFrames(800, 48000), 4000);

    g_clockNs = 0;
    AudioClock_SetStart(0, 96000, 48000);  // two whole seconds after 0
    // 10 ms before the start, so the call has to look at the clock repeatedly. 48 frames are
    // exactly one 1 ms step, which leaves no surplus.
    g_clockNs = 1990000000;
    EXPECT_EQ(AudioClock_WaitFrames(48, 48000), 0);  // waits, in 1 ms looks, until due
    EXPECT_GE(g_clockNs.load(), 2000000000);
    AudioClock_SetNowFunction(nullptr);
}

}  // namespace
