// Curves: sampling by type, evaluation with its clamping and end segments,
// the rebuild after a change, and the curve table's slots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Sequence.h"
#include "Platform/MemoryManager.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

// Handles default to zero, so a test can write a point as {x, y}; the incoming handle comes before
// the outgoing one.
struct P {
    float x, y, inX = 0, inY = 0, outX = 0, outY = 0;
};

// Type and iterations are set before SetPoints, so they are in place when the channel first gets
// points to sample. The array has one slot more than there are points, which keeps the allocation
// from being empty for an empty list.
CAnimCurveChannel* ChannelOf(int32_t type, int32_t iterations, const std::vector<P>& points) {
    auto* channel = new CAnimCurveChannel();
    channel->type = type;
    channel->iterations = iterations;
    auto** list = static_cast<CCurvePoint**>(MemoryManager::Alloc(sizeof(CCurvePoint*) * (points.size() + 1), __FILE__, __LINE__, true));
    for (size_t i = 0; i < points.size(); ++i) {
        auto* point = new CCurvePoint();
        point->posx = points[i].x;
        point->value = points[i].y;
        point->inHandleX = points[i].inX;
        point->inHandleY = points[i].inY;
        point->outHandleX = points[i].outX;
        point->outHandleY = points[i].outY;
        list[i] = point;
    }
    channel->SetPoints(list, static_cast<int32_t>(points.size()));
    return channel;
}

TEST(AnimCurve, ANewChannelIsLinearWithSixteenIterations) {
    auto* channel = new CAnimCurveChannel();
    EXPECT_EQ(channel->type, ANIMCURVE_LINEAR);
    EXPECT_EQ(channel->iterations, 16);
    EXPECT_EQ(channel->Evaluate(0.5f), 0.0f) << "no samples: 0";
    // 0.9 lies well past the only point at 0.2, so there is no segment to interpolate and the
    // value 7 holds everywhere.
    EXPECT_EQ(ChannelOf(0, 16, {{0.2f, 7}})->Evaluate(0.9f), 7.0f) << "one sample: its value";
}

TEST(AnimCurve, LinearEvaluationClampsTheHeadAndContinuesTheEndSegments) {
    struct Case {
        std::vector<P> points;
        float x;
        float value;
    };
    const std::vector<P> ramp{{0, 0}, {1, 10}};
    // On the ramp, -1 and 2 give the values at 0 and 1, not the -10 and 20 its line would reach,
    // and NAN gives the value at 0. Inside 0 to 1 the end segments do extend: from {0,0} to
    // {0.5,1} the slope is 2, so x = 1 gives 2; from {0.5,4} to {1,2} it is -4, so x = 0 gives 4 +
    // 2 = 6.
    const Case cases[] = {
        {ramp, 0.25f, 2.5f}, {ramp, -1, 0}, {ramp, 2, 10}, {ramp, NAN, 0},
        {{{0, 0}, {0.5f, 1}}, 1, 2},             // past the last point: the last segment's line
        {{{0.5f, 4}, {1, 2}}, 0, 6},             // before the first: the first segment's line
        {{{0, 1}, {0.5f, 1}, {0.5f, 3}, {1, 3}}, 0.5f, 3},  // a step: equal x take the later segment
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ChannelOf(0, 16, c.points)->Evaluate(c.x), c.value) << c.x;
}

