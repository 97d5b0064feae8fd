#include "Platform/ThreadPending.h"
#include "Files/Base/Console.h"
#include <cerrno>
#include <ctime>
#include <thread>

namespace {

void* Trampoline(void* parameter) {
    auto* thread = static_cast<Thread*>(parameter);
    thread->entry(thread->passSelf ? thread : thread->argument);
    thread->running = false;
    return nullptr;
}

}  // namespace

// The wake signal is made before the thread so that its body can use it at once.
bool Thread::Start(Entry entryFunction, void* entryArgument, const char*) {
    argument = entryArgument;
    entry = entryFunction;
    running = true;
    wake = new ThreadWakeSignal;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    if (pthread_mutex_init(&wake->mutex, &attributes) != 0) g_RunnerConsole->Output("Error creating thread wake mutex\n");
    pthread_mutexattr_destroy(&attributes);
    if (pthread_cond_init(&wake->condition, nullptr) != 0) {
        g_RunnerConsole->Output("Error creating thread wake condition variable\n");
    }
    wake->holders = 0;
    createError = pthread_create(&handle, nullptr, Trampoline, this);
    if (createError != 0) {
        running = false;
        DestroyWakeSignal();
        return false;
    }
    return true;
}

void Thread::Join() { pthread_join(handle, nullptr); }

void Thread::LockWake() {
    pthread_mutex_lock(&wake->mutex);
    ++wake->holders;
}

void Thread::UnlockWake() {
    --wake->holders;
    pthread_mutex_unlock(&wake->mutex);
}

int Thread::WaitForWake(int64_t timeoutMicroseconds) {
    LockWake();
    while (wake->holders > 1) UnlockWake();
    waiting = true;
    int result = 0;
    if (timeoutMicroseconds < 0) {
        result = pthread_cond_wait(&wake->condition, &wake->mutex);
    } else {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const int64_t deadline = now.tv_sec * 1000000LL + timeoutMicroseconds + now.tv_nsec / 1000;
        const timespec until = {static_cast<time_t>(deadline / 1000000), static_cast<long>(deadline % 1000000) * 1000};
        result = pthread_cond_timedwait(&wake->condition, &wake->mutex, &until);
    }
    waiting = false;
    UnlockWake();
    if (result == 0) return 0;
    return result == ETIMEDOUT ? 1 : -1;
}

void Thread::Wake() {
    LockWake();
    if (waiting) {
        pthread_cond_signal(&wake->condition);
        waiting = false;
    }
    UnlockWake();
}

void Thread::DestroyWakeSignal() {
    if (wake == nullptr) return;
    pthread_mutex_destroy(&wake->mutex);
    pthread_cond_destroy(&wake->condition);
    delete wake;
    wake = nullptr;
}

unsigned int Thread_HardwareConcurrency() { return std::thread::hardware_concurrency(); }
