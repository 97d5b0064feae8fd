// The playback step of sequence instances: the loop modes' rules on a head,
// the advance by speed type, draw-only and paused updates, and the instance
// table's ids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayback.h"

namespace sequence_test {
namespace {

struct WrapCase {
    int32_t mode;
    float length, head, direction;
    float wantHead, wantDirection;
    bool wantFinished, wantWrapped;
};

TEST(SequencePlayback, LoopModesWrapReflectAndClampTheHead) {
    const WrapCase cases[] = {
        {1, 10, 9.5f + 1, 1, 0.5f, 1, false, true},   // loop forwards past the end
        {1, 10, -0.5f, -1, 9.5f, -1, false, true},    // loop backwards past the start
        {1, 10, 5, 1, 5, 1, false, false},            // inside: untouched
        {1, 0, 3, 1, 3, 1, false, true},              // no length: the head stays, still wrapped
        {2, 10, 10.5f, 1, 9.5f, -1, false, true},     // ping-pong bounces off the end
        {2, 10, -0.5f, -1, 0.5f, 1, false, true},     // and off the start
        {2, 10, 21, 1, 1, 1, false, true},            // two bounces: forwards again
        {0, 60, 60.5f, 1, 60, 1, true, true},         // play once reaches its end
        {0, 60, 0, -1, 0, -1, true, true},            // backwards from 0 ends at once
        {0, 60, 61, -1, 60, -1, false, false},        // clamped, but not its end of travel
        {5, 10, 42, 1, 42, 1, false, false},          // an unknown mode leaves it
    };
    CSequence* sequence = SequenceManager_NewSequence();
    for (const WrapCase& c : cases) {
        sequence->playbackMode = c.mode;
        sequence->length = c.length;
        float head = c.head, direction = c.direction;
        bool finished = true, wrapped = false;
        Sequence_WrapHeadPosition(sequence, &head, &direction, &finished, &wrapped);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " head " << c.head);
        EXPECT_FLOAT_EQ(head, c.wantHead);
        EXPECT_EQ(direction, c.wantDirection);
        EXPECT_EQ(finished, c.wantFinished);
        EXPECT_EQ(wrapped, c.wantWrapped);
    }
    SequenceManager_DestroySequence(sequence);
}

struct StepEdgeCase {
    int32_t mode;
    float length, start, direction;
    float wantHead, wantDirection;
    bool wantFinished, wantWrapped;
};

// One update moving the head by one frame onto, past or just short of an
// end: a head landing exactly on an end is the loop mode's to handle, one
// strictly inside is left alone.
TEST(SequencePlayback, AStepLandingOnAnEndTakesTheLoopModesRule) {
    const StepEdgeCase cases[] = {
        {0, 10, 9, 1, 10, 1, true, true},       // play once lands on its end
        {0, 10, 1, -1, 0, -1, true, true},      // and backwards on its start
        {0, 10, 0.5f, -1, 0, -1, true, true},   // or past it
        {0, 10, 8, 1, 9, 1, false, false},      // inside: untouched
        {0, 0, 0, 1, 0, 1, true, true},         // no length: held at 0, at its end
        {1, 10, 9, 1, 0, 1, false, true},       // loop lands on its end: the start
        {1, 10, 1, -1, 0, -1, false, false},    // the start itself is inside the loop
        {1, 0, 0, 1, 1, 1, false, true},        // no length: the head stays, wrapped
        {2, 10, 9, 1, 10, -1, false, true},     // ping-pong turns on its end
        {2, 10, 1, -1, 0, -1, false, false},    // its start is inside, no turn yet
        {2, 10, 0.5f, -1, 0.5f, 1, false, true},  // past the start it turns
    };
    CSequence* sequence = SequenceManager_NewSequence();
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    for (const StepEdgeCase& c : cases) {
        sequence->playbackMode = c.mode;
        sequence->length = c.length;
        CSequenceInstance* instance = SequenceManager_CreateInstance();
        instance->sequenceIndex = sequence->index;
        instance->headPosition = c.start;
        instance->headDirection = c.direction;
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " length " << c.length << " from " << c.start);
        ASSERT_TRUE(SequenceInstance_Update(instance, false, false, 60));
        EXPECT_FLOAT_EQ(instance->headPosition, c.wantHead);
        EXPECT_EQ(instance->headDirection, c.wantDirection);
        EXPECT_EQ(instance->finished, c.wantFinished);
        EXPECT_EQ(instance->wrapped, c.wantWrapped);
        SequenceManager_DestroyInstance(instance);
    }
    SequenceManager_DestroySequence(sequence);
}

