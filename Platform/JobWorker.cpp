// Jobs and job workers: a ring-buffer queue per worker, the worker thread's
// loop, and the retiring of threads that have been idle too long.
#include "Files/Base/Console.h"
#include "Files/Support/Linux/Timing.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include <cstring>
#include <thread>

namespace {

constexpr int32_t kInitialCapacity = 8;
constexpr int64_t kRetireAfterMicroseconds = 10000000;
constexpr int64_t kBlockedPollMicroseconds = 250;

std::atomic<int64_t> s_nextJobId{0};

int JobWorker_ThreadMain(void* parameter) {
    auto* self = static_cast<Thread*>(parameter);
    auto* worker = static_cast<JobWorker*>(self->argument);
    for (;;) {
        self->termMutex->Lock();
        const bool stop = self->stopFlag;
        self->termMutex->Unlock();
        if (stop) break;
        worker->Step(self);
    }
    worker->state = JOB_WORKER_EXITED;
    return 0;
}

// Hands a job that will not run in order to its cancel function (or runs
// it), then releases it with the token it holds, so that jobs depending on
// that token are not held up for ever.
void DropJob(JobManager* manager, Job* job) {
    if (job->cancel != nullptr) {
        job->cancel(job->argument);
    } else {
        job->run(job->argument);
    }
    if (job->token >= 0) manager->ReleaseTaskToken(job->token);
    delete job;
}

}  // namespace

std::atomic<int64_t> g_JobWorkerStartTime{0};

int64_t NextJobId() { return s_nextJobId.fetch_add(1); }

Job::Job()
    : id(-1), run(nullptr), cancel(nullptr), argument(nullptr), token(-1), dependencies(nullptr), dependencyCount(0) {}

Job::~Job() { MemoryManager::Free(dependencies); }

bool Job::DependenciesPending(JobManager* manager) const {
    if (dependencies == nullptr || dependencyCount <= 0) return false;
    return manager->TokensPending(dependencies, dependencyCount);
}

JobWorker::JobWorker(JobManager* owner, int workerIndex, bool withThread)
    : manager(owner),
      hasThread(withThread),
      thread(nullptr),
      queue(static_cast<Job**>(MemoryManager::Alloc(kInitialCapacity * sizeof(Job*), __FILE__, __LINE__, true))),
      head(0),
      tail(0),
      count(0),
      capacity(queue != nullptr ? kInitialCapacity : 0),
      highWater(0),
      index(workerIndex),
      state(JOB_WORKER_STOPPED),
      currentJob(-1),
      mutex(new Mutex("JobWorker")),
      threadMutex(new Mutex("JobWorkerThread")),
      idleSince(-1) {}

JobWorker::~JobWorker() {
    Shutdown();
    delete mutex;
    delete threadMutex;
    MemoryManager::Free(queue);
}

void JobWorker::Grow() {
    const int32_t oldCapacity = capacity;
    const int32_t newCapacity = oldCapacity == 0 ? 2 : oldCapacity * 2;
    auto* grown = static_cast<Job**>(
        MemoryManager::ReAlloc(queue, static_cast<uint64_t>(newCapacity) * sizeof(Job*), __FILE__, __LINE__));
    if (grown == nullptr) return;
    queue = grown;
    capacity = newCapacity;
    if (tail < head) {
        std::memmove(queue + oldCapacity, queue, static_cast<size_t>(tail) * sizeof(Job*));
        tail += oldCapacity;
    }
}

// Joins and releases a thread whose body has returned. The caller holds the
// thread mutex, so nobody else is using the thread object.
void JobWorker::DestroyExitedThread() {
    Thread* exited = thread;
    thread = nullptr;
    exited->Join();
    exited->DestroyWakeSignal();
    delete exited->termMutex;
    delete exited;
    state = JOB_WORKER_STOPPED;
}

