// game_save and game_load with files of the save area: the file holds the
// stream as it is, a write that cannot happen is reported, and a file load
// waiting in a frame wins over buffer loads.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_GameScore.h"
#include "SaveGameTestEnv.h"

namespace {

// A save area of the test's own under a temporary HOME.
class SaveFileTest : public SaveGameTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quoxel-savegame-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/home");
        if (const char* home = std::getenv("HOME")) m_oldHome = home;
        setenv("HOME", (m_root + "/home").c_str(), 1);
        LoadSave_ForgetCachedPaths();
        LoadSave_SetSandboxEnabled(true);
        // The game's header names the save area.
        SaveGameTest::SetUp();
    }
    void TearDown() override {
        SaveGameTest::TearDown();
        LoadSave_ForgetCachedPaths();
        setenv("HOME", m_oldHome.c_str(), 1);
        std::filesystem::remove_all(m_root);
    }
    std::vector<uint8_t> SaveAreaFile(const char* name) const {
        std::ifstream in(std::string(GetSavePrePend()) + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string m_root;
    std::string m_oldHome;
};

TEST_F(SaveFileTest, AFileHoldsTheStreamAsItIs) {
    ASSERT_TRUE(Run_SaveGameFile("Slot1.sav"));
    const std::vector<uint8_t> file = SaveAreaFile("slot1.sav");
    EXPECT_EQ(file, SavedBytes());
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{0x54, 0x03, 0x00, 0x00}));
}

TEST_F(SaveFileTest, AWriteThatCannotHappenIsReported) {
    EXPECT_FALSE(Run_SaveGameFile("../../outside.sav"));
    EXPECT_NE(output.find("WARNING: Game save failed, ../../outside.sav could not be written\n"), std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(m_root + "/outside.sav"));
}

TEST_F(SaveFileTest, AFileLoadWaitingRefusesBufferLoadsAndIsLoaded) {
    ASSERT_TRUE(Run_SaveGameFile("slot.sav"));
    g_GameScore.score = 50;
    const int32_t buffer = NewBuffer();
    Run_SaveGame(buffer);
    g_GameScore.score = 60;
    Run_LoadGameFile("slot.sav");
    output.clear();
    EXPECT_FALSE(Run_QueueLoadGameBuffer(buffer));
    EXPECT_NE(output.find("WARNING: Load game being ignored due to load game already queued\n"), std::string::npos)
        << output;
    EXPECT_TRUE(Run_ProcessQueuedLoad());
    EXPECT_EQ(g_GameScore.score, 10);
}

TEST_F(SaveFileTest, AMissingFileOrNameIsReported) {
    Run_LoadGameFile("none.sav");
    Run_LoadGameFile(nullptr);
    // Found in neither place, the name maps to no path at all.
    EXPECT_NE(output.find("WARNING: Game load failed,  not found\nWARNING: Game load failed, null filename passed\n"),
              std::string::npos)
        << output;
    EXPECT_FALSE(Run_ProcessQueuedLoad());
}

}  // namespace
