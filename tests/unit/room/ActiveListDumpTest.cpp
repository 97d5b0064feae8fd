// The active-list dump a debugger asks for: a heading, then one line per
// active instance (address, depth, object name), never more than 1000.
// And the room shutdown, after which the drawn frames count from 0 again.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/InstanceWorld.h"

namespace {

class ActiveListDump : public ::testing::Test {
protected:
    void SetUp() override {
        console.emplace(&output);
        world.AddObject(0, "obj_hero");
        world.AddObject(1, "obj_wall");
        world.Link();
        output.clear();  // what linking the objects logged
    }
    void TearDown() override { console.reset(); }

    std::string output;
    std::optional<RunnerConsoleCapture> console;
    InstanceWorld world;
};

int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST_F(ActiveListDump, OneLinePerActiveInstance) {
    CInstance* hero = world.AddInstance(100001, 0);
    hero->i_depth = -5.5f;
    CInstance* wall = world.AddInstance(100002, 1);
    wall->i_depth = 100;
    Run_Room->DumpActiveList();
    std::string expected = "Dump active list\n";
    for (const CInstance* i = Run_Room->m_Active.m_pFirst; i != nullptr; i = i->i_next) {
        char line[128];
        std::snprintf(line, sizeof line, "0x%p\t%f\t%s\n", static_cast<const void*>(i), static_cast<double>(i->i_depth),
                      i == hero ? "obj_hero" : "obj_wall");
        expected += line;
    }
    EXPECT_EQ(output, expected);
    EXPECT_NE(output.find("\t-5.500000\tobj_hero\n"), std::string::npos);
    EXPECT_NE(output.find("\t100.000000\tobj_wall\n"), std::string::npos);
}

TEST_F(ActiveListDump, AtMostAThousandLines) {
    for (int32_t i = 0; i < 1005; ++i) world.AddInstance(100001 + i, 0);
    Run_Room->DumpActiveList();
    EXPECT_EQ(CountLines(output), 1 + 1000);
}

TEST(RoomShutdown, TheDrawnFrameCountStartsAgain) {
    Run_DrawnFrameCount = 42;
    Room_Shutdown();
    EXPECT_EQ(Run_DrawnFrameCount, 0);
}

}  // namespace