int64_t JobWorker::Enqueue(JobRunFunction run, JobCancelFunction cancel, void* argument, int32_t token,
                           const int32_t* dependencies, int32_t dependencyCount) {
    if (run == nullptr) return -1;
    Job* job = new Job;
    job->id = NextJobId();
    job->run = run;
    job->cancel = cancel;
    job->argument = argument;
    if (token >= 0) {
        job->token = token;
        manager->AcquireTaskToken(token);
    }
    if (dependencies != nullptr && dependencyCount > 0) {
        const uint64_t bytes = static_cast<uint64_t>(dependencyCount) * sizeof(int32_t);
        job->dependencies = static_cast<int32_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
        if (job->dependencies != nullptr) {
            std::memcpy(job->dependencies, dependencies, bytes);
            job->dependencyCount = dependencyCount;
        }
    }
    const int64_t id = job->id;

    Thread* wakeHeld = nullptr;
    if (hasThread) {
        threadMutex->Lock();
        if (thread != nullptr) {
            while (state == JOB_WORKER_RETIRING) std::this_thread::yield();
            thread->LockWake();
            wakeHeld = thread;
        }
    }
    mutex->Lock();
    if (count >= capacity - 1) Grow();
    queue[tail] = job;
    tail = (tail + 1) % capacity;
    ++count;
    if (count > highWater) highWater = count;
    if (hasThread) {
        if (state == JOB_WORKER_EXITED && thread != nullptr) {
            wakeHeld->UnlockWake();
            wakeHeld = nullptr;
            DestroyExitedThread();
        }
        if (state == JOB_WORKER_STOPPED) {
            StartThread();
        } else if (state == JOB_WORKER_IDLE && thread != nullptr) {
            thread->Wake();
        }
    }
    mutex->Unlock();
    if (wakeHeld != nullptr) wakeHeld->UnlockWake();
    if (hasThread) threadMutex->Unlock();
    return id;
}

void JobWorker::StartThread() {
    if (!hasThread) return;
    const int64_t started = Timing_Time();
    if (thread != nullptr) {
        g_RunnerConsole->Output("Job worker thread %d being restarted incorrectly\n", index);
        Thread* old = thread;
        thread = nullptr;
        Thread_StopAndDelete(old);
    }
    auto* created = new Thread;
    created->termMutex = new Mutex("TermMutex");
    if (created->Start(JobWorker_ThreadMain, this, "Job Worker Thread")) {
        thread = created;
        state = JOB_WORKER_RUNNING;
    } else {
        delete created->termMutex;
        delete created;
    }
    g_JobWorkerStartTime = Timing_Time() - started;
}

void JobWorker::Step(Thread* self) {
    if (count > 0) {
        state = JOB_WORKER_RUNNING;
        if (!RunOne() && self != nullptr) Timing_Sleep(kBlockedPollMicroseconds, false);
        return;
    }
    if (self != nullptr) self->LockWake();
    mutex->Lock();
    // A stop request stands: the thread's loop has to see it, not wait.
    if (state == JOB_WORKER_RETIRING) {
        mutex->Unlock();
        if (self != nullptr) self->UnlockWake();
        return;
    }
    bool wait = false;
    if (count == 0) {
        const int64_t now = Timing_Time();
        if (state != JOB_WORKER_IDLE) {
            idleSince = now;
            state = JOB_WORKER_IDLE;
        } else if (self != nullptr && now - idleSince >= kRetireAfterMicroseconds) {
            state = JOB_WORKER_RETIRING;
            self->Wake();
            self->termMutex->Lock();
            self->stopFlag = true;
            self->termMutex->Unlock();
            mutex->Unlock();
            self->UnlockWake();
            return;
        }
        wait = state == JOB_WORKER_IDLE;
    }
    mutex->Unlock();
    if (self == nullptr) return;
    // Only an empty queue is waited on: a job queued since the first look
    // has already tried to wake this thread.
    if (wait) {
        self->WaitForWake(kRetireAfterMicroseconds);
    } else {
        self->UnlockWake();
    }
}

