/*
 * RecordRun and RecordCancel take a RecordedJob as their untyped argument and write to the JobLog
 * it points to, from whichever thread calls them, while WaitFor lets a test poll for the result.
 */
#pragma once
// Helpers of the job system tests: a recording job body and waiting with a limit.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

struct JobLog {
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> cancelled{0};
    std::vector<std::thread::id> threads;
};

struct RecordedJob {
    JobLog* log;
    int value;
};

inline int RecordRun(void* argument) {
    auto* job = static_cast<RecordedJob*>(argument);
    std::lock_guard<std::mutex> lock(job->log->mutex);
    job->log->order.push_back(job->value);
    job->log->threads.push_back(std::this_thread::get_id());
    return 0;
}

inline void RecordCancel(void* argument) { ++static_cast<RecordedJob*>(argument)->log->cancelled; }

template <typename Condition>
bool WaitFor(Condition condition, int milliseconds = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        // Checked after the condition, so a condition that already holds gives true even with a
        // limit of 0.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
