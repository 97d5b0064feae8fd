// The frame's collector step is where the memory manager gives back what a
// peak left unused: a game that once held 24 MB of small records gets most
// of it back within the frames an empty page waits, also while a room change
// is pending (the collector itself waits then).
#include <gtest/gtest.h>

#include <vector>

#include "Files/Run/Run.h"
#include "Platform/CBucket.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr uint32_t kWaitFrames = CBucket<512u, 2097152u, true>::kKeepEmptyTicks;

class FrameMemory : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { MemoryManager::Init(); }
    void TearDown() override { PendingRoom = PENDING_ROOM_NONE; }
};

TEST_P(FrameMemory, TheCollectorStepGivesBackWhatAPeakLeftEmpty) {
    std::vector<void*> cells;
    for (int i = 0; i < 24 * 2048; ++i) cells.push_back(MemoryManager::Alloc(512, __FILE__, __LINE__, true));
    for (void* cell : cells) MemoryManager::Free(cell);
    const int64_t before = MemoryManager_GetPoolGivenBackBytes();
    PendingRoom = GetParam();
    for (uint32_t frame = 0; frame < kWaitFrames + 16; ++frame) Run_StepGarbageCollect(nullptr);
    EXPECT_GE(MemoryManager_GetPoolGivenBackBytes() - before, int64_t(16) << 20);
    // Taken back for the next peak.
    for (void*& cell : cells) cell = MemoryManager::Alloc(512, __FILE__, __LINE__, true);
    for (void* cell : cells) MemoryManager::Free(cell);
}

INSTANTIATE_TEST_SUITE_P(RoomChange, FrameMemory, ::testing::Values(int(PENDING_ROOM_NONE), 0),
                         [](const auto& info) { return info.param == PENDING_ROOM_NONE ? "None" : "Pending"; });

}  // namespace