Job* JobWorker::TakeAt(int32_t slot) {
    Job* job = queue[slot];
    if (slot != head) queue[slot] = queue[head];
    queue[head] = nullptr;
    head = (head + 1) % capacity;
    --count;
    return job;
}

bool JobWorker::RunOne() {
    if (count == 0) return true;
    mutex->Lock();
    Job* job = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = (head + i) % capacity;
        if (!queue[slot]->DependenciesPending(manager)) {
            job = TakeAt(slot);
            // Marked running before the lock goes, so that the job is never
            // seen neither queued nor running.
            currentJob = job->id;
            break;
        }
    }
    mutex->Unlock();
    if (job == nullptr) return false;
    job->run(job->argument);
    if (job->token >= 0) manager->ReleaseTaskToken(job->token);
    currentJob = -1;
    delete job;
    return true;
}

void JobWorker::Reap() {
    if (!hasThread) return;
    threadMutex->Lock();
    mutex->Lock();
    if (state == JOB_WORKER_EXITED && thread != nullptr) DestroyExitedThread();
    mutex->Unlock();
    threadMutex->Unlock();
}

void JobWorker::Shutdown() {
    Thread* stopping = nullptr;
    if (hasThread) {
        threadMutex->Lock();
        if (thread != nullptr) {
            thread->LockWake();
            mutex->Lock();
            if (state != JOB_WORKER_RETIRING && state != JOB_WORKER_EXITED) state = JOB_WORKER_RETIRING;
            mutex->Unlock();
            thread->termMutex->Lock();
            thread->stopFlag = true;
            thread->termMutex->Unlock();
            thread->Wake();
            thread->UnlockWake();
        }
        // Detached from the worker, the thread is joined without the lock:
        // a job still running on it may queue more work meanwhile.
        stopping = thread;
        thread = nullptr;
        threadMutex->Unlock();
    }
    if (stopping != nullptr) {
        stopping->Join();
        stopping->DestroyWakeSignal();
        delete stopping->termMutex;
        delete stopping;
    }
    mutex->Lock();
    state = JOB_WORKER_STOPPED;
    const int32_t dropped = count;
    Job** jobs = dropped > 0 ? static_cast<Job**>(MemoryManager::Alloc(
                                   static_cast<uint64_t>(dropped) * sizeof(Job*), __FILE__, __LINE__, false))
                             : nullptr;
    for (int32_t i = 0; i < dropped; ++i) {
        Job* job = queue[(head + i) % capacity];
        queue[(head + i) % capacity] = nullptr;
        if (jobs != nullptr) {
            jobs[i] = job;
        } else {
            delete job;
        }
    }
    count = 0;
    head = 0;
    tail = 0;
    mutex->Unlock();
    if (jobs == nullptr) return;
    // Dropped outside the lock: their functions may queue further jobs.
    for (int32_t i = 0; i < dropped; ++i) DropJob(manager, jobs[i]);
    MemoryManager::Free(jobs);
}

bool JobWorker::Cancel(int64_t id) {
    mutex->Lock();
    Job* found = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = (head + i) % capacity;
        if (queue[slot]->id != id) continue;
        found = queue[slot];
        for (int32_t j = i; j + 1 < count; ++j) {
            queue[(head + j) % capacity] = queue[(head + j + 1) % capacity];
        }
        tail = (tail - 1 + capacity) % capacity;
        queue[tail] = nullptr;
        --count;
        break;
    }
    mutex->Unlock();
    if (found == nullptr) return false;
    if (found->cancel != nullptr) found->cancel(found->argument);
    if (found->token >= 0) manager->ReleaseTaskToken(found->token);
    delete found;
    return true;
}

bool JobWorker::IsJobFinished(int64_t id) {
    mutex->Lock();
    bool pending = currentJob == id;
    for (int32_t i = 0; i < count && !pending; ++i) pending = queue[(head + i) % capacity]->id == id;
    mutex->Unlock();
    return !pending;
}
