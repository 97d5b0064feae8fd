/*
 * Runs archive jobs on the workers and counts them, so that Zip_WaitForJobs can block until none
 * is left. A queued job ends in either RunQueued or DropQueued, and both lower the count last,
 * after the job's own function has returned.
 */
#include "Files/Buffer/Zip_Jobs.h"
#include "Files/Buffer/Zip_Unzip.h"
#include "Files/Support/Support_Sleep.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include <atomic>

namespace {

std::atomic<int32_t> g_Running{0};

struct QueuedJob {
    ZipJobRun run;
    ZipJobDrop drop;
    void* job;
};

int RunQueued(void* argument) {
    auto* queued = static_cast<QueuedJob*>(argument);
    queued->run(queued->job);
    delete queued;
    --g_Running;
    return 0;
}

void DropQueued(void* argument) {
    auto* queued = static_cast<QueuedJob*>(argument);
    queued->drop(queued->job);
    delete queued;
    --g_Running;
}

}  // namespace

bool ZipJob_Queue(ZipJobRun run, ZipJobDrop drop, void* job) {
    // Never the fallback queue: its jobs wait for main-thread idle time.
    if (g_JobManager == nullptr || g_JobManager->GetWorkerCount() == 0) return false;
    auto* queued = new QueuedJob{run, drop, job};
    // Counted before AddJob, as a worker may finish the job before that call returns. On failure
    // the count is taken back and the job stays the caller's.
    ++g_Running;
    if (g_JobManager->AddJob(RunQueued, DropQueued, queued, -1, nullptr, 0, false) < 0) {
        delete queued;
        --g_Running;
        return false;
    }
    return true;
}

void Zip_WaitForJobs() {
    while (g_Running.load() > 0) Support_Sleep(1000, false);
}
