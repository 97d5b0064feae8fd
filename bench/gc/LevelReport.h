#pragma once
// The collector benchmark's level report: one line per interval of frames
// with the collections completed (by generation), the highest live-object
// count and resident memory in the interval, and at its end the live objects
// per generation, the object table, the remembered sets and the memory
// manager's figures. A level run repeats the same peaks line after line;
// growth shows as figures that keep rising. At the end, what the pools hold.
#include <cstdint>

class LevelReport {
public:
    explicit LevelReport(int framesPerLine) : framesPerLine_(framesPerLine) {}
    // Records one measured frame (counted from 0) after its collector step.
    void Frame(int frame, bool collected, int32_t live, long residentKb);
    // What the memory manager's pools hold, per live object.
    static void PrintPools(int32_t live);

private:
    void PrintLine(int lastFrame);

    int framesPerLine_;
    int firstFrame_ = 0;
    int collections_[5] = {};
    int32_t peakLive_ = 0;
    long peakKb_ = 0;
};
