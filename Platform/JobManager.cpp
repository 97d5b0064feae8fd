// The job manager: worker selection, the main-thread fallback queue run in
// spare frame time, and reference-counted task tokens.
#include "Platform/JobManager.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Support/Linux/Timing.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMaxCandidates = 8;
constexpr int32_t kInitialTokenCapacity = 8;

}  // namespace

JobManager* g_JobManager = nullptr;

int32_t JobManager_WorkerCountFor(unsigned int hardwareThreads) {
    const int64_t workers = static_cast<int64_t>(hardwareThreads) - 2;
    return workers > 0 ? static_cast<int32_t>(workers) : 1;
}

JobManager::JobManager()
    : workers(nullptr),
      workerCount(0),
      fallback(nullptr),
      nextToken(0),
      tokenKeys(nullptr),
      tokenCounts(nullptr),
      tokenCount(0),
      tokenCapacity(0),
      mutex(nullptr) {}

// Stops the workers as well: a manager that is deleted must not leave
// threads running on its queues.
JobManager::~JobManager() {
    Shutdown();
    for (int32_t i = 0; i < workerCount; ++i) delete workers[i];
    delete fallback;
    MemoryManager::Free(workers);
    MemoryManager::Free(tokenKeys);
    MemoryManager::Free(tokenCounts);
    delete mutex;
}

void JobManager::Init() {
    workerCount = JobManager_WorkerCountFor(Thread_HardwareConcurrency());
    workers = static_cast<JobWorker**>(
        MemoryManager::Alloc(static_cast<uint64_t>(workerCount) * sizeof(JobWorker*), __FILE__, __LINE__, true));
    if (workers == nullptr) workerCount = 0;
    for (int32_t i = 0; i < workerCount; ++i) workers[i] = new JobWorker(this, i, true);
    fallback = new JobWorker(this, -1, false);
    nextToken = 0;
    tokenCapacity = kInitialTokenCapacity;
    tokenCount = 0;
    tokenKeys = static_cast<int32_t*>(MemoryManager::Alloc(tokenCapacity * sizeof(int32_t), __FILE__, __LINE__, true));
    tokenCounts = static_cast<int32_t*>(MemoryManager::Alloc(tokenCapacity * sizeof(int32_t), __FILE__, __LINE__, true));
    if (tokenKeys == nullptr || tokenCounts == nullptr) tokenCapacity = 0;
    mutex = new Mutex("JobManager");
}

void JobManager::Start() {}

int64_t JobManager::AddJob(JobRunFunction run, JobCancelFunction cancel, void* argument, int32_t token,
                           const int32_t* dependencies, int32_t dependencyCount, bool onMainThread) {
    if (fallback == nullptr) return -1;
    if (workerCount == 0 || onMainThread) {
        return fallback->Enqueue(run, cancel, argument, token, dependencies, dependencyCount);
    }
    const int32_t candidates = workerCount < kMaxCandidates ? workerCount : kMaxCandidates;
    JobWorker* chosen = nullptr;
    for (int32_t c = 0; c < candidates; ++c) {
        JobWorker* worker = workers[workerCount <= kMaxCandidates ? c : std::rand() % workerCount];
        const int32_t queued = worker->GetCount();
        if (queued == 0 && worker->GetState() == JOB_WORKER_IDLE) {
            chosen = worker;
            break;
        }
        if (chosen == nullptr || queued < chosen->GetCount()) chosen = worker;
    }
    return chosen->Enqueue(run, cancel, argument, token, dependencies, dependencyCount);
}

int64_t JobManager::Service(int64_t budget, int64_t frame) {
    const int64_t start = Timing_Time();
    if (fallback != nullptr) {
        while (fallback->GetCount() > 0) {
            fallback->Step();
            if (Timing_Time() >= start + budget) break;
        }
    }
    // One worker per frame, in turn, has its retired thread joined.
    if (workerCount > 0) workers[static_cast<uint64_t>(frame) % static_cast<uint64_t>(workerCount)]->Reap();
    const int64_t left = budget - (Timing_Time() - start);
    return left > 0 ? left : 0;
}

