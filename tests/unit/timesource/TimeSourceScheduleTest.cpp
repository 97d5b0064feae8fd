// Runs a schedule of tree operations and updates from a file and writes what
// happened, for the independent model of the rules in
// tests/e2e/timesource/model.py, which compares the two. Without the
// TS_SCHEDULE and TS_LOG variables (a plain test run) there is nothing to run.
//
// Schedule lines: "create TAG PARENT UNITS PERIOD REPS" (PARENT a tag, or
// -1 for the game root and -2 for the global root), "start|stop|pause|
// resume|reset TAG", "update DELTA_MICROSECONDS". Log lines: "fire UPDATE
// TAG STATE COMPLETED REMAINING" for each callback, as it reads its source,
// then "final TAG STATE COMPLETED REMAINING TIME_REMAINING" for each tag.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/unit/timesource/TimeSourceTestEnv.h"

namespace {

TEST_F(TimeSourceTest, ScheduleFromTheModel) {
    const char* schedulePath = std::getenv("TS_SCHEDULE");
    const char* logPath = std::getenv("TS_LOG");
    if (schedulePath == nullptr || logPath == nullptr) GTEST_SKIP() << "run by tests/e2e/timesource/model.py";
    std::ifstream schedule(schedulePath);
    ASSERT_TRUE(schedule) << schedulePath;
    std::map<int, int32_t> indices;
    std::vector<int> tags;
    std::ostringstream log;
    const auto fire = [&](int tag) {
        const int32_t index = indices[tag];
        log << "fire " << g_update << " " << tag << " " << TimeSource_GetState(index) << " "
            << TimeSource_GetRepsCompleted(index) << " " << TimeSource_GetRepsRemaining(index) << "\n";
    };
    std::string line;
    while (std::getline(schedule, line)) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        if (op == "create") {
            int tag = 0;
            int parent = 0;
            int32_t units = 0;
            double period = 0;
            int64_t reps = 0;
            in >> tag >> parent >> units >> period >> reps;
            const int32_t parentIndex = parent == -1 ? TIMESOURCE_GAME : parent == -2 ? TIMESOURCE_GLOBAL : indices[parent];
            indices[tag] = Create(parentIndex, units, period, reps, tag);
            ASSERT_GE(indices[tag], 3) << line;
            tags.push_back(tag);
            g_actions[tag] = [&fire, tag] { fire(tag); };
        } else if (op == "update") {
            int64_t delta = 0;
            in >> delta;
            Updates(1, delta);
        } else {
            int tag = 0;
            in >> tag;
            const int32_t index = indices[tag];
            if (op == "start") TimeSource_Start(index);
            else if (op == "stop") TimeSource_Stop(index);
            else if (op == "pause") TimeSource_Pause(index);
            else if (op == "resume") TimeSource_Resume(index);
            else if (op == "reset") TimeSource_Reset(index);
            else FAIL() << "unknown line: " << line;
        }
    }
    for (const int tag : tags) {
        const int32_t index = indices[tag];
        char remaining[64];
        std::snprintf(remaining, sizeof remaining, "%.6f", TimeSource_GetTimeRemaining(index));
        log << "final " << tag << " " << TimeSource_GetState(index) << " " << TimeSource_GetRepsCompleted(index) << " "
            << TimeSource_GetRepsRemaining(index) << " " << remaining << "\n";
    }
    std::ofstream(logPath) << log.str();
}

}  // namespace
