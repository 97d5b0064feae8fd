// Debug views: drop-down specifiers number their entries, stepped sliders
// count their positions, and the dbg_* lists make a "Default" view and
// section on demand and find, then forget, what they deleted.
#include "Files/Debug/DebugView.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(DebugView, DropDownSpecifiersNumberTheirEntries) {
    struct Case {
        const char* specifier;
        std::vector<std::string> names;
        std::vector<int64_t> values;
    };
    const Case cases[] = {
        {"Low,Mid:5,High", {"Low", "Mid", "High"}, {0, 5, 6}},
        {"a:-3,b,c:10,d", {"a", "b", "c", "d"}, {-3, -2, 10, 11}},
        {"", {""}, {0}},  // empty: one unnamed entry
        {"x,,y", {"x", "", "y"}, {0, 1, 2}},
        {"big:9223372036854775807,after", {"big", "after"}, {INT64_MAX, INT64_MAX}},  // no overflow
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        std::vector<int64_t> values;
        DebugView_ParseDropDown(c.specifier, &names, &values);
        EXPECT_EQ(names, c.names) << c.specifier;
        EXPECT_EQ(values, c.values) << c.specifier;
    }
}

TEST(DebugView, SteppedSlidersCountTheirPositions) {
    // 0..10 by 0.5: 21 positions, 0 to 20.
    EXPECT_EQ(DebugView_StepCount(0, 10, 0.5), 20);
    EXPECT_EQ(DebugView_StepOf(2.5, 0, 0.5, 20), 5);
    EXPECT_EQ(DebugView_StepOf(-4, 0, 0.5, 20), 0);   // below the minimum
    EXPECT_EQ(DebugView_StepOf(99, 0, 0.5, 20), 20);  // above the maximum
    EXPECT_EQ(DebugView_StepOf(std::nan(""), 0, 0.5, 20), 0);
    // The default limits span more positions than an int holds: clamped.
    EXPECT_EQ(DebugView_StepCount(std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 1),
              std::numeric_limits<int>::max());
    EXPECT_EQ(DebugView_StepCount(5, 1, 1), 0);  // maximum below minimum
}

TEST(DebugView, ListsMakeDefaultsAndForgetWhatIsDeleted) {
    DebugView_Views().clear();
    DebugView_AddControl(std::make_unique<DBGSameLine>());
    ASSERT_EQ(DebugView_Views().size(), 1u);
    DBGView* first = DebugView_Views()[0].get();
    EXPECT_EQ(first->label, "Default");
    EXPECT_EQ(first->width, 500);
    EXPECT_EQ(first->height, 400);
    ASSERT_EQ(first->sections.size(), 1u);
    EXPECT_EQ(first->sections[0]->label, "Default");
    EXPECT_EQ(first->sections[0]->controls.size(), 1u);
    DBGView* second = DebugView_Add(std::make_unique<DBGView>("Mine", true, 10, 20, 300, 200));
    DBGSection* section = DebugView_AddSection(std::make_unique<DBGSection>("Part", false));
    DebugView_AddControl(std::make_unique<DBGSameLine>());
    EXPECT_EQ(second->sections.size(), 1u);  // no Default: the view has one
    EXPECT_EQ(section->controls.size(), 1u);
    EXPECT_NE(first->id, second->id);
    EXPECT_TRUE(DebugView_SectionExists(section));
    EXPECT_FALSE(DebugView_SectionExists(second));
    DebugView_DeleteSection(section);
    EXPECT_FALSE(DebugView_SectionExists(section));
    EXPECT_TRUE(DebugView_ViewExists(second));
    DebugView_DeleteView(second);
    EXPECT_FALSE(DebugView_ViewExists(second));
    EXPECT_TRUE(DebugView_ViewExists(first));
    DebugView_DeleteView(&section);  // something never listed: nothing happens
    EXPECT_EQ(DebugView_Views().size(), 1u);
    DebugView_Views().clear();
}

// A frame image: the whole crop for a sprite control, shown at the crop size
// or the given width with the aspect kept; a button's region starts at its
// left and top and is cut to the crop, a size below 1 standing for the rest
// of the frame; both are placed at the entry's offset (a button's also by
// the region's corner when it lies inside the frame).
TEST(DebugView, FrameImagesTakeTheCropOrTheRegion) {
    struct Case {
        const char* what;
        int width, height, left, top, regionWidth, regionHeight;
        bool region;
        DebugViewFrameImage want;
    };
    // The entry: at (10, 20) on its page, crop 16 x 8, offset (2, 3).
    const Case cases[] = {
        {"whole crop", -1, -1, 0, 0, 0, 0, false, {10, 20, 26, 28, 2, 3, 16, 8}},
        {"width only keeps the aspect", 64, -1, 0, 0, 0, 0, false, {10, 20, 26, 28, 2, 3, 64, 32}},
        {"width and height", 40, 10, 0, 0, 0, 0, false, {10, 20, 26, 28, 2, 3, 40, 10}},
        {"region to the frame's end", -1, -1, 4, 2, 0, 0, true, {14, 22, 26, 28, 6, 5, 16, 8}},
        {"region of 5 x 3", 32, 32, 4, 2, 5, 3, true, {14, 22, 19, 25, 6, 5, 32, 32}},
        {"region wider than the rest", -1, -1, 12, 0, 10, 0, true, {22, 20, 26, 28, 14, 3, 16, 8}},
        {"region beyond the frame", -1, -1, 20, 9, 0, 0, true, {30, 29, 30, 29, 2, 3, 16, 8}},
    };
    for (const Case& c : cases) {
        const DebugViewFrameImage got = DebugView_FrameImage(10, 20, 16, 8, 2, 3, c.width, c.height, c.left, c.top,
                                                             c.regionWidth, c.regionHeight, c.region);
        EXPECT_EQ(got.u0, c.want.u0) << c.what;
        EXPECT_EQ(got.v0, c.want.v0) << c.what;
        EXPECT_EQ(got.u1, c.want.u1) << c.what;
        EXPECT_EQ(got.v1, c.want.v1) << c.what;
        EXPECT_EQ(got.offsetX, c.want.offsetX) << c.what;
        EXPECT_EQ(got.offsetY, c.want.offsetY) << c.what;
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
    }
}

// Frame values wrap into 0..count-1 as Python's % does.
TEST(DebugView, FrameValuesWrapIntoTheFrameCount) {
    const struct {
        int32_t frame, count, want;
    } cases[] = {{0, 2, 0}, {5, 2, 1}, {-1, 2, 1}, {-4, 3, 2}, {7, 1, 0}, {INT32_MIN, 3, 1}, {INT32_MAX, 7, 1}};
    for (const auto& c : cases) EXPECT_EQ(DebugView_WrapFrame(c.frame, c.count), c.want) << c.frame << " of " << c.count;
}

}  // namespace