int32_t JobManager::FindToken(int32_t token) const {
    for (int32_t i = 0; i < tokenCount; ++i) {
        if (tokenKeys[i] == token) return i;
    }
    return -1;
}

void JobManager::RemoveTokenAt(int32_t slot) {
    --tokenCount;
    tokenKeys[slot] = tokenKeys[tokenCount];
    tokenCounts[slot] = tokenCounts[tokenCount];
}

int32_t JobManager::NewTaskToken() {
    const int32_t token = nextToken.fetch_add(1);
    if (nextToken.load() < 0) nextToken = 0;
    mutex->Lock();
    if (tokenCount == tokenCapacity) {
        const int32_t grown = tokenCapacity == 0 ? kInitialTokenCapacity : tokenCapacity * 2;
        auto* keys = static_cast<int32_t*>(MemoryManager::ReAlloc(tokenKeys, grown * sizeof(int32_t), __FILE__, __LINE__));
        if (keys != nullptr) tokenKeys = keys;
        auto* counts =
            static_cast<int32_t*>(MemoryManager::ReAlloc(tokenCounts, grown * sizeof(int32_t), __FILE__, __LINE__));
        if (counts != nullptr) tokenCounts = counts;
        if (keys != nullptr && counts != nullptr) tokenCapacity = grown;
    }
    if (tokenCount < tokenCapacity) {
        tokenKeys[tokenCount] = token;
        tokenCounts[tokenCount] = 1;
        ++tokenCount;
    }
    mutex->Unlock();
    return token;
}

void JobManager::AcquireTaskToken(int32_t token) {
    mutex->Lock();
    const int32_t slot = FindToken(token);
    if (slot >= 0) ++tokenCounts[slot];
    mutex->Unlock();
    if (slot < 0) ErrorHook_Report("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
}

void JobManager::ReleaseTaskToken(int32_t token) {
    mutex->Lock();
    const int32_t slot = FindToken(token);
    int32_t refs = 0;
    if (slot >= 0) {
        refs = tokenCounts[slot];
        if (refs == 1) {
            RemoveTokenAt(slot);
        } else if (refs > 1) {
            --tokenCounts[slot];
        }
    }
    mutex->Unlock();
    if (slot < 0) {
        ErrorHook_Report("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    } else if (refs <= 0) {
        ErrorHook_Report(
            "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n", token,
            refs - 1);
    }
}

bool JobManager::TokensPending(const int32_t* tokens, int32_t count) {
    if (tokens == nullptr || count <= 0) return false;
    mutex->Lock();
    bool pending = false;
    for (int32_t i = 0; i < count && !pending; ++i) pending = FindToken(tokens[i]) >= 0;
    mutex->Unlock();
    return pending;
}

bool JobManager::TokenExists(int32_t token) { return TokensPending(&token, 1); }

bool JobManager::CancelJob(int64_t id) {
    for (int32_t i = 0; i < workerCount; ++i) {
        if (workers[i]->Cancel(id)) return true;
    }
    return fallback != nullptr && fallback->Cancel(id);
}

bool JobManager::IsJobFinished(int64_t id) {
    for (int32_t i = 0; i < workerCount; ++i) {
        if (!workers[i]->IsJobFinished(id)) return false;
    }
    return fallback == nullptr || fallback->IsJobFinished(id);
}

int32_t JobManager::GetQueuedCount() {
    int32_t queued = fallback != nullptr ? fallback->GetCount() : 0;
    for (int32_t i = 0; i < workerCount; ++i) queued += workers[i]->GetCount();
    return queued;
}

void JobManager::Shutdown() {
    for (int32_t i = 0; i < workerCount; ++i) workers[i]->Shutdown();
    if (fallback != nullptr) fallback->Shutdown();
}
