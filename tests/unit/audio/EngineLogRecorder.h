#pragma once
// Installs a log function that keeps the engine's log lines (from any
// thread) for the test to read; the default log comes back when it goes.
#include "ZZAL/src/ZZALHost.h"
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

class EngineLogRecorder {
public:
    struct Line {
        int32_t level;
        std::string text;
    };

    EngineLogRecorder() {
        Clear();
        static const ZZAL_LogFunction record = Record;
        ZZAL_SetLoggingFunction(&record);
    }
    ~EngineLogRecorder() { ZZAL_SetLoggingFunction(nullptr); }

    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> hold(Mutex());
        return Store();
    }
    std::string Text() const {
        std::string text;
        for (const Line& line : Lines()) text += line.text;
        return text;
    }
    // The level of the first line with exactly that text, -1 when none.
    int32_t LevelOf(const std::string& text) const {
        for (const Line& line : Lines())
            if (line.text == text) return line.level;
        return -1;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(Mutex());
        Store().clear();
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<Line>& Store() {
        static std::vector<Line> lines;
        return lines;
    }
    static void Record(int32_t level, const char* format, ...) {
        char text[2048];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::lock_guard<std::mutex> hold(Mutex());
        Store().push_back({level, text});
    }
};
