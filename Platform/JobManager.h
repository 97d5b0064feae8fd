#pragma once
// The job system: short pieces of native work run on worker threads (one
// queue per worker) or, on request, on the main thread in the spare time of a
// frame. Jobs can wait for reference-counted task tokens to disappear.
#include <atomic>
#include <cstdint>

class Mutex;
class Thread;
class JobManager;

using JobRunFunction = int (*)(void* argument);
using JobCancelFunction = void (*)(void* argument);

struct Job {
    Job();
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    // True while any of the job's dependency tokens still exists.
    bool DependenciesPending(JobManager* manager) const;

    int64_t id;
    JobRunFunction run;
    JobCancelFunction cancel;
    void* argument;
    int32_t token;          // the token the job holds a reference to, -1 for none
    int32_t* dependencies;  // memory-manager array, or null
    int32_t dependencyCount;
};

// The next job id of the process-wide counter (0 first).
int64_t NextJobId();

enum JobWorkerState : int32_t {
    JOB_WORKER_STOPPED = 0,   // no thread: the next job starts one
    JOB_WORKER_RUNNING = 1,
    JOB_WORKER_IDLE = 2,      // queue found empty, waiting for a wake
    JOB_WORKER_RETIRING = 3,  // the thread has been asked to stop
    JOB_WORKER_EXITED = 4,    // the thread's body returned; awaits joining
};

class JobWorker {
public:
    JobWorker(JobManager* manager, int index, bool hasThread);
    ~JobWorker();
    JobWorker(const JobWorker&) = delete;
    JobWorker& operator=(const JobWorker&) = delete;

    // The job's id, or -1 when run is null.
    int64_t Enqueue(JobRunFunction run, JobCancelFunction cancel, void* argument, int32_t token,
                    const int32_t* dependencies, int32_t dependencyCount);
    // One unit of the worker's loop; self is the worker's own thread (null for the fallback).
    void Step(Thread* self = nullptr);
    // True when a job was run or the queue is empty; false when jobs are
    // queued but none is runnable.
    bool RunOne();
    void StartThread();
    // Joins a thread that has retired; from the main thread's frame service.
    void Reap();
    // Stops the thread and drops every queued job (cancel, or else run).
    void Shutdown();
    bool Cancel(int64_t id);
    bool IsJobFinished(int64_t id);

    int32_t GetCount() const { return count.load(); }
    int32_t GetState() const { return state.load(); }
    int32_t GetCapacity() const { return capacity; }
    int32_t GetHighWater() const { return highWater; }
    bool HasLiveThread() const { return thread != nullptr; }

    JobManager* manager;
    bool hasThread;
    Thread* thread;
    Job** queue;
    int32_t head;
    int32_t tail;
    std::atomic<int32_t> count;
    int32_t capacity;
    int32_t highWater;
    int32_t index;
    std::atomic<int32_t> state;
    std::atomic<int64_t> currentJob;
    Mutex* mutex;        // "JobWorker": the queue and the state transitions
    Mutex* threadMutex;  // "JobWorkerThread": the thread object's lifetime
    int64_t idleSince;

private:
    void Grow();
    void DestroyExitedThread();
    Job* TakeAt(int32_t slot);
};

class JobManager {
public:
    JobManager();
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    void Init();
    void Start();
    // The job's id, or -1 when run is null; onMainThread sends it to the
    // fallback queue that Service runs.
    int64_t AddJob(JobRunFunction run, JobCancelFunction cancel, void* argument, int32_t token,
                   const int32_t* dependencies, int32_t dependencyCount, bool onMainThread);
    // Runs main-thread jobs for up to budget microseconds, then joins the
    // retired thread of one worker, picked in turn by frame (the frame loop's
    // count of completed frames); answers the budget left.
    int64_t Service(int64_t budget, int64_t frame);
    int32_t NewTaskToken();
    void AcquireTaskToken(int32_t token);
    void ReleaseTaskToken(int32_t token);
    bool TokensPending(const int32_t* tokens, int32_t count);
    bool TokenExists(int32_t token);
    bool CancelJob(int64_t id);
    bool IsJobFinished(int64_t id);
    int32_t GetQueuedCount();
    void Shutdown();

    int32_t GetWorkerCount() const { return workerCount; }
    JobWorker* GetWorker(int32_t i) const { return workers[i]; }
    JobWorker* GetFallback() const { return fallback; }

private:
    int32_t FindToken(int32_t token) const;
    void RemoveTokenAt(int32_t slot);

    JobWorker** workers;
    int32_t workerCount;
    JobWorker* fallback;
    std::atomic<int32_t> nextToken;
    // Task tokens and their reference counts.
    int32_t* tokenKeys;
    int32_t* tokenCounts;
    int32_t tokenCount;
    int32_t tokenCapacity;
    Mutex* mutex;  // "JobManager": the tokens
};

// Workers for a machine with that many hardware threads: two are left to the
// main thread and the rest of the system, at least one is made.
int32_t JobManager_WorkerCountFor(unsigned int hardwareThreads);

// The job manager of the current pass of the restart loop.
extern JobManager* g_JobManager;
// Microseconds the last worker thread start took.
extern std::atomic<int64_t> g_JobWorkerStartTime;
