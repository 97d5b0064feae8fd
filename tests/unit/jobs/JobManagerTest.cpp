/*
 * Tests the job manager through its calls for queueing, tokens, cancelling, shutdown and idle
 * threads. The fixture gives each test a fresh, initialised manager and one log; queued
 * RecordedJob entries make RecordRun write their number and thread id there, and the tests then
 * compare that log with the order they expect. Worker jobs finish on other threads, so tests poll
 * for them with WaitFor, while main-thread jobs wait for a Service call. Tests that need a job to
 * stay queued make it wait on a gate token which they hold themselves.
 */
#include "Files/Code/RuntimeError.h"
#include "JobTestSupport.h"
#include "Platform/JobManager.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

class JobManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<JobManager>();
        manager->Init();
    }

    // Returns a copy made under the log's lock, because a worker may be appending while the test
    // thread looks.
    std::vector<int> Order() {
        std::lock_guard<std::mutex> lock(log.mutex);
        return log.order;
    }

    std::unique_ptr<JobManager> manager;
    JobLog log;
};

TEST(JobManagerWorkers, LeavesTwoHardwareThreadsAndKeepsOneWorker) {
    // Two threads are subtracted with a floor of one, so 8 gives 6 and 3 gives 1. The entries 0
    // and 1 matter because an unsigned subtraction of two would wrap to a huge count.
    const unsigned int hardware[] = {0, 1, 2, 3, 4, 8, 16};
    const int workers[] = {1, 1, 1, 1, 2, 6, 14};
    for (size_t i = 0; i < sizeof hardware / sizeof hardware[0]; ++i) {
        EXPECT_EQ(JobManager_WorkerCountFor(hardware[i]), workers[i]) << hardware[i] << " hardware threads";
    }
}

