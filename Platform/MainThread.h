#pragma once
// The main-thread marker: the start-up marks the thread that owns the window,
// the game state and the VM; code that must run there checks the mark.
#include <cstdint>

// The mark itself, read in line: every object made checks it.
inline constexpr uint32_t kMainThreadMark = 0x1337C0DE;
extern constinit thread_local uint32_t t_mainThreadMark;

void MarkMainThread();
inline bool IsMainThread() { return t_mainThreadMark == kMainThreadMark; }
// Prints the thread-safety error, naming the place.
void ReportNotMainThread(const char* where);
// Prints the thread-safety error, naming the place, when called elsewhere.
inline void CheckMainThread(const char* where) {
    if (!IsMainThread()) [[unlikely]]
        ReportNotMainThread(where);
}
