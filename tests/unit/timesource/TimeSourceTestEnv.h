#pragma once
// A loaded empty game whose callbacks are the test built-in ts_fire: each
// source gets its own tag as its one callback argument, and every call is
// logged with the update it ran in and what its source read at the time.
// The tree is driven by explicit updates with chosen delta times, so no test
// waits. The trees of the two roots scripts reach, and every call_later the
// test made, are cleared around each test.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/TimeSource.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/LoadedGameTest.h"

struct TimeSourceFire {
    int update;
    int tag;
};

inline std::vector<TimeSourceFire> g_fired;
inline int g_update = 0;
// What a tag's callback does besides being logged.
inline std::map<int, std::function<void()>> g_actions;

inline void F_TsFire(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    const int tag = argc > 0 ? static_cast<int>(args[0].real) : -1;
    g_fired.push_back({g_update, tag});
    const auto action = g_actions.find(tag);
    if (action != g_actions.end()) action->second();
}

class TimeSourceTest : public LoadedGameTest {
protected:
    TimeSourceTest() : LoadedGameTest({.showErrors = true}) { builtins.emplace_back("ts_fire", F_TsFire); }
    void SetUp() override {
        ASSERT_TRUE(Load(std::string("")));
        Clear();
        capture.emplace(&console);
    }
    void TearDown() override {
        capture.reset();
        Clear();
        LoadedGameTest::TearDown();
    }
    void Clear() {
        TimeSource_DestroyTree(TIMESOURCE_GLOBAL);
        TimeSource_DestroyTree(TIMESOURCE_GAME);
        for (int32_t index : callLaters) TimeSource_CallCancel(index);
        callLaters.clear();
        TimeSource_Start(TIMESOURCE_GAME);
        g_fired.clear();
        g_actions.clear();
        g_update = 0;
        console.clear();
    }
    // The callback value and a one-element argument array holding the tag.
    RValue Callback() const {
        RValue v;
        RValue_InitReal(&v, Builtin_FindId("ts_fire"));
        return v;
    }
    RValue TagArray(int tag) {
        RValue array;
        RValue_NewSizedArray(&array, 1);
        RValue_InitReal(array.arr->ElementAt(0), tag);
        return array;
    }
    int32_t Create(int32_t parent, int32_t units, double period, int64_t reps, int tag, int32_t expiry = 1) {
        RValue callback = Callback();
        RValue args = TagArray(tag);
        const int32_t index = TimeSource_Create(parent, units, &callback, &args, reps, expiry, period);
        RValue_Free(&args);
        return index;
    }
    int32_t Later(int32_t units, double period, bool loop) {
        RValue callback = Callback();
        const int32_t index = TimeSource_CallLater(units, &callback, loop, period);
        if (index >= 0) callLaters.push_back(index);
        return index;
    }
    // Updates of `delta` microseconds, the real-time roots fed the same.
    void Updates(int count, int64_t delta = 16667) {
        for (int i = 0; i < count; ++i) {
            ++g_update;
            TimeSource_AddRealTime(delta);
            TimeSource_Update(delta);
        }
    }
    std::vector<int> UpdatesOf(int tag) const {
        std::vector<int> updates;
        for (const TimeSourceFire& fire : g_fired)
            if (fire.tag == tag) updates.push_back(fire.update);
        return updates;
    }

    std::string console;
    std::optional<RunnerConsoleCapture> capture;
    std::vector<int32_t> callLaters;
};
