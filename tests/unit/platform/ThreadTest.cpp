/*
 * Exercises starting, waking, timed waiting and stopping of a Thread, plus the sleep and
 * processor-count helpers. The fixture tests give a Thread its own termMutex, start an entry
 * function on it and wait for what that function reports through atomics. The argument handed to
 * the entry lives on the test's stack, so StopAndDestroy has to join the thread before the test
 * returns.
 */
#include "Platform/Thread.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A thread made and stopped the way every owner does it.
class ThreadTest : public ::testing::Test {
protected:
    Thread* MakeThread() {
        Thread* thread = new Thread;
        // The mutex is made before Start because WorkerBody locks it in its first round.
        thread->termMutex = new Mutex("TermMutex");
        return thread;
    }

    void StopAndDestroy(Thread* thread) {
        thread->Wake();
        thread->termMutex->Lock();
        thread->stopFlag = true;
        thread->termMutex->Unlock();
        // Join comes before the deletes because the entry may use termMutex and the Thread until
        // it returns.
        thread->Join();
        EXPECT_FALSE(thread->running);
        thread->DestroyWakeSignal();
        delete thread->termMutex;
        delete thread;
    }
};

struct Worker {
    std::atomic<int> rounds{0};
};

// Sleeps until woken (or 50 ms pass) and counts rounds until asked to stop.
int WorkerBody(void* parameter) {
    Thread* self = static_cast<Thread*>(parameter);
    Worker* worker = static_cast<Worker*>(self->argument);
    for (;;) {
        // stopFlag is read under the same mutex StopAndDestroy holds to set it. The copy lets the
        // lock go before the wait.
        self->termMutex->Lock();
        bool stop = self->stopFlag;
        self->termMutex->Unlock();
        if (stop) return 0;
        ++worker->rounds;
        // 50000 microseconds are 50 ms, so a wake that comes too early delays the next look at
        // stopFlag by about that long at most.
        self->WaitForWake(50000);
    }
}

TEST_F(ThreadTest, StartAndStopProtocol) {
    Worker worker;
    Thread* thread = MakeThread();
    ASSERT_TRUE(thread->Start(WorkerBody, &worker, "Test Thread"));
    EXPECT_TRUE(thread->running);
    EXPECT_EQ(thread->createError, 0);
    while (worker.rounds < 3) std::this_thread::yield();
    StopAndDestroy(thread);
    EXPECT_GE(worker.rounds, 3);
}

TEST_F(ThreadTest, EntryReceivesItselfOrItsArgument) {
    // Static storage lets the lambda use this without a capture, and only a captureless lambda
    // converts to a plain function pointer.
    static std::atomic<void*> received{nullptr};
    auto record = [](void* parameter) {
        received = parameter;
        return 0;
    };
    int argument = 7;
    for (bool passSelf : {true, false}) {
        Thread* thread = MakeThread();
        thread->passSelf = passSelf;
        ASSERT_TRUE(thread->Start(record, &argument, ""));
        // An entry that returns by itself clears running; the join in
        // StopAndDestroy then returns at once.
        while (thread->running) std::this_thread::yield();
        EXPECT_EQ(received.load(), passSelf ? static_cast<void*>(thread) : static_cast<void*>(&argument));
        StopAndDestroy(thread);
    }
}

struct WaitProbe {
    std::atomic<bool> ready{false};
    // -2 stands for no result yet: the tests expect 1 after a timeout and 0 after a wake.
    std::atomic<int> result{-2};
    std::atomic<int64_t> waitedMs{0};
    int64_t timeoutMicroseconds = 0;
    int extraHolds = 0;
    bool wakeFirst = false;
};

int WaitOnce(void* parameter) {
    Thread* self = static_cast<Thread*>(parameter);
    WaitProbe* probe = static_cast<WaitProbe*>(self->argument);
    if (probe->wakeFirst) self->Wake();  // nobody waits yet: the wake is lost
    for (int i = 0; i < probe->extraHolds; ++i) self->LockWake();
    probe->ready = true;
    Clock::time_point start = Clock::now();
    probe->result = self->WaitForWake(probe->timeoutMicroseconds);
    probe->waitedMs = MillisecondsSince(start);
    return 0;
}

TEST_F(ThreadTest, TimedWaitEndsAtItsTimeoutWithoutAWake) {
    WaitProbe probe;
    probe.timeoutMicroseconds = 200000;
    probe.wakeFirst = true;
    Thread* thread = MakeThread();
    ASSERT_TRUE(thread->Start(WaitOnce, &probe, ""));
    while (thread->running) std::this_thread::yield();
    EXPECT_EQ(probe.result, 1);
    // The wait was asked for 200 ms; 5 ms are allowed for rounding and clock differences.
    EXPECT_GE(probe.waitedMs, 195);
    StopAndDestroy(thread);
}

// The waiter holds the wake mutex twice before waiting; Wake can only get
// through if the wait released it completely.
TEST_F(ThreadTest, WakeEndsAWaitEvenWithTheWakeMutexHeldTwice) {
    WaitProbe probe;
    probe.timeoutMicroseconds = 10000000;
    probe.extraHolds = 2;
    Thread* thread = MakeThread();
    ASSERT_TRUE(thread->Start(WaitOnce, &probe, ""));
    while (!probe.ready) std::this_thread::yield();
    // ready is set just before the wait begins, so a single wake could come too early. Waking
    // repeats until a result replaces -2.
    while (probe.result == -2) {
        thread->Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (thread->running) std::this_thread::yield();
    EXPECT_EQ(probe.result, 0);
    // WaitOnce never gives back its two LockWake holds itself, so 0 shows that none outlives the
    // wait.
    EXPECT_EQ(thread->wake->holders, 0);
    StopAndDestroy(thread);
}

TEST(ThreadServicesTest, SleepAndHardwareThreads) {
    // One duration is below a second and one above it.
    for (int milliseconds : {30, 1200}) {
        Clock::time_point start = Clock::now();
        Thread_SleepMs(milliseconds);
        EXPECT_GE(MillisecondsSince(start), milliseconds - 5) << milliseconds;
    }
    EXPECT_EQ(Thread_HardwareConcurrency(), std::thread::hardware_concurrency());
}

}  // namespace
