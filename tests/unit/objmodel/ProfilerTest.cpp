// The profiler's call tree, its profile block in a status reply and its
// dump file, driven by the sections a frame opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/Profiler.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Debug/ProfilerReport.h"
#include "tests/support/CaptureConsole.h"

namespace {

struct WireNode {
    uint32_t code, calls, time;
    int32_t firstChild, nextSibling;
};

// A profile block read back as the debugger reads it.
struct ProfileBlock {
    int32_t frames = 0;
    std::vector<WireNode> nodes;
    bool wellFormed = false;
};

ProfileBlock ReadProfileBlock(const std::vector<uint8_t>& bytes) {
    ProfileBlock block;
    DebugRequest in(bytes.data(), static_cast<int64_t>(bytes.size()));
    block.frames = in.ReadS32();
    if (block.frames == 0) {
        block.wellFormed = !in.IsShort() && bytes.size() == 4;
        return block;
    }
    for (int i = 0; i < 3; ++i) in.ReadU32();  // the three times
    const int32_t count = in.ReadS32();
    for (int32_t i = 0; count >= 2 && i < count && !in.IsShort(); ++i) {
        WireNode node;
        node.code = in.ReadU32();
        node.calls = in.ReadU32();
        node.time = in.ReadU32();
        node.firstChild = in.ReadS32();
        node.nextSibling = in.ReadS32();
        block.nodes.push_back(node);
    }
    const uint32_t records = in.ReadU32();
    block.wellFormed = !in.IsShort() && records == 0 && in.Remaining() == 0;
    return block;
}

ProfileBlock WriteBlock() {
    std::vector<uint8_t> bytes;
    DebugReply reply(bytes);
    Profiler_WriteToDebugger(reply);
    return ReadProfileBlock(bytes);
}

void Section(uint32_t kind, uint32_t id) {
    Profiler::Begin(kind, id);
    Profiler::End();
}

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override { Profiler::Init(nullptr, 0); }
    void TearDown() override { Profiler::Free(); }
};

TEST_F(ProfilerTest, OneBuiltinUnderTwoCodeUnitsIsTwoNodesAndTheReplyRestartsTheTotals) {
    Profiler::SetEnabled(true);
    for (int frame = 0; frame < 2; ++frame) {
        Profiler::BeginFrame();
        ASSERT_TRUE(g_ProfilerCapturing);
        Profiler::Begin(Profiler::KIND_CODE, 5);
        Section(Profiler::KIND_BUILTIN, 7);
        Profiler::End();
        Profiler::Begin(Profiler::KIND_CODE, 6);
        Section(Profiler::KIND_BUILTIN, 7);
        Section(Profiler::KIND_BUILTIN, 7);
        Section(Profiler::KIND_BUILTIN, 8);
        Profiler::End();
        EXPECT_FALSE(Profiler::EndFrame());
    }
    const ProfileBlock block = WriteBlock();
    ASSERT_TRUE(block.wellFormed);
    EXPECT_EQ(block.frames, 2);
    // Codes on the wire are kind x 100000 + id; children hang off first
    // child and next sibling in the order they were first opened.
    struct Expected {
        uint32_t code, calls;
        int32_t firstChild, nextSibling;
    };
    const Expected expected[] = {
        {0, 0, 1, -1},       // root
        {100005, 2, 2, 3},   // code 5
        {7, 2, -1, -1},      // built-in 7 under code 5
        {100006, 2, 4, -1},  // code 6
        {7, 4, -1, 5},       // built-in 7 under code 6
        {8, 2, -1, -1},      // built-in 8 under code 6
    };
    ASSERT_EQ(block.nodes.size(), std::size(expected));
    for (size_t i = 0; i < block.nodes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(block.nodes[i].code, expected[i].code);
        EXPECT_EQ(block.nodes[i].calls, expected[i].calls);
        EXPECT_EQ(block.nodes[i].firstChild, expected[i].firstChild);
        EXPECT_EQ(block.nodes[i].nextSibling, expected[i].nextSibling);
    }
    // Everything was reset by the reply: the next one has no frame.
    const ProfileBlock again = WriteBlock();
    EXPECT_TRUE(again.wellFormed);
    EXPECT_EQ(again.frames, 0);
}

