// The synchronised-group built-ins through the registry: their results with
// -noaudio, the engine's answers for groups without tracks, a full group's
// warning, and audio_sync_group_debug replacing the overlay's mode word
// while giving no value. (The runner's test environment is added once for
// this program, by ShortCallTableTest.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/ErrorState.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Debug/Debug.h"
#include "Files/Option/Options.h"
#include "Files/Run/Run.h"
#include "ZZAL/src/OggAudio.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/LoadedGameTest.h"

namespace sync_group_builtins_test {

class SyncGroupBuiltins : public LoadedGameTest {
protected:
    SyncGroupBuiltins() : LoadedGameTest({.showErrors = true}) {}
    void SetUp() override {
        ASSERT_TRUE(Load(""));
        DestroyGroups();  // what other built-in tests left
        console.emplace();
    }
    void TearDown() override {
        console.reset();
        g_AudioDisabled = false;
        DebugFlags = 0;
        DestroyGroups();
        LoadedGameTest::TearDown();
    }
    static void DestroyGroups() {
        for (int32_t group = 0; group < g_OggAudio.SyncGroupCount(); ++group) g_OggAudio.DestroySyncGroup(group);
    }
    // The result's kind and value as "kind value".
    std::string Call(const char* name, std::vector<double> numbers) {
        std::vector<RValue> args(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
        const RValue result = CallBuiltinNamed(name, std::move(args));
        FatalAbort = false;
        ErrorRaised = false;
        Error_SetOccurred(false);
        switch (result.kind & KIND_MASK) {
            case KIND_UNDEFINED: return "undefined";
            case KIND_INT32: return "int32 " + std::to_string(result.v32);
            case KIND_BOOL: return std::string("bool ") + (result.real != 0.0 ? "true" : "false");
            case KIND_NUMBER: return "number " + std::to_string(result.real);
            default: return "other";
        }
    }
    // What the runner printed from set-up to tear-down.
    std::optional<RunnerConsoleCapture> console;
};

struct Row {
    const char* name;
    std::vector<double> args;
    const char* off;      // with -noaudio
    const char* noGroup;  // the engine without such a group
};

const Row kRows[] = {
    {"audio_play_in_sync_group", {7, 0}, "int32 -1", "int32 -1"},
    {"audio_start_sync_group", {7}, "undefined", "undefined"},
    {"audio_pause_sync_group", {7}, "undefined", "undefined"},
    {"audio_resume_sync_group", {7}, "undefined", "undefined"},
    {"audio_stop_sync_group", {7}, "undefined", "undefined"},
    {"audio_sync_group_get_track_pos", {7}, "number 0.000000", "number -1.000000"},
    {"audio_sync_group_is_playing", {7}, "bool false", "bool false"},
    {"audio_sync_group_is_paused", {7}, "bool false", "bool false"},
    {"audio_destroy_sync_group", {7}, "undefined", "undefined"},
    {"audio_sync_group_debug", {7}, "undefined", "undefined"},
};

TEST_F(SyncGroupBuiltins, NoAudioGivesTheOffValuesAndLeavesTheOverlayAlone) {
    g_AudioDisabled = true;
    DebugFlags = 0x40000002;
    const int32_t slots = g_OggAudio.SyncGroupCount();
    EXPECT_EQ(Call("audio_create_sync_group", {1}), "int32 -1");
    for (const Row& row : kRows) EXPECT_EQ(Call(row.name, row.args), row.off) << row.name;
    EXPECT_EQ(DebugFlags, 0x40000002);
    EXPECT_EQ(g_OggAudio.SyncGroupCount(), slots) << "no group made";
}

TEST_F(SyncGroupBuiltins, GroupsWithoutTracksAndUnknownGroups) {
    EXPECT_EQ(Call("audio_create_sync_group", {1}), "int32 0");
    EXPECT_EQ(Call("audio_sync_group_is_playing", {0}), "bool false");
    EXPECT_EQ(Call("audio_start_sync_group", {0}), "undefined");
    EXPECT_EQ(Call("audio_sync_group_is_playing", {0}), "bool false") << "no tracks: nothing starts";
    for (const Row& row : kRows) EXPECT_EQ(Call(row.name, row.args), row.noGroup) << row.name;
    // The sound 0 of an empty game does not exist: the reader's error, then
    // the engine's warning.
    EXPECT_NE(console->text.find("Warning: Index did not map to an existing audio asset\n"), std::string::npos)
        << console->text;
    EXPECT_EQ(Call("audio_destroy_sync_group", {0}), "undefined");
    EXPECT_EQ(g_OggAudio.SyncGroup(0), nullptr);
}

TEST_F(SyncGroupBuiltins, DebugReplacesTheOverlayModeWord) {
    const struct {
        double group;
        int before, after;
    } cases[] = {{2, 0x40000002, 0x40000020}, {0, 0x40000010, 0x40000020}, {-1, 0x40000020, 0}, {-1, 0x40000080, 0}};
    for (const auto& c : cases) {
        DebugFlags = c.before;
        EXPECT_EQ(Call("audio_sync_group_debug", {c.group}), "undefined");
        EXPECT_EQ(DebugFlags, c.after) << c.group;
    }
}

}  // namespace sync_group_builtins_test
