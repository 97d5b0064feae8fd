// One iteration of the main loop around a fake frame body: the frame mutex
// is held from the end of the wait to the end of the iteration (and given
// back when a script exception leaves the frame), and the wait runs the
// queued main-thread jobs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Option/Options.h"
#include "Files/Run/Run.h"
#include "Platform/JobManager.h"
#include "Platform/Mutex.h"

namespace {

// What the body and the other thread saw, in the order they saw it.
struct Sightings {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> order;
    bool takerStarted = false;

    void Note(const char* what) {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(what);
        changed.notify_all();
    }
};
Sightings* g_seen = nullptr;
std::thread g_taker;

// A body during which another thread asks for the frame mutex. The body
// gives it a while to get it, which it does at once when nothing holds the
// mutex; the order checked afterwards does not depend on how long that is.
void BodyWithATaker(void*) {
    g_seen->Note("body begins");
    g_taker = std::thread([] {
        {
            std::lock_guard<std::mutex> hold(g_seen->lock);
            g_seen->takerStarted = true;
        }
        g_seen->changed.notify_all();
        g_pBufferMutex->Lock();
        g_seen->Note("the other thread holds the frame mutex");
        g_pBufferMutex->Unlock();
    });
    std::unique_lock<std::mutex> wait(g_seen->lock);
    g_seen->changed.wait(wait, [] { return g_seen->takerStarted; });
    g_seen->changed.wait_for(wait, std::chrono::milliseconds(100), [] { return g_seen->order.size() > 1; });
    wait.unlock();
    g_seen->Note("body ends");
}

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        Buffer_InitMutexes();
        FrameTimer::SetFPS(0);  // no pacing: the wait has no time to spend
        PendingRoom = PENDING_ROOM_NONE;
    }
    void TearDown() override {
        Run_SetFrameHook(nullptr);
        Run_TimingMethod = 1;
    }
};

TEST_F(FrameLoop, AThreadTakingTheFrameMutexWaitsForTheWholeBody) {
    Sightings seen;
    g_seen = &seen;
    Run_SetFrameHook(BodyWithATaker);
    Run_Frame();
    g_taker.join();
    g_seen = nullptr;
    EXPECT_EQ(seen.order,
              (std::vector<std::string>{"body begins", "body ends", "the other thread holds the frame mutex"}));
}

void ThrowingBody(void*) {
    RValue thrown;
    RValue_InitString(&thrown, "thrown by the body");
    ZZQXNException exception(&thrown);
    RValue_Free(&thrown);
    throw exception;
}

// The unhandled-exception report ends the process; at that exit another
// thread must get the frame mutex: exit status 3 when it does, 4 when it
// is still waiting after five seconds.
void ExitWithTheFrameMutexState() {
    std::atomic<bool> taken{false};
    std::thread taker([&taken] {
        g_pBufferMutex->Lock();
        taken = true;
        g_pBufferMutex->Unlock();
    });
    for (int i = 0; i < 500 && !taken; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (taken) {
        taker.join();
        std::_Exit(3);
    }
    taker.detach();
    std::_Exit(4);
}

TEST_F(FrameLoop, AScriptExceptionLeavingTheFrameGivesTheFrameMutexBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_Headless = true;
            std::atexit(ExitWithTheFrameMutexState);
            Run_SetFrameHook(ThrowingBody);
            Run_Frame();
        },
        ::testing::ExitedWithCode(3), "");
}

void EmptyBody(void*) {}

int RecordRun(void* argument) {
    static_cast<std::vector<int>*>(argument)->push_back(1);
    return 0;
}

TEST_F(FrameLoop, TheWaitRunsQueuedMainThreadJobsUnlessTimingIsOff) {
    const struct {
        int32_t timingMethod;
        size_t runs;
    } cases[] = {{1, 1}, {0, 1}, {2, 0}};
    JobManager* saved = g_JobManager;
    Run_SetFrameHook(EmptyBody);
    for (const auto& c : cases) {
        std::vector<int> runs;  // outlives the manager, which runs what is left when it goes
        JobManager manager;
        manager.Init();
        g_JobManager = &manager;
        manager.AddJob(RecordRun, nullptr, &runs, -1, nullptr, 0, true);
        Run_TimingMethod = c.timingMethod;
        EXPECT_TRUE(runs.empty()) << "queued jobs wait for the frame";
        Run_Frame();
        EXPECT_EQ(runs.size(), c.runs) << "timing method " << c.timingMethod;
        g_JobManager = saved;
    }
}

}  // namespace