TEST_F(ProfilerTest, NoProfileWhileOffPausedOrInAFrame) {
    struct Case {
        const char* name;
        bool enabled, paused, leaveInFrame;
    } const cases[] = {
        {"never enabled", false, false, false},
        {"paused", true, true, false},
        {"asked while in a frame", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profiler::Init(nullptr, 0);
        Profiler::SetEnabled(c.enabled);
        Profiler::SetPaused(c.paused);
        Profiler::BeginFrame();
        EXPECT_EQ(g_ProfilerCapturing, c.enabled && !c.paused);
        if (g_ProfilerCapturing) Section(Profiler::KIND_BUILTIN, 1);
        if (!c.leaveInFrame) Profiler::EndFrame();
        const ProfileBlock block = WriteBlock();
        EXPECT_TRUE(block.wellFormed);
        EXPECT_EQ(block.frames, 0);
    }
    // Turning it off or pausing stops the capture at once.
    Profiler::Init(nullptr, 0);
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    Profiler::SetPaused(true);
    EXPECT_FALSE(g_ProfilerCapturing);
    Profiler::SetPaused(false);
    Profiler::BeginFrame();
    Profiler::SetEnabled(false);
    EXPECT_FALSE(g_ProfilerCapturing);
}

TEST_F(ProfilerTest, TheTablesGrowPastTheirFirstCapacity) {
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    // 300 children of the root (the node table starts at 128) and sections
    // nested 25 deep (the stack starts at 10).
    for (uint32_t id = 0; id < 300; ++id) Section(Profiler::KIND_BUILTIN, id);
    for (uint32_t depth = 0; depth < 25; ++depth) Profiler::Begin(Profiler::KIND_CODE, depth);
    for (uint32_t depth = 0; depth < 25; ++depth) Profiler::End();
    Profiler::EndFrame();
    const ProfileBlock block = WriteBlock();
    ASSERT_TRUE(block.wellFormed);
    ASSERT_EQ(block.nodes.size(), 326u);
    int32_t child = block.nodes[0].firstChild;
    for (uint32_t id = 0; id < 300; ++id) {
        ASSERT_GE(child, 0);
        EXPECT_EQ(block.nodes[child].code, id);
        child = block.nodes[child].nextSibling;
    }
    ASSERT_GE(child, 0);
    for (uint32_t depth = 0; depth < 25; ++depth) {
        ASSERT_GE(child, 0);
        EXPECT_EQ(block.nodes[child].code, 100000 + depth);
        EXPECT_EQ(block.nodes[child].calls, 1u);
        child = block.nodes[child].firstChild;
    }
    EXPECT_EQ(child, -1);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int CountStarting(const std::vector<std::string>& lines, const std::string& start) {
    int n = 0;
    for (const std::string& line : lines) n += line.compare(0, start.size(), start) == 0;
    return n;
}

TEST_F(ProfilerTest, TheDumpMakesOneRowPerCodeAndNamesRunnerSections) {
    char dir[] = "/tmp/quoxel-profile.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/profile.txt";
    Profiler::Init(path.c_str(), 5);
    EXPECT_TRUE(Profiler::IsEnabled());
    EXPECT_TRUE(Profiler::DumpRequested());
    // Code indices no unit has, whatever other tests left listed.
    const uint32_t unitA = 250000000, unitB = 250000001;
    for (int frame = 0; frame < 4; ++frame) {
        Profiler::BeginFrame();
        Profiler::Begin(Profiler::KIND_CODE, unitA);
        Section(Profiler::KIND_RUNNER, 4);
        Profiler::End();
        Profiler::Begin(Profiler::KIND_CODE, unitB);
        Section(Profiler::KIND_RUNNER, 4);
        Profiler::End();
        Section(Profiler::KIND_RUNNER, Profiler::RUNNER_STEP);
        Section(Profiler::KIND_RUNNER, 99);
        Profiler::EndFrame();
    }
    Profiler_Dump();
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_GE(lines.size(), 8u);
    // The first line ends in its own line end, so an empty line follows it.
    EXPECT_NE(lines[0].find(" (Linux)"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Frame Count:                   4");
    EXPECT_EQ(lines[3].substr(0, 31), "Frame total ms:                ");
    EXPECT_EQ(lines[4].substr(0, 31), "Average frame time(ms):        ");
    EXPECT_EQ(lines[5].substr(0, 31), "Average step time(ms):         ");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME");
    // (6, 4) under both code units is one row of 8 calls in 4 frames.
    ASSERT_EQ(CountStarting(lines, "[HandleStep]"), 1);
    for (const std::string& line : lines) {
        if (line.rfind("[HandleStep]", 0) != 0) continue;
        EXPECT_EQ(line.substr(line.size() - 6), " 2.000") << line;
    }
    EXPECT_EQ(CountStarting(lines, "[DoAStep]"), 1);
    // Two code units no longer listed and a runner id beyond the table.
    EXPECT_EQ(CountStarting(lines, "<?>"), 3);
    EXPECT_EQ(lines.size(), 8u + 5u);
    // A dump keeps the totals.
    EXPECT_EQ(Profiler::FrameCount(), 4);
    std::remove(path.c_str());
    // Written whole through a temporary file: nothing is left beside it.
    EXPECT_EQ(rmdir(dir), 0);
}

TEST_F(ProfilerTest, ADumpThatCannotBeWrittenIsReportedAndLeavesTheProfile) {
    Profiler::Init("/nonexistent-quoxel-dir/profile.txt", 5);
    Profiler::BeginFrame();
    Section(Profiler::KIND_BUILTIN, 3);
    Profiler::EndFrame();
    RunnerConsoleCapture console;
    Profiler_Dump();
    EXPECT_NE(console.Take().find("...FAILED to write file\n"), std::string::npos);
    EXPECT_EQ(Profiler::FrameCount(), 1);
    EXPECT_EQ(Profiler::NodeCount(), 2);
}

}  // namespace

// Sections a script call opens belong to its call marker: its return closes
// its own section and whatever was left open inside it; a return whose
// section is gone (a frame start dropped it) closes nothing.
TEST_F(ProfilerTest, ACallsReturnClosesTheSectionItOpened) {
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    int outer = 0, inner = 0, gone = 0;
    Profiler::BeginOwned(Profiler::KIND_CODE, 1, &outer);
    Profiler::BeginOwned(Profiler::KIND_CODE, 2, &inner);
    Section(Profiler::KIND_BUILTIN, 3);
    Profiler::EndOwned(&inner);
    Profiler::Begin(Profiler::KIND_BUILTIN, 4);  // left open
    Profiler::EndOwned(&gone);
    Profiler::EndOwned(&outer);
    Profiler::EndOwned(&outer);
    Section(Profiler::KIND_BUILTIN, 5);
    Profiler::EndFrame();
    const ProfileBlock block = WriteBlock();
    ASSERT_TRUE(block.wellFormed);
    // root -> 1 -> {2 -> 3, 4}, and 5 beside 1 under the root.
    const std::vector<uint32_t> codes = {0, 100001, 100002, 3, 4, 5};
    ASSERT_EQ(block.nodes.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(block.nodes[i].code, codes[i]) << i;
        if (i > 0) {
            EXPECT_EQ(block.nodes[i].calls, 1u) << i;
        }
    }
    EXPECT_EQ(block.nodes[0].firstChild, 1);
    EXPECT_EQ(block.nodes[1].nextSibling, 5);
    EXPECT_EQ(block.nodes[1].firstChild, 2);
    EXPECT_EQ(block.nodes[2].nextSibling, 4);
    EXPECT_EQ(block.nodes[2].firstChild, 3);
}

// The clock's ticks come out as microseconds: a section around a 20 ms
// sleep lasts at least the sleep and no longer than the system clock saw
// around it (a tick rate off by a few percent fails one side).
TEST_F(ProfilerTest, SectionTimesAreMicrosecondsOfTheSystemClock) {
    Profiler::SetEnabled(true);
    Profiler::BeginFrame();
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    Profiler::Begin(Profiler::KIND_BUILTIN, 1);
    usleep(20000);
    Profiler::End();
    clock_gettime(CLOCK_MONOTONIC, &after);
    Profiler::EndFrame();
    const int64_t seen = (after.tv_sec - before.tv_sec) * 1000000 + (after.tv_nsec - before.tv_nsec) / 1000;
    const ProfileBlock block = WriteBlock();
    ASSERT_EQ(block.nodes.size(), 2u);
    EXPECT_GE(block.nodes[1].time, 19900u);
    EXPECT_LE(int64_t{block.nodes[1].time}, seen + 100);
}
