#include "JobTestSupport.h"
#include "Platform/JobManager.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

// The fallback queue has no thread, so its ring buffer can be driven step by step.
TEST(JobQueue, RingGrowsAtCapacityLessOneAndKeepsAWrappedOrder) {
    JobLog log;  // outlives the manager, whose end drops what is still queued
    JobManager manager;
    manager.Init();
    JobWorker* queue = manager.GetFallback();
    std::vector<RecordedJob> jobs;
    for (int i = 0; i < 20; ++i) jobs.push_back({&log, i});
    for (int i = 0; i < 6; ++i) queue->Enqueue(RecordRun, nullptr, &jobs[i], -1, nullptr, 0);
    for (int i = 0; i < 4; ++i) queue->Step();  // head moves to 4
    EXPECT_EQ(queue->GetCount(), 2);
    // Slots 6, 7, then 0 to 3: the ring wraps before it is full.
    for (int i = 6; i < 12; ++i) queue->Enqueue(RecordRun, nullptr, &jobs[i], -1, nullptr, 0);
    EXPECT_EQ(queue->GetCount(), 8);
    EXPECT_EQ(queue->GetCapacity(), 16);
    for (int i = 12; i < 20; ++i) queue->Enqueue(RecordRun, nullptr, &jobs[i], -1, nullptr, 0);
    EXPECT_EQ(queue->GetCapacity(), 32);
    EXPECT_EQ(queue->GetHighWater(), 16);
    manager.Service(1000000, 0);
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(log.order, expected);
}

TEST(JobQueue, EighthJobGrowsAFreshQueue) {
    // The log and the job outlive the manager, whose end runs what is still queued.
    JobLog log;
    RecordedJob job = {&log, 0};
    JobManager manager;
    manager.Init();
    JobWorker* queue = manager.GetFallback();
    for (int i = 0; i < 7; ++i) queue->Enqueue(RecordRun, nullptr, &job, -1, nullptr, 0);
    EXPECT_EQ(queue->GetCapacity(), 8);
    queue->Enqueue(RecordRun, nullptr, &job, -1, nullptr, 0);
    EXPECT_EQ(queue->GetCapacity(), 16);
}

TEST(JobQueue, BlockedJobsLetLaterOnesPassAndStopTheFrameAtItsBudget) {
    JobLog log;
    JobManager manager;
    manager.Init();
    const int32_t gate = manager.NewTaskToken();
    RecordedJob blocked = {&log, 1};
    RecordedJob free = {&log, 2};
    manager.AddJob(RecordRun, nullptr, &blocked, -1, &gate, 1, true);
    manager.AddJob(RecordRun, nullptr, &free, -1, nullptr, 0, true);
    // Only a blocked job is left: the service spins until the budget is used.
    EXPECT_EQ(manager.Service(2000, 0), 0);
    EXPECT_EQ(log.order, (std::vector<int>{2}));
    manager.ReleaseTaskToken(gate);
    manager.Service(1000000, 0);
    EXPECT_EQ(log.order, (std::vector<int>{2, 1}));
}

TEST(JobQueue, CancelClosesTheGap) {
    JobLog log;  // outlives the manager, whose end drops what is still queued
    JobManager manager;
    manager.Init();
    JobWorker* queue = manager.GetFallback();
    RecordedJob jobs[4] = {{&log, 0}, {&log, 1}, {&log, 2}, {&log, 3}};
    int64_t ids[4];
    for (int i = 0; i < 4; ++i) ids[i] = queue->Enqueue(RecordRun, RecordCancel, &jobs[i], -1, nullptr, 0);
    EXPECT_TRUE(queue->Cancel(ids[1]));
    EXPECT_FALSE(queue->Cancel(ids[1]));
    EXPECT_EQ(queue->GetCount(), 3);
    RecordedJob last = {&log, 4};
    queue->Enqueue(RecordRun, nullptr, &last, -1, nullptr, 0);
    manager.Service(1000000, 0);
    EXPECT_EQ(log.order, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(log.cancelled, 1);
}

// Jobs submitted from several threads, some adding follow-ups from inside a
// worker, all run exactly once.
struct ChainJob {
    JobManager* manager;
    std::atomic<int>* runs;
    int depth;
};

int RunChain(void* argument) {
    auto* job = static_cast<ChainJob*>(argument);
    ++*job->runs;
    if (job->depth > 0) {
        auto* next = new ChainJob{job->manager, job->runs, job->depth - 1};
        job->manager->AddJob(RunChain, nullptr, next, -1, nullptr, 0, false);
    }
    delete job;
    return 0;
}

TEST(JobQueue, ManyProducersAndFollowUpsRunEveryJobOnce) {
    auto manager = std::make_unique<JobManager>();
    manager->Init();
    std::atomic<int> runs{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) manager->AddJob(RunChain, nullptr, new ChainJob{manager.get(), &runs, 3}, -1, nullptr, 0, false);
        });
    }
    for (auto& producer : producers) producer.join();
    EXPECT_TRUE(WaitFor([&] { return runs.load() == 4 * 50 * 4; }, 20000)) << runs.load();
    EXPECT_TRUE(WaitFor([&] { return manager->GetQueuedCount() == 0; }));
    manager.reset();
    EXPECT_EQ(runs.load(), 4 * 50 * 4);
}

}  // namespace