TEST(AnimCurve, SampleCountsOfEachTypeAndTooFewPoints) {
    struct Case {
        int32_t type;
        int32_t iterations;
        size_t points;
        int32_t samples;
        const char* message;
    };
    // The counts fit a number of steps per segment plus one closing sample. Bezier takes twice the
    // iterations: one segment gives 2 * 16 + 1 = 33. Catmull-Rom takes them once: two segments
    // give 2 * 16 + 1 = 33. Linear keeps one sample per point, and zero iterations leave only the
    // closing sample.
    const Case cases[] = {
        {ANIMCURVE_BEZIER, 16, 2, 33, nullptr},
        {ANIMCURVE_CATMULLROM, 16, 3, 33, nullptr},
        {ANIMCURVE_LINEAR, 16, 3, 3, nullptr},
        {ANIMCURVE_BEZIER, 0, 3, 1, nullptr},
        {7, 16, 4, 4, nullptr},  // an unknown type samples linearly
        {ANIMCURVE_CATMULLROM, 16, 1, 0, "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required"},
        {ANIMCURVE_BEZIER, 16, 1, 0, "Cannot evaluate bezier animation curve, a minimum of 2 points is required"},
    };
    for (const Case& c : cases) {
        std::vector<P> points;
        // Steps of a quarter keep x ascending and within 0 to 1 for the largest case, whose four
        // points end at 0.75.
        for (size_t i = 0; i < c.points; ++i) points.push_back({static_cast<float>(i) / 4, static_cast<float>(i)});
        // A new capture for each case, made before the channel is built, so a message can only
        // come from the case being checked.
        RunnerConsoleCapture capture;
        EXPECT_EQ(ChannelOf(c.type, c.iterations, points)->GetSampleCount(), c.samples) << c.type << " " << c.points;
        if (c.message) {
            EXPECT_NE(capture.text.find(c.message), std::string::npos) << capture.text;
        }
    }
}

// The counts asked for are far over the limit, and two segments of 2000000000 steps would not even
// fit in 32 bits, so the limit has to hold before such a product is used. The Catmull-Rom bound
// leaves room for the closing sample.
TEST(AnimCurve, HugeIterationsStayWithinTheSampleLimit) {
    EXPECT_LE(ChannelOf(ANIMCURVE_BEZIER, 1000000, {{0, 0}, {1, 1}})->GetSampleCount(), kMaxCurveSamples);
    EXPECT_LE(ChannelOf(ANIMCURVE_CATMULLROM, 2000000000, {{0, 0}, {0.5f, 2}, {1, 1}})->GetSampleCount(), kMaxCurveSamples + 1);
}

TEST(AnimCurve, ChangesThroughThePropertiesResampleOnTheNextEvaluation) {
    CAnimCurveChannel* channel = ChannelOf(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    // This first evaluation makes the channel sample its points, so the later result of 10 can
    // only come from sampling them again.
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 5);
    CCurvePoint* end = channel->points[1];
    // Written through the property rather than the field, because the property write is what marks
    // the point as changed. Halfway between 0 and 20 is then 10.
    Write(end, "value", Real(20));
    EXPECT_FLOAT_EQ(Number(Read(end, "value")), 20);
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 10) << "the point's stamp reaches the channel";
    Write(channel, "type", Real(ANIMCURVE_BEZIER));
    // No evaluation is needed in between: asking for the count also picks up the new type, and two
    // points at 16 iterations give 33.
    EXPECT_EQ(channel->GetSampleCount(), 33);
    EXPECT_EQ(Number(Read(channel, "iterations")), 16);
}

TEST(AnimCurve, TheTableFindsTheLowestSlotAndReusesFreedOnes) {
    // The table is shared by the whole process, and the slot numbers expected below hold only if
    // it starts empty.
    Sequence_FreeAll();
    CAnimCurve* a = AnimCurve_Create();
    CAnimCurve* b = AnimCurve_Create();
    CAnimCurve* c = AnimCurve_Create();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(std::vector<int32_t>({a->index, b->index, c->index}), std::vector<int32_t>({0, 1, 2}));
    b->SetName("twin");
    c->SetName("twin");
    // Both slots 1 and 2 carry the name, and the lower one is found.
    EXPECT_EQ(AnimCurve_Find("twin"), 1);
    AnimCurve_Destroy(a);
    EXPECT_FALSE(AnimCurve_Exists(0));
    // Reads the curve after it was destroyed, so this relies on the object outliving its slot.
    EXPECT_EQ(a->index, -1);
    std::vector<int32_t> ids;
    AnimCurve_ListIds(ids);
    EXPECT_EQ(ids, std::vector<int32_t>({1, 2}));
    CAnimCurve* d = AnimCurve_Create();
    // The freed slot 0 is taken again, although slot 3 would be the next one after the curves in
    // use.
    EXPECT_EQ(d->index, 0);
    auto* loose = new CAnimCurve();
    loose->SetName("loose");
    EXPECT_EQ(AnimCurve_Find("loose"), -1) << "a curve in no slot";
    EXPECT_FALSE(AnimCurve_InTable(loose));
    // Empties the table again so that later tests do not find these curves.
    Sequence_FreeAll();
}

}  // namespace
}  // namespace sequence_test
