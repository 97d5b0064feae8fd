// The voice-event tracker on its own: which play of a source a stop or a
// reported end finishes, the was-stopped byte each event carries, and the
// order the finished events come out in, also with many plays and stops of
// the same sources before one tick.
#include "ZZAL/src/AudioVoiceEventTracker.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace voice_event_tracker_test {

std::vector<std::string> PopAll(AudioVoiceEventTracker& tracker) {
    std::vector<std::string> events;
    AudioStoppedEvent event{};
    while (tracker.Pop(event))
        events.push_back(std::to_string(event.instanceId) + " " + std::to_string(event.assetIndex) + " " +
                         std::to_string(event.wasStopped));
    return events;
}

// One step on the tracker: a play (start) on a source, a stop, the mixer's
// report of a source that ran out, or a tick.
struct Step {
    char what;  // 'p' play, 's' stop, 'f' finished report, 't' tick
    uint32_t source;
    int32_t id = 0;
};

TEST(VoiceEventTracker, StopsAndEndsFinishTheOldestPlayOfTheirSource) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
    } cases[] = {
        {"a stop finishes its play as stopped", {{'p', 1, 400001}, {'s', 1}, {'t', 0}}, {"400001 7 1"}},
        {"an end finishes it as played out", {{'p', 1, 400001}, {'f', 1}, {'t', 0}}, {"400001 7 0"}},
        {"nothing is ready before the tick", {{'p', 1, 400001}, {'s', 1}}, {}},
        {"a second stop of one play is ignored",
         {{'p', 1, 400001}, {'s', 1}, {'s', 1}, {'f', 1}, {'t', 0}, {'s', 1}, {'t', 0}},
         {"400001 7 1"}},
        {"a stop or end of a source without a play does nothing", {{'s', 2}, {'f', 3}, {'t', 0}}, {}},
        {"events come in stop order across sources",
         {{'p', 1, 400001}, {'p', 2, 400002}, {'p', 3, 400003}, {'s', 3}, {'f', 1}, {'s', 2}, {'t', 0}},
         {"400003 7 1", "400001 7 0", "400002 7 1"}},
        // A stop marks the newest play; the oldest is the one it finishes.
        {"two plays of one source: a stop finishes the older, marking the newer",
         {{'p', 1, 400001}, {'p', 1, 400002}, {'s', 1}, {'t', 0}, {'f', 1}, {'t', 0}},
         {"400001 7 0", "400002 7 1"}},
        {"two plays of one source both stopped before a tick",
         {{'p', 1, 400001}, {'p', 1, 400002}, {'s', 1}, {'s', 1}, {'s', 1}, {'t', 0}},
         {"400001 7 0", "400002 7 1"}},
        {"a play after its source's pending stop waits for its own",
         {{'p', 1, 400001}, {'s', 1}, {'p', 1, 400002}, {'t', 0}, {'t', 0}, {'f', 1}, {'t', 0}},
         {"400001 7 1", "400002 7 0"}},
    };
    for (const auto& c : cases) {
        AudioVoiceEventTracker tracker;
        for (const Step& step : c.steps) {
            switch (step.what) {
                case 'p': tracker.AddStart(step.source, step.id, 7); break;
                case 's': tracker.MarkStopped(step.source); break;
                case 'f': tracker.ReportFinished(&step.source, 1); break;
                default: tracker.Tick(); break;
            }
        }
        EXPECT_EQ(PopAll(tracker), c.events) << c.name;
    }
}

// A frame of many plays and stops that reuse a few sources, as a script
// loop of play and stop does: one event per play, in stop order, each as
// stopped; what was ready before the clear stays first.
TEST(VoiceEventTracker, ManyPlaysAndStopsInOneFrameGiveOneEventEachInOrder) {
    AudioVoiceEventTracker tracker;
    std::vector<std::string> expected;
    for (int32_t i = 0; i < 3000; ++i) {
        const uint32_t source = 1 + static_cast<uint32_t>(i % 4);
        tracker.AddStart(source, 400001 + i, 0);
        tracker.MarkStopped(source);
        expected.push_back(std::to_string(400001 + i) + " 0 1");
    }
    tracker.Tick();
    tracker.AddStart(9, 500000, 2);
    tracker.Clear();
    expected.push_back("500000 2 1");
    EXPECT_EQ(PopAll(tracker), expected);
}

}  // namespace voice_event_tracker_test
