// The room order's previous and next rules (including rooms that are not in
// the order and orders too short to step through), where the header keeps
// the order for each format version, and the frame timer's rate and
// schedule.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

// A header image with the order at the place its version keeps it.
std::vector<uint8_t> HeaderWithOrder(int version, uint32_t at, const std::vector<int32_t>& order) {
    std::vector<uint8_t> header(at + 4 + 4 * order.size() + 16, 0);
    header[1] = static_cast<uint8_t>(version);
    int32_t count = static_cast<int32_t>(order.size());
    std::memcpy(header.data() + at, &count, 4);
    if (!order.empty()) std::memcpy(header.data() + at + 4, order.data(), 4 * order.size());
    return header;
}

TEST(RoomOrder, PreviousAndNextFollowTheOrder) {
    struct Case {
        std::vector<int32_t> order;
        int32_t room;
        int32_t previous, next, first, last;
    } cases[] = {
        {{4, 7}, 4, 4, 7, 4, 7},           // two rooms: next of the first is the second
        {{4, 7}, 7, 4, 7, 4, 7},           // previous of the second is the first
        {{4, 7}, 9, 4, 7, 4, 7},           // not in the order: second-to-last and second entry
        {{3, 5, 3, 8}, 3, 5, 8, 3, 8},     // previous: before the first match from the second entry
                                           // on (the 3 at 2); next: after the last occurrence
        {{3, 5, 8}, 5, 3, 8, 3, 8},
        {{6}, 6, -1, -1, 6, 6},            // fewer than two rooms: nowhere to go
        {{}, 0, -1, -1, -1, -1},           // no order at all
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> header = HeaderWithOrder(17, 128, c.order);
        RoomOrder_Load(header.data(), 17);
        EXPECT_EQ(Room_Previous(c.room), c.previous) << "room " << c.room << " of " << c.order.size();
        EXPECT_EQ(Room_Next(c.room), c.next) << "room " << c.room << " of " << c.order.size();
        EXPECT_EQ(Room_First(), c.first);
        EXPECT_EQ(Room_Last(), c.last);
    }
    RoomOrder_Load(nullptr, 17);
}

TEST(RoomOrder, EachHeaderVersionKeepsTheOrderInItsPlace) {
    const struct {
        int version;
        uint32_t at;
    } places[] = {{0, 44}, {7, 44}, {8, 100}, {9, 100}, {10, 104}, {11, 112}, {12, 120}, {13, 124}, {14, 128}, {17, 128}};
    for (const auto& place : places) {
        std::vector<uint8_t> header = HeaderWithOrder(place.version, place.at, {2, 0, 1});
        RoomOrder_Load(header.data(), place.version);
        EXPECT_EQ(Room_First(), 2) << "version " << place.version;
        EXPECT_EQ(Room_Last(), 1) << "version " << place.version;
    }
    RoomOrder_Load(nullptr, 17);
}

TEST(FrameTimer, RateComesFromTheTargetElseFromTheLastFrame) {
    FrameTimer::SetFPS(0);
    EXPECT_EQ(FrameTimer::GetFPS(), 30.0);  // no target and no frame yet
    FrameTimer::SetFPS(60);
    EXPECT_EQ(FrameTimer::GetFPS(), 60.0);
    // With a target the schedule moves by whole frame lengths, whatever the clock does.
    for (int i = 0; i < 3; ++i) {
        FrameTimer::Step();
        EXPECT_EQ(FrameTimer::LastFrameDuration(), 16666);
    }
    FrameTimer::SetFPS(-5);
    FrameTimer::Step();  // without a target a frame lasts as long as the clock says
    FrameTimer::Step();
    if (FrameTimer::LastFrameDuration() > 0) {
        EXPECT_DOUBLE_EQ(FrameTimer::GetFPS(), 1000000.0 / static_cast<double>(FrameTimer::LastFrameDuration()));
    }
    FrameTimer::SetFPS(0);
}

} // namespace
