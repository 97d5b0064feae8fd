/*
 * Wraps a POSIX mutex made recursive, so a thread already holding it may lock again and must
 * unlock as often.
 */
#include "Platform/Mutex.h"

Mutex::Mutex(const char*) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}
Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }
bool Mutex::Lock() { return pthread_mutex_lock(&m_mutex) == 0; }
void Mutex::Unlock() { pthread_mutex_unlock(&m_mutex); }
