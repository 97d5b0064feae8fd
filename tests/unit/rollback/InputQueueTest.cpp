// The input queue: delay and padding, prediction and correction.
#include <gtest/gtest.h>

#include <vector>

#include "multiplayer/lib/InputQueue.h"

namespace {

GameInput At(int frame, uint8_t value, int generation = 0) {
    GameInput in;
    in.Init(&value, 1);
    in.frame = frame;
    in.generation = generation;
    return in;
}

// Push returns the inputs it stored, padding included; their frame numbers are enough to check
// where each one landed.
std::vector<int> Frames(const std::vector<GameInput>& list) {
    std::vector<int> frames;
    for (const GameInput& in : list) frames.push_back(in.frame);
    return frames;
}

TEST(InputQueueDelay, DelayPadsTheFirstFrames) {
    InputQueue q;
    q.Init(0, 1);
    q.SetDelay(2);
    auto first = q.Push(At(0, 7));
    // With a delay of 2 the input of frame 0 lands on frame 2, and frames 0 and 1 are filled in
    // before it.
    EXPECT_EQ(Frames(first), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(first[0].bits[0], 0);  // a new generation pads with zero input
    EXPECT_EQ(first[2].bits[0], 7);
    EXPECT_EQ(Frames(q.Push(At(1, 7))), (std::vector<int>{3}));
    EXPECT_EQ(Frames(q.Push(At(2, 7))), (std::vector<int>{4}));
    // Raising the delay pads with copies of the previous frame.
    q.SetDelay(4);
    auto raised = q.Push(At(3, 9));
    // 3 + 4 = 7 while the last stored frame is 4, so 5 and 6 are filled with the old value 7 and
    // frame 7 gets the 9.
    EXPECT_EQ(Frames(raised), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(raised[0].bits[0], 7);
    // Lowering it drops inputs until the target passes the last stored frame.
    q.SetDelay(2);
    // 4 + 2 = 6 and 5 + 2 = 7 are already stored, so both inputs are dropped; 6 + 2 = 8 is the
    // first free frame.
    EXPECT_TRUE(q.Push(At(4, 9)).empty());
    EXPECT_TRUE(q.Push(At(5, 9)).empty());
    EXPECT_EQ(Frames(q.Push(At(6, 9))), (std::vector<int>{8}));
}

// SetDelay turns 25 into 20, 0 into 1 and a negative value into 5. The smooth cases end on 5 or
// 10: from 5, asking for 20 gives 10, while 7 leaves it at 5.
TEST(InputQueueDelay, SetAndSmoothClamp) {
    struct Case {
        int from, set, expect;
        bool smooth;
    } cases[] = {
        {0, -3, 5, false}, {3, 0, 1, false}, {0, 25, 20, false}, {5, 20, 10, true}, {5, 7, 5, true}, {10, 0, 5, true},
    };
    for (const Case& c : cases) {
        InputQueue q;
        q.Init(0, 1);
        q.SetDelay(c.from);
        if (c.smooth)
            q.SmoothDelay(c.set);
        else
            q.SetDelay(c.set);
        EXPECT_EQ(q.Delay(), c.expect) << c.from << " -> " << c.set;
    }
}

TEST(InputQueuePrediction, EndsWhenInputsCatchUpAndKeepsTheFirstMismatch) {
    InputQueue q;
    q.Init(1, 1);
    q.Push(At(0, 3));
    GameInput out;
    EXPECT_TRUE(q.ReadFrame(0, 0, &out));
    // False means the value is a guess, not a stored input.
    EXPECT_FALSE(q.ReadFrame(0, 1, &out));
    EXPECT_EQ(out.bits[0], 3);  // repeats the last input
    EXPECT_FALSE(q.ReadFrame(0, 2, &out));
    q.Push(At(1, 3));
    q.Push(At(2, 3));
    // Both arrivals equal the guess of 3, and frame 2 was the last one guessed, so the prediction
    // ends with no error noted.
    EXPECT_EQ(q.FirstIncorrectFrame(), -1);
    // Prediction over: frame 3 is predicted afresh, from frame 2.
    EXPECT_FALSE(q.ReadFrame(0, 3, &out));
    EXPECT_FALSE(q.ReadFrame(0, 4, &out));
    q.Push(At(3, 5));
    EXPECT_EQ(q.FirstIncorrectFrame(), 3);
    q.Push(At(4, 6));
    // Frame 4 was guessed wrong too, but the earliest error is kept, since a correction has to
    // start there.
    EXPECT_EQ(q.FirstIncorrectFrame(), 3);
    // Clearing the error is what allows reading again; with it still set, ReadFrame ends the
    // process, as the last test shows.
    q.ClearPrediction(3);
    EXPECT_EQ(q.FirstIncorrectFrame(), -1);
    EXPECT_TRUE(q.ReadFrame(0, 4, &out));
    EXPECT_EQ(out.bits[0], 6);
}

TEST(InputQueuePrediction, ANewGenerationIsPredictedAsZero) {
    InputQueue q;
    q.Init(0, 1);
    q.Push(At(0, 9));
    q.Push(At(1, 9));
    GameInput out;
    // The stored inputs belong to generation 0, so a read for generation 5 must not repeat their
    // 9.
    EXPECT_FALSE(q.ReadFrame(5, 5, &out));
    EXPECT_EQ(out.bits[0], 0);
    EXPECT_EQ(out.frame, 5);
}

TEST(InputQueueChecks, ReadingPastAnUncorrectedMispredictionFails) {
    InputQueue q;
    q.Init(0, 1);
    q.Push(At(0, 1));
    GameInput out;
    q.ReadFrame(0, 1, &out);
    // Frame 1 was guessed as 1 and arrives as 2, which leaves an error that nothing clears before
    // the next read.
    q.Push(At(1, 2));
    EXPECT_EXIT(q.ReadFrame(0, 2, &out), testing::ExitedWithCode(70),
                "Assertion: _first_incorrect_frame == GameInput::NullFrame @ multiplayer/lib/InputQueue.cpp");
}

}  // namespace
