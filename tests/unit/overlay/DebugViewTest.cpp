// Debug views: drop-down specifiers number their entries, stepped sliders
// count their positions, and the dbg_* lists make a "Default" view and
// section on demand and find, then forget, what they deleted.
#include "Files/Debug/DebugView.h"

#include <gtest/gtest.h>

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

}  // namespace
