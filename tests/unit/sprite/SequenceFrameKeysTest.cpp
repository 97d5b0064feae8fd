// An image index given to a sprite element whose sprite is built from a
// sequence: wrapped into the keyframes of its sprite-frames track and turned
// into a head position. Expected values worked by hand from the rule: wrap
// into [0, count), take the keyframe of the whole part, its time plus the
// fraction of its length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Files/Sequence/Sequence.h"

namespace {

// Four keyframes of uneven lengths, the first not at time 0.
constexpr SpriteFrameKey kKeys[] = {{1, 2}, {3, 1}, {4, 4}, {8, 1}};

TEST(SequenceFrameKeysTest, AnIndexBecomesAPlaceInItsKeyframe) {
    struct Case {
        float index, wrapped, head;
    } cases[] = {
        {0, 0, 1},         {1.5f, 1.5f, 3.5f},  {2.25f, 2.25f, 5},
        {3.5f, 3.5f, 8.5f}, {5.5f, 1.5f, 3.5f}, {-1, 3, 8},
        {4, 0, 1},         {-6.5f, 1.5f, 3.5f}, {1e30f, 0, 1},
        // Just under the count once wrapped, which rounds up to it as a float:
        // the start again, never a keyframe past the end.
        {-1e-9f, 0, 1},
    };
    for (const Case& c : cases) {
        float index = c.index;
        const float head = Sequence_HeadForImageIndex(kKeys, 4, &index);
        EXPECT_FLOAT_EQ(index, c.wrapped) << c.index;
        EXPECT_FLOAT_EQ(head, c.head) << c.index;
    }
}

TEST(SequenceFrameKeysTest, IndicesThatNameNoKeyframeStayAtTheStart) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        float index = bad;
        EXPECT_FLOAT_EQ(Sequence_HeadForImageIndex(kKeys, 4, &index), 1) << bad;
        EXPECT_TRUE(std::isnan(index)) << bad;
    }
}

}  // namespace
