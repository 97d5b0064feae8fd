// The path table's slot rules: new paths always append, deleted slots stay
// empty, names are exact, assigning to itself is refused with its message.
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/ErrorHook.h"
#include "Files/Particle/Particle.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

// Checks the process-wide path table through its index-based functions: adding, naming, finding,
// duplicating, assigning and deleting. Each test gets a table from Path_Init, and reported
// messages are collected in one shared string, so a test can tell a silent refusal from one that
// speaks. Slot numbers are written out literally, which works only because each test starts with
// an empty table.
std::string g_reports;

class PathTable : public ::testing::Test {
protected:
    void SetUp() override {
        Path_Init();
        // The string outlives a test, so text from the one before has to go.
        g_reports.clear();
        // The hook takes a plain function pointer; a lambda without captures fits, which is why
        // the text is collected outside the fixture. It appends, so several reports would show up
        // joined.
        ErrorHook_Install([](const char* text) { g_reports += text; });
    }
    void TearDown() override {
        ErrorHook_Install(nullptr);
        Path_FreeAll();
    }
};

TEST_F(PathTable, AddNamesEachNewSlotAfterItsIndexAndNeverReusesSlots) {
    // Stops at the first wrong index, since everything below names slots by number.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(i, Path_Add());
    EXPECT_EQ(30, Path_Count());
    EXPECT_STREQ("__newpath0", Path_GetName(0));
    EXPECT_STREQ("__newpath29", Path_GetName(29));
    EXPECT_TRUE(Path_Delete(3));
    EXPECT_FALSE(Path_Delete(3)) << "already empty";
    EXPECT_EQ(30, Path_Add()) << "the emptied slot is not reused";
    // The count is the size of the table, emptied slots included: 30 paths are left in 31 slots.
    EXPECT_EQ(31, Path_Count());
    EXPECT_EQ(nullptr, Path_Get(3));
    EXPECT_FALSE(Path_Exists(3));
    // Below the table, just past its end and far past it; all three are refused without a report,
    // as the last check shows.
    for (int index : {-1, 31, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(nullptr, Path_Get(index));
        EXPECT_FALSE(Path_Exists(index));
        EXPECT_STREQ("<undefined>", Path_GetName(index));
        EXPECT_FALSE(Path_Delete(index));
    }
    EXPECT_STREQ("<undefined>", Path_GetName(3));
    EXPECT_TRUE(g_reports.empty()) << g_reports;
}

TEST_F(PathTable, FindIsExactAndSkipsEmptyAndNamelessSlots) {
    Path_Add();
    Path_Add();
    Path_Add();
    EXPECT_EQ(1, Path_Find("__newpath1"));
    EXPECT_EQ(-1, Path_Find("__NEWPATH1"));
    EXPECT_EQ(-1, Path_Find("__newpath"));
    EXPECT_EQ(-1, Path_Find(nullptr));
    Path_Delete(1);
    EXPECT_EQ(-1, Path_Find("__newpath1"));
    // An emptied slot filled by assignment holds a path without a name.
    EXPECT_TRUE(Path_Assign(1, 0));
    EXPECT_TRUE(Path_Exists(1));
    // Null, unlike the "<undefined>" an empty or missing slot gives, so a caller has to expect
    // both.
    EXPECT_EQ(nullptr, Path_GetName(1));
    EXPECT_EQ(-1, Path_Find("__newpath1"));
}

TEST_F(PathTable, DuplicateCopiesIntoANewLastSlot) {
    const int source = Path_Add();
    Path_Get(source)->AddPoint(0, 0, 100);
    Path_Get(source)->AddPoint(30, 40, 100);
    const int copy = Path_Duplicate(source);
    EXPECT_EQ(1, copy);
    EXPECT_STREQ("__newpath1", Path_GetName(copy));
    EXPECT_EQ(2, Path_Get(copy)->GetCount());
    // The points lie 50 apart, by sides of 30 and 40.
    EXPECT_FLOAT_EQ(100, Path_Get(copy)->GetLength()) << "closed: there and back";
    Path_Delete(source);
    EXPECT_EQ(-1, Path_Duplicate(source));
    EXPECT_EQ(-1, Path_Duplicate(-1));
    EXPECT_EQ(2, Path_Count()) << "a failed duplicate adds no slot";
}

TEST_F(PathTable, AssignRules) {
    const int a = Path_Add();
    const int b = Path_Add();
    Path_Get(a)->AddPoint(1, 2, 3);
    struct Case {
        const char* name;
        int target, source;
        bool result;
        const char* report;
    };
    // The rows build on each other: the first fills b from a, and the refused ones after it must
    // leave both as they are.
    const Case cases[] = {
        {"copy", b, a, true, ""},
        {"itself", a, a, false, "ERROR: Can not assign a path to itself!"},
        {"missing source", a, 7, false, ""},
        {"target outside the table", 5, a, false, ""},
        {"negative target", -1, a, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_reports.clear();
        EXPECT_EQ(c.result, Path_Assign(c.target, c.source));
        EXPECT_EQ(c.report, g_reports);
    }
    EXPECT_EQ(1, Path_Get(b)->GetCount());
    EXPECT_EQ(1, Path_Get(a)->GetCount()) << "refused assignments change nothing";
    EXPECT_EQ(2, Path_Count());
}

TEST_F(PathTable, FreeAllEmptiesTheTable) {
    Path_Add();
    Path_Add();
    Path_FreeAll();
    EXPECT_EQ(0, Path_Count());
    EXPECT_EQ(nullptr, Path_Get(0));
    // Adding works straight after Path_FreeAll, without another Path_Init.
    EXPECT_EQ(0, Path_Add()) << "a fresh table starts at slot 0";
}

}  // namespace
