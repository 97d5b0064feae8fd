// The endpoint's ring queue against std::deque doing the same pushes, pops
// and removals: order survives wrapping round, growing while wrapped and
// removing from the front, the middle and the back.
#include <gtest/gtest.h>

#include <deque>

#include "multiplayer/lib/net/ReusedQueue.h"

namespace {

void ReusedQueueTest_Expect(const ReusedQueue<int>& ring, const std::deque<int>& peer) {
    ASSERT_EQ(ring.size(), peer.size());
    ASSERT_EQ(ring.empty(), peer.empty());
    for (size_t i = 0; i < peer.size(); ++i) EXPECT_EQ(ring[i], peer[i]) << "at " << i;
    if (!peer.empty()) {
        EXPECT_EQ(ring.front(), peer.front());
    }
}

}  // namespace

TEST(ReusedQueue, FollowsADequeThroughWrapsGrowthAndRemovals) {
    // Each step: pushes, then pops, then removals at (index % size).
    struct Step {
        int pushes, pops, removeAt;
    };
    const Step steps[] = {
        {10, 6, -1},   // head moves to 6 of 16
        {12, 0, -1},   // 16 held, wrapped round the end
        {1, 0, -1},    // grows while wrapped
        {0, 3, 5},     // removal inside the old wrap point
        {20, 25, 0},   // removal at the front
        {40, 0, 39},   // removal at the back, grows twice more
        {0, 45, -1},   // empty again
        {3, 0, 1},
    };
    ReusedQueue<int> ring;
    std::deque<int> peer;
    int next = 0;
    for (const Step& s : steps) {
        for (int i = 0; i < s.pushes; ++i, ++next) {
            ring.push_back(next);
            peer.push_back(next);
        }
        for (int i = 0; i < s.pops && !peer.empty(); ++i) {
            ring.pop_front();
            peer.pop_front();
        }
        if (s.removeAt >= 0 && !peer.empty()) {
            size_t at = static_cast<size_t>(s.removeAt) % peer.size();
            ring.erase_at(at);
            peer.erase(peer.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ReusedQueueTest_Expect(ring, peer);
    }
    ring.clear();
    EXPECT_TRUE(ring.empty());
    ring.push_back(7);
    EXPECT_EQ(ring.front(), 7);
}
