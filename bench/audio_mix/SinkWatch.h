#pragma once
// Reads the monitor of the null sink "out" on a thread of its own; once
// armed, notes the time the first non-silent frame reached the sink. Times
// are seconds of the steady clock (SinkWatch::Now).
#include <atomic>
#include <pulse/simple.h>
#include <thread>

class SinkWatch {
public:
    SinkWatch();
    ~SinkWatch();
    SinkWatch(const SinkWatch&) = delete;
    SinkWatch& operator=(const SinkWatch&) = delete;

    static double Now();
    bool Ready() const { return recorder_ != nullptr; }
    void Arm();
    // When the sound arrived; 0 if it did not within the time given.
    double WaitHeard(double seconds);

private:
    void Read();

    pa_simple* recorder_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> armed_{false};
    std::atomic<double> heardAt_{0.0};
};