TEST(SequencePlayback, PlayOnceAtHalfTheFrameRateFinishesAtUpdate120) {
    CSequence* sequence = SequenceManager_NewSequence();
    sequence->playbackMode = 0;
    sequence->length = 60;
    sequence->playbackSpeed = 30;
    sequence->playbackSpeedType = 0;
    CSequenceInstance* instance = SequenceManager_CreateInstance();
    instance->sequenceIndex = sequence->index;
    int32_t finishedAt = -1;
    for (int32_t update = 1; update <= 130 && finishedAt < 0; ++update) {
        ASSERT_TRUE(SequenceInstance_Update(instance, false, false, 60));
        if (instance->finished) finishedAt = update;
    }
    EXPECT_EQ(finishedAt, 120);
    EXPECT_EQ(instance->headPosition, 60);
    EXPECT_TRUE(instance->wrapped);
    // A finished instance is left alone until something changes it.
    EXPECT_FALSE(SequenceInstance_Update(instance, false, false, 60));
    SequenceManager_DestroyInstance(instance);
    SequenceManager_DestroySequence(sequence);
}

TEST(SequencePlayback, SpeedTypesDrawOnlyPausedAndBadNumbers) {
    CSequence* sequence = SequenceManager_NewSequence();
    sequence->playbackMode = 1;
    sequence->length = 100;
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    CSequenceInstance* instance = SequenceManager_CreateInstance();
    instance->sequenceIndex = sequence->index;
    // Frames per game frame ignore the frame rate.
    SequenceInstance_Update(instance, false, false, 17);
    EXPECT_EQ(instance->headPosition, 1);
    // Draw-only never advances, and with nothing changed does nothing.
    EXPECT_FALSE(SequenceInstance_Update(instance, false, true, 60));
    EXPECT_TRUE(SequenceInstance_Update(instance, true, true, 60));
    EXPECT_EQ(instance->headPosition, 1);
    // Paused after the first update: skipped, unless a change re-evaluates it in place.
    SequenceInstance_Pause(instance);
    SequenceInstance_Pause(instance);
    EXPECT_FALSE(SequenceInstance_Update(instance, false, false, 60));
    EXPECT_TRUE(SequenceInstance_Update(instance, true, false, 60));
    EXPECT_EQ(instance->headPosition, 1);
    SequenceInstance_Play(instance);
    SequenceInstance_Play(instance);
    EXPECT_FALSE(instance->paused);
    // Frames per second divide by the rate; a rate not above 0 counts as 30.
    sequence->playbackSpeedType = 0;
    sequence->playbackSpeed = 30;
    SequenceInstance_Update(instance, false, false, 0);
    EXPECT_EQ(instance->headPosition, 2);
    // A NaN speed scale never leaves a NaN head behind.
    instance->speedScale = std::numeric_limits<float>::quiet_NaN();
    SequenceInstance_Update(instance, false, false, 60);
    EXPECT_FALSE(std::isnan(instance->headPosition));
    SequenceManager_DestroyInstance(instance);
    SequenceManager_DestroySequence(sequence);
}

TEST(SequencePlayback, InstanceIdsReuseTheLowestFreeSlot) {
    const int32_t before = SequenceManager_InstanceLiveCount();
    CSequenceInstance* first = SequenceManager_CreateInstance();
    CSequenceInstance* second = SequenceManager_CreateInstance();
    EXPECT_NE(first->id, second->id);
    const int32_t firstId = first->id;
    SequenceManager_DestroyInstance(first);
    EXPECT_EQ(SequenceManager_GetInstance(firstId), nullptr);
    // Destroying it again changes no count.
    SequenceManager_DestroyInstance(first);
    EXPECT_EQ(SequenceManager_InstanceLiveCount(), before + 1);
    CSequenceInstance* third = SequenceManager_CreateInstance();
    EXPECT_EQ(third->id, firstId);
    EXPECT_EQ(SequenceManager_GetInstance(-1), nullptr);
    EXPECT_EQ(SequenceManager_GetInstance(SequenceManager_InstanceSlotCount()), nullptr);
    SequenceManager_DestroyInstance(second);
    SequenceManager_DestroyInstance(third);
    EXPECT_EQ(SequenceManager_InstanceLiveCount(), before);
}

}  // namespace
}  // namespace sequence_test