TEST_F(JobManagerTest, MainThreadJobsRunOnlyInServiceInOrder) {
    RecordedJob jobs[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    int64_t ids[3];
    // The last argument sends the job to the main-thread queue. The -1 means that it holds no
    // token, and the null list with count 0 that it waits for none.
    for (int i = 0; i < 3; ++i) ids[i] = manager->AddJob(RecordRun, nullptr, &jobs[i], -1, nullptr, 0, true);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
    EXPECT_EQ(manager->GetQueuedCount(), 3);
    // This cannot race with a worker: main-thread jobs stay queued until Service is called.
    EXPECT_FALSE(manager->IsJobFinished(ids[2]));
    EXPECT_TRUE(Order().empty());
    // Service takes a time budget and returns what is left of it, so the result has to lie between
    // 0 and the budget.
    const int64_t left = manager->Service(1000000, 0);
    EXPECT_GE(left, 0);
    EXPECT_LE(left, 1000000);
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(manager->IsJobFinished(ids[2]));
    EXPECT_EQ(manager->Service(-5, 0), 0);  // never negative
}

TEST_F(JobManagerTest, NullRunIsRefused) {
    // A job without a run function gets the id -1 on both the worker and the main-thread path, and
    // neither attempt may leave an entry in a queue.
    EXPECT_EQ(manager->AddJob(nullptr, nullptr, nullptr, -1, nullptr, 0, false), -1);
    EXPECT_EQ(manager->AddJob(nullptr, nullptr, nullptr, -1, nullptr, 0, true), -1);
    EXPECT_EQ(manager->GetQueuedCount(), 0);
}

TEST_F(JobManagerTest, OneWorkerRunsItsQueueInOrderOffTheMainThread) {
    JobWorker* worker = manager->GetWorker(0);
    std::vector<RecordedJob> jobs;
    // The vector is filled completely before any address is taken. Queueing inside this loop would
    // leave dangling pointers when push_back reallocates.
    for (int i = 0; i < 40; ++i) jobs.push_back({&log, i});
    int64_t last = -1;
    for (auto& job : jobs) last = worker->Enqueue(RecordRun, nullptr, &job, -1, nullptr, 0);
    // One worker runs its queue in order, so once the last id is finished the 39 jobs before it
    // are finished too.
    ASSERT_TRUE(WaitFor([&] { return manager->IsJobFinished(last); }));
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(i);
    EXPECT_EQ(Order(), expected);
    EXPECT_NE(log.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(worker->HasLiveThread());
}

TEST_F(JobManagerTest, FollowUpWaitsForEveryHolderOfItsToken) {
    JobWorker* worker = manager->GetWorker(0);
    // The maker starts with one hold on the token, which keeps it alive even when no job refers to
    // it.
    const int32_t token = manager->NewTaskToken();
    RecordedJob followUp = {&log, 100};
    // Queued first on the same worker: it is skipped until the token is gone.
    const int64_t followId = worker->Enqueue(RecordRun, nullptr, &followUp, -1, &token, 1);
    RecordedJob decodes[5] = {{&log, 1}, {&log, 2}, {&log, 3}, {&log, 4}, {&log, 5}};
    // Each decode job takes its own hold on the token and gives it back when it is done, so there
    // are up to six holders with the maker.
    for (auto& decode : decodes) worker->Enqueue(RecordRun, nullptr, &decode, token, nullptr, 0);
    ASSERT_TRUE(WaitFor([&] { return Order().size() == 5; }));
    EXPECT_TRUE(manager->TokenExists(token));  // the maker still holds it
    EXPECT_FALSE(manager->IsJobFinished(followId));
    manager->ReleaseTaskToken(token);
    // The last decode job may still be giving back its hold after it has logged its number, so the
    // follow-up is waited for and not expected at once.
    ASSERT_TRUE(WaitFor([&] { return manager->IsJobFinished(followId); }));
    const auto order = Order();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order.back(), 100);
    EXPECT_FALSE(manager->TokenExists(token));
}

TEST_F(JobManagerTest, TokenReferenceCounts) {
    const int32_t first = manager->NewTaskToken();
    const int32_t second = manager->NewTaskToken();
    EXPECT_EQ(second, first + 1);
    // The count goes from 1 to 2 here. The first release brings it back to 1 and the token stays;
    // the second brings it to 0 and the token is gone.
    manager->AcquireTaskToken(first);
    manager->ReleaseTaskToken(first);
    EXPECT_TRUE(manager->TokenExists(first));
    manager->ReleaseTaskToken(first);
    EXPECT_FALSE(manager->TokenExists(first));
    EXPECT_TRUE(manager->TokenExists(second));
    const int32_t both[] = {first, second};
    // One living token in the list is enough to be pending. With count 1 just the released first
    // token is looked at, so the answer turns to false.
    EXPECT_TRUE(manager->TokensPending(both, 2));
    EXPECT_FALSE(manager->TokensPending(both, 1));
    // A null list or a count of 0 means that there is nothing to wait for, whatever the other
    // argument says.
    EXPECT_FALSE(manager->TokensPending(nullptr, 2));
    EXPECT_FALSE(manager->TokensPending(both, 0));
}

TEST_F(JobManagerTest, TokenMisuseIsReportedAndChangesNothing) {
    const int32_t token = manager->NewTaskToken();
    manager->ReleaseTaskToken(token);
    // Both error flags are globals shared with other tests, so the old suppression is kept here
    // and put back after the loop.
    const bool suppressed = SuppressErrors;
    SuppressErrors = true;
    struct Misuse {
        const char* what;
        void (*call)(JobManager*, int32_t);
    };
    const Misuse misuses[] = {
        {"release of a released token", [](JobManager* m, int32_t t) { m->ReleaseTaskToken(t); }},
        {"acquire of a released token", [](JobManager* m, int32_t t) { m->AcquireTaskToken(t); }},
        {"release of a never-made token", [](JobManager* m, int32_t) { m->ReleaseTaskToken(12345); }},
    };
    for (const Misuse& misuse : misuses) {
        // Cleared for each case, so that an error left by the previous misuse cannot make this one
        // pass.
        ErrorRaised = false;
        misuse.call(manager.get(), token);
        EXPECT_TRUE(ErrorRaised) << misuse.what;
        // An acquire that fails must not bring the released token back to life.
        EXPECT_FALSE(manager->TokenExists(token)) << misuse.what;
    }
    SuppressErrors = suppressed;
    ErrorRaised = false;
}

TEST_F(JobManagerTest, CancelledJobIsDroppedAndGivesItsTokenBack) {
    JobWorker* worker = manager->GetWorker(0);
    const int32_t gate = manager->NewTaskToken();
    const int32_t held = manager->NewTaskToken();
    RecordedJob blocked = {&log, 1};
    RecordedJob dependent = {&log, 2};
    // The job holds one token and waits for another: the closed gate keeps it in the queue, so the
    // cancel below always finds it there.
    const int64_t blockedId = worker->Enqueue(RecordRun, RecordCancel, &blocked, held, &gate, 1);
    // This must come after the Enqueue, which adds the job's own hold. Released earlier, the count
    // would reach 0 and the token would be gone.
    manager->ReleaseTaskToken(held);  // now only the blocked job holds it
    const int64_t dependentId = manager->AddJob(RecordRun, nullptr, &dependent, -1, &held, 1, true);
    // The first cancel removes the job and calls its cancel function. The second finds nothing and
    // must not call it again, so the counter stays at 1.
    EXPECT_TRUE(manager->CancelJob(blockedId));
    EXPECT_FALSE(manager->CancelJob(blockedId));
    EXPECT_EQ(log.cancelled, 1);
    EXPECT_TRUE(manager->IsJobFinished(blockedId));
    EXPECT_FALSE(manager->TokenExists(held));
    // The dependent job can run now, because cancelling gave back the last hold on the token it
    // waits for.
    manager->Service(1000000, 0);
    EXPECT_TRUE(manager->IsJobFinished(dependentId));
    EXPECT_EQ(Order(), (std::vector<int>{2}));
    manager->ReleaseTaskToken(gate);
}

TEST_F(JobManagerTest, ShutdownDropsQueuedWorkAndStopsTheThreads) {
    // The closed gate holds the five worker jobs in their queues, which makes the count of 6 below
    // exact and not a matter of timing.
    const int32_t gate = manager->NewTaskToken();
    RecordedJob withCancel[3] = {{&log, 1}, {&log, 2}, {&log, 3}};
    RecordedJob withoutCancel[2] = {{&log, 10}, {&log, 11}};
    for (auto& job : withCancel) manager->AddJob(RecordRun, RecordCancel, &job, -1, &gate, 1, false);
    for (auto& job : withoutCancel) manager->AddJob(RecordRun, nullptr, &job, -1, &gate, 1, false);
    RecordedJob mainJob = {&log, 20};
    manager->AddJob(RecordRun, RecordCancel, &mainJob, -1, nullptr, 0, true);
    EXPECT_EQ(manager->GetQueuedCount(), 6);
    manager->Shutdown();
    EXPECT_EQ(manager->GetQueuedCount(), 0);
    // Three worker jobs and the main-thread job have a cancel function, which Shutdown calls in
    // place of running them.
    EXPECT_EQ(log.cancelled, 4);
    auto order = Order();
    // Sorted because the test does not depend on the order in which Shutdown runs the two jobs
    // without a cancel function. They run although their gate is still closed.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{10, 11}));  // without a cancel function they run
    for (int32_t i = 0; i < manager->GetWorkerCount(); ++i) {
        EXPECT_EQ(manager->GetWorker(i)->GetState(), JOB_WORKER_STOPPED);
        EXPECT_FALSE(manager->GetWorker(i)->HasLiveThread());
    }
    // The manager keeps working: the next job starts a thread again.
    manager->ReleaseTaskToken(gate);
    RecordedJob again = {&log, 30};
    const int64_t id = manager->AddJob(RecordRun, nullptr, &again, -1, nullptr, 0, false);
    EXPECT_TRUE(WaitFor([&] { return manager->IsJobFinished(id); }));
}

TEST_F(JobManagerTest, IdleWorkerRetiresAndIsReapedThenRestarts) {
    JobWorker* worker = manager->GetWorker(0);
    RecordedJob first = {&log, 1};
    const int64_t firstId = worker->Enqueue(RecordRun, nullptr, &first, -1, nullptr, 0);
    ASSERT_TRUE(WaitFor([&] { return manager->IsJobFinished(firstId); }));
    EXPECT_TRUE(WaitFor([&] { return worker->GetState() == JOB_WORKER_IDLE; }));
    // Ten seconds without work: the thread gives itself back.
    EXPECT_TRUE(WaitFor([&] { return worker->GetState() == JOB_WORKER_EXITED; }, 15000));
    // Runs one frame per worker with no time budget. By the end the exited thread must have been
    // reaped, whichever of the frames did it.
    for (int32_t frame = 0; frame < manager->GetWorkerCount(); ++frame) manager->Service(0, frame);
    EXPECT_EQ(worker->GetState(), JOB_WORKER_STOPPED);
    EXPECT_FALSE(worker->HasLiveThread());
    RecordedJob second = {&log, 2};
    // Queueing on a stopped worker is enough to start a thread for it again.
    const int64_t secondId = worker->Enqueue(RecordRun, nullptr, &second, -1, nullptr, 0);
    EXPECT_TRUE(WaitFor([&] { return manager->IsJobFinished(secondId); }));
    EXPECT_EQ(Order(), (std::vector<int>{1, 2}));
}

TEST_F(JobManagerTest, DeletingTheManagerStopsBlockedWorkers) {
    const int32_t gate = manager->NewTaskToken();
    RecordedJob blocked[4] = {{&log, 1}, {&log, 2}, {&log, 3}, {&log, 4}};
    for (auto& job : blocked) manager->AddJob(RecordRun, RecordCancel, &job, -1, &gate, 1, false);
    // Deleted here with the gate still held, so that the test can look at the log afterwards. The
    // workers must end without waiting for a release that never comes.
    manager.reset();
    EXPECT_EQ(log.cancelled, 4);
    EXPECT_TRUE(Order().empty());
}

}  // namespace
