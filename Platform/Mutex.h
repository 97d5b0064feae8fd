#pragma once
// The recursive mutex every shared table uses; the name only labels it.
#include <pthread.h>

class Mutex {
public:
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    bool Lock();
    void Unlock();

private:
    pthread_mutex_t m_mutex;
};
