// Evaluation finds its segment through a sample index where the samples
// rise: held here to the bisection evaluation is defined by, written out
// again from its definition, bit for bit, over seeded random channels of
// every type (rising, falling back, repeated and NaN positions, positions
// outside 0..1) at every sample's x, beside it, on the ends and outside.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Files/Sequence/AnimCurve.h"
#include "Platform/MemoryManager.h"

namespace sequence_test {
namespace {

CAnimCurveChannel* RandomChannel(std::mt19937& rng, int32_t type, int32_t points, bool rising) {
    auto* channel = new CAnimCurveChannel();
    channel->type = type;
    channel->iterations = 1 + static_cast<int32_t>(rng() % 20);
    auto** list = static_cast<CCurvePoint**>(
        MemoryManager::Alloc(sizeof(CCurvePoint*) * static_cast<uint64_t>(points + 1), __FILE__, __LINE__, true));
    std::uniform_real_distribution<float> anywhere(-0.2f, 1.2f), inside(0, 1), value(-50, 50), handle(-0.3f, 0.3f);
    // Rising channels take even steps, or steps in pairs (each position twice).
    const bool paired = rng() % 3 == 0;
    for (int32_t i = 0; i < points; ++i) {
        auto* point = new CCurvePoint();
        if (rising) point->posx = paired ? static_cast<float>(i / 2) / static_cast<float>(points)
                                         : static_cast<float>(i) / static_cast<float>(points - 1);
        else point->posx = rng() % 30 == 0 ? std::numeric_limits<float>::quiet_NaN() : anywhere(rng);
        point->value = value(rng);
        // Handles of a rising channel point along it, as an editor's do.
        const float spacing = 1.0f / static_cast<float>(points);
        point->inHandleX = rising ? -spacing * inside(rng) * 0.4f : handle(rng);
        point->inHandleY = value(rng);
        point->outHandleX = rising ? spacing * inside(rng) * 0.4f : handle(rng);
        point->outHandleY = value(rng);
        list[i] = point;
    }
    channel->SetPoints(list, points);
    return channel;
}

// The value at x as evaluation is defined: clamp, bisection, then the line
// through the two samples found.
float DefinedValue(const CAnimCurveChannel* channel, float x) {
    if (!(x >= 0)) x = 0;
    if (x > 1) x = 1;
    const CurveSample* s = channel->samples;
    int32_t lo = 0, hi = channel->sampleCount - 1, mid = hi / 2;
    while (mid != lo) {
        if (s[mid].x <= x) lo = mid;
        else hi = mid;
        mid = (lo + hi) / 2;
    }
    if (s[lo].x == s[lo + 1].x) return s[lo].y;
    return s[lo].y + (s[lo + 1].y - s[lo].y) * (x - s[lo].x) / (s[lo + 1].x - s[lo].x);
}

TEST(CurveIndex, IndexedEvaluationGivesTheBisectionsValueBitForBit) {
    std::mt19937 rng(8502);
    int indexed = 0, bisected = 0;
    for (int round = 0; round < 400; ++round) {
        const int32_t type = static_cast<int32_t>(rng() % 3);
        const int32_t points = 2 + static_cast<int32_t>(rng() % (round % 10 == 0 ? 300 : 40));
        const bool rising = rng() % 4 != 0;
        CAnimCurveChannel* channel = RandomChannel(rng, type, points, rising);
        if (channel->GetSampleCount() < 3) continue;
        (channel->HasSampleIndex() ? indexed : bisected) += 1;
        std::vector<float> xs{0.0f, -0.0f, 1.0f, -1, 2, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.25f};
        for (int32_t i = 0; i < channel->sampleCount; ++i) {
            const float at = channel->samples[i].x;
            xs.insert(xs.end(), {at, std::nextafter(at, -1.0f), std::nextafter(at, 2.0f)});
        }
        std::uniform_real_distribution<float> inside(0, 1);
        for (int i = 0; i < 50; ++i) xs.push_back(inside(rng));
        for (float x : xs) {
            const float expected = DefinedValue(channel, x);
            const float got = channel->Evaluate(x);
            EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
                << "type " << type << ", " << points << " points" << (rising ? " rising" : "") << ", x " << x
                << ": " << got << " against " << expected;
        }
    }
    // Both ways were taken, many times each.
    EXPECT_GT(indexed, 100);
    EXPECT_GT(bisected, 50);
}

// Evaluation's shortcut (one test for stamps and sample count, a single
// segment's terms kept from the build) against the plain path that makes
// every check on each call, bit for bit: channels of 0 to 6 points of every
// type, their points moved, revalued, stacked on one position or made NaN
// between evaluations, some rebuilt through a container's change query.
// The shortcut is asked first, so a stale answer differs from the plain
// path's, which brings the samples up to date.
TEST(CurveIndex, ShortcutEvaluationGivesThePlainPathsValueAfterEveryEdit) {
    std::mt19937 rng(8503);
    std::uniform_real_distribution<float> inside(0, 1), value(-50, 50), wide(-0.5f, 1.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int compared = 0, singleSegment = 0;
    for (int round = 0; round < 300; ++round) {
        const int32_t type = static_cast<int32_t>(rng() % 3);
        const int32_t points = static_cast<int32_t>(rng() % 7);
        CAnimCurveChannel* channel = RandomChannel(rng, type, points, points >= 2 && rng() % 2 == 0);
        for (int edit = 0; edit < 8; ++edit) {
            if (points > 0 && edit > 0) {
                CCurvePoint* p = channel->points[rng() % static_cast<uint32_t>(points)];
                switch (rng() % 5) {
                case 0: p->posx = inside(rng); break;
                case 1: p->value = value(rng); break;
                case 2: p->posx = channel->points[0]->posx; break;
                case 3: p->posx = rng() % 4 == 0 ? nan : wide(rng); break;
                default: p->outHandleY = value(rng); break;
                }
                p->Touch();
                if (rng() % 3 == 0) channel->HasChangedSince(0);
            }
            std::vector<float> xs{0.0f, -0.0f, 1.0f, -1, 2, nan, std::numeric_limits<float>::infinity()};
            for (int i = 0; i < 12; ++i) xs.push_back(wide(rng));
            for (float x : xs) {
                const float got = channel->Evaluate(x);
                const float expected = channel->EvaluatePlain(x);
                singleSegment += channel->sampleCount == 2;
                ++compared;
                EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
                    << "type " << type << ", " << points << " points, " << channel->sampleCount << " samples, edit "
                    << edit << ", x " << x << ": " << got << " against " << expected;
            }
        }
    }
    EXPECT_GT(singleSegment, 1000);
    EXPECT_GT(compared, 30000);
}

}  // namespace
}  // namespace sequence_test
