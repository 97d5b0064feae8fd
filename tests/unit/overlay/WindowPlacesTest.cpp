// The overlay's window places in the save area: a window that the file
// places opens there; a moved window is written back, the file replaced
// whole with no temporary left beside it; a run that has not read the file
// never writes it; a move the GUI has not yet asked to save is written at
// the game's end; a write that cannot be done is reported; without a save
// area nothing is read or written.
#include "Files/Debug/DebugOverlayWindowPlaces.h"
#include "Files/IO/Linux/LoadSave.h"
#include "OverlayTestContext.h"
#include "tests/support/CaptureConsole.h"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class WindowPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        OverlayTestIO();
        char pattern[] = "/tmp/quoxel-places-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* home = std::getenv("HOME");
        oldHome = home != nullptr ? home : "";
        setenv("HOME", root.c_str(), 1);
        LoadSave_SetProjectName("PlacesTest");
        LoadSave_ForgetCachedPaths();
        DebugOverlay_ForgetWindowPlaces();
        area = std::filesystem::path(root) / ".config" / "PlacesTest";
    }
    void TearDown() override {
        ImGui::GetIO().IniSavingRate = 5.0f;
        ImGui::GetIO().WantSaveIniSettings = false;
        DebugOverlay_ForgetWindowPlaces();
        LoadSave_SetProjectName(nullptr);
        setenv("HOME", oldHome.c_str(), 1);
        LoadSave_ForgetCachedPaths();
        std::filesystem::remove_all(root);
    }
    // One GUI frame with the window; its position afterwards.
    ImVec2 FrameWith(const char* name, const ImVec2* moveTo = nullptr) {
        ImGui::NewFrame();
        ImGui::Begin(name);
        if (moveTo != nullptr) ImGui::SetWindowPos(*moveTo);
        const ImVec2 at = ImGui::GetWindowPos();
        ImGui::End();
        ImGui::Render();
        return at;
    }
    std::string root, oldHome;
    std::filesystem::path area;
};

}  // namespace

TEST_F(WindowPlaces, TheFilePlacesAWindowAndAMoveIsWrittenBackWhole) {
    std::filesystem::create_directories(area);
    std::ofstream(area / kDebugOverlayPlacesFile) << "[Window][Places Probe]\nPos=123,45\nSize=200,100\nCollapsed=0\n\n";
    EXPECT_EQ(std::filesystem::path(DebugOverlay_WindowPlacesPath()).lexically_normal(),
              (area / kDebugOverlayPlacesFile).lexically_normal());
    DebugOverlay_LoadWindowPlaces();
    const ImVec2 placed = FrameWith("Places Probe");
    EXPECT_EQ(placed.x, 123);
    EXPECT_EQ(placed.y, 45);

    // A drag marks the places changed; here the move is made by the code,
    // so the test marks them itself.
    ImGui::GetIO().IniSavingRate = 0.001f;
    const ImVec2 target(300, 60);
    FrameWith("Places Probe", &target);
    ImGui::MarkIniSettingsDirty();
    bool written = false;
    for (int frame = 0; frame < 10 && !written; ++frame) {
        FrameWith("Places Probe");
        written = DebugOverlay_SaveWindowPlacesIfChanged();
    }
    ASSERT_TRUE(written) << "the move was never written";
    const std::string text = ReadText(area / kDebugOverlayPlacesFile);
    EXPECT_NE(text.find("[Window][Places Probe]\nPos=300,60\n"), std::string::npos) << text;
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(area)) {
        ++entries;
        EXPECT_EQ(entry.path().filename(), kDebugOverlayPlacesFile) << "left beside the file";
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(WindowPlaces, NothingIsWrittenBeforeTheFileWasRead) {
    std::filesystem::create_directories(area);
    std::ofstream(area / kDebugOverlayPlacesFile) << "[Window][Kept Probe]\nPos=7,8\n\n";
    ImGui::GetIO().WantSaveIniSettings = true;
    EXPECT_FALSE(DebugOverlay_SaveWindowPlacesIfChanged());
    EXPECT_EQ(ReadText(area / kDebugOverlayPlacesFile), "[Window][Kept Probe]\nPos=7,8\n\n");
}

TEST_F(WindowPlaces, WithoutASaveAreaNothingIsReadOrWritten) {
    LoadSave_SetProjectName(nullptr);
    LoadSave_ForgetCachedPaths();
    EXPECT_EQ(DebugOverlay_WindowPlacesPath(), "");
    DebugOverlay_LoadWindowPlaces();
    ImGui::GetIO().WantSaveIniSettings = true;
    EXPECT_FALSE(DebugOverlay_SaveWindowPlacesIfChanged());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root) / ".config"));
}

TEST_F(WindowPlaces, AMoveNotYetDueIsWrittenAtTheEndAndAFailedWriteIsReported) {
    std::filesystem::create_directories(area);
    std::ofstream(area / kDebugOverlayPlacesFile) << "[Window][Late Probe]\nPos=10,20\nSize=200,100\nCollapsed=0\n\n";
    DebugOverlay_LoadWindowPlaces();
    FrameWith("Late Probe");
    // Moved just before the end: the GUI would ask for a save seconds later.
    const ImVec2 target(250, 70);
    FrameWith("Late Probe", &target);
    ImGui::MarkIniSettingsDirty();
    FrameWith("Late Probe");
    EXPECT_FALSE(DebugOverlay_SaveWindowPlacesIfChanged()) << "not due yet";
    ASSERT_TRUE(DebugOverlay_SaveWindowPlacesAtExit());
    const std::string text = ReadText(area / kDebugOverlayPlacesFile);
    EXPECT_NE(text.find("[Window][Late Probe]\nPos=250,70\n"), std::string::npos) << text;
    // Nothing changed since: nothing more to write.
    EXPECT_FALSE(DebugOverlay_SaveWindowPlacesAtExit());

    // A file that cannot be replaced (its place is a directory) is reported.
    std::filesystem::remove(area / kDebugOverlayPlacesFile);
    std::filesystem::create_directories(area / kDebugOverlayPlacesFile / "in-the-way");
    const ImVec2 again(260, 80);
    FrameWith("Late Probe", &again);
    ImGui::MarkIniSettingsDirty();
    RunnerConsoleCapture console;
    EXPECT_FALSE(DebugOverlay_SaveWindowPlacesAtExit());
    const std::string printed = console.Take();
    EXPECT_NE(printed.find("Unable to save the debug overlay's window places to "), std::string::npos) << printed;
}
