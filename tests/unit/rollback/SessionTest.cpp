// The rollback core, the two local back ends and the small services.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "multiplayer/lib/RollbackLog.h"
#include "multiplayer/lib/Session.h"
#include "multiplayer/lib/Sync.h"
#include "tests/unit/rollback/ToyGames.h"

namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    // A lone dash stands for empty data, because reading words with >> cannot yield an empty one.
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(StateChecksum, MatchesThePythonTwin) {
    std::ifstream cases(QX_SOURCE_DIR "/tests/unit/rollback/fletcher_cases.txt");
    ASSERT_TRUE(cases.good());
    std::string hex, expected;
    int count = 0;
    // Each case is two words: the data in hex and its checksum, also in hex.
    while (cases >> hex >> expected) {
        std::vector<uint8_t> data = FromHex(hex);
        EXPECT_EQ(Rollback_Checksum(data.data(), static_cast<int32_t>(data.size())), std::stoul(expected, nullptr, 16))
            << data.size() << " bytes";
        ++count;
    }
    // Without this a file that parsed to nothing would pass with no checksum compared.
    EXPECT_GE(count, 3);
    EXPECT_EQ(Rollback_Checksum(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Rollback_Checksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0xC52562C4u);
}

// A two-player core over a toy state; re-simulated frames read the core
// directly, as a peer-to-peer back end's game would.
struct CoreGame : SessionListener {
    // Set by the fixture before any frame runs, because Step goes straight through it.
    Sync* sync = nullptr;
    ToyGame::State state;
    int saves = 0, loads = 0, runs = 0;
    // The buffer comes from new[] to match the delete[] in FreeBuffer. There is no auxiliary data,
    // so its pointer is null and its size 0.
    bool SaveState(uint8_t** out, int32_t* size, uint8_t** aux, int32_t* auxSize) override {
        *out = new uint8_t[sizeof state];
        memcpy(*out, &state, sizeof state);
        *size = sizeof state;
        *aux = nullptr;
        *auxSize = 0;
        ++saves;
        return true;
    }
    bool CompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    bool LoadState(const uint8_t* in, int32_t, const uint8_t*, int32_t) override {
        memcpy(&state, in, sizeof state);
        ++loads;
        return true;
    }
    bool DecompressState(const uint8_t*, int32_t, uint8_t**, int32_t*) override { return false; }
    void LogState(const char*, const uint8_t*, int32_t) override {}
    void CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override {}
    uint8_t* AllocBuffer(int32_t n) override { return new uint8_t[n > 0 ? n : 1]; }
    void FreeBuffer(uint8_t* b) override { delete[] b; }
    // Adds player 0's input to x and player 1's to y, so the two sums tell afterwards which inputs
    // the frames were run with. It reads the core's current frame and therefore has to run before
    // AdvanceFrame.
    void Step() {
        uint8_t in[2];
        sync->ReadFrameInputs(in, 2);
        state.x += in[0];
        state.y += in[1];
    }
    // The core calls this for re-simulated frames, while the tests call Step and AdvanceFrame
    // themselves for new ones. runs therefore counts repeats alone.
    bool RunFrame() override {
        ++runs;
        Step();
        sync->AdvanceFrame();
        return true;
    }
    bool OnSessionEvent(const SessionEvent&) override { return true; }
    bool IsReadyToStart() override { return true; }
};

struct SyncFixture : testing::Test {
    // game is declared before sync and so is destroyed after it, which keeps the listener valid
    // for the core's whole life.
    CoreGame game;
    Sync sync{nullptr};
    std::vector<bool> both{true, true};

    void SetUp() override {
        game.sync = &sync;
        Sync::Config config;
        config.listener = &game;
        config.num_players = 2;
        config.input_size = 1;
        config.num_prediction_frames = 8;
        sync.Init(config);
    }
    // One input byte in generation 0. The tests leave the frame at 0 for local inputs and number
    // the remote ones.
    static GameInput In(uint8_t v, int frame = 0) {
        GameInput in;
        in.Init(&v, 1);
        in.frame = frame;
        in.generation = 0;
        return in;
    }
};

TEST_F(SyncFixture, TheFirstPushSavesFrameZeroAndTheBarrierHoldsAtFrameEight) {
    EXPECT_EQ(sync.PushLocalInput(0, In(1), both, nullptr), kOk);
    // The state of frame 0 is saved before anything has been simulated, so a rollback can go back
    // to the very start.
    EXPECT_EQ(game.saves, 1);
    EXPECT_EQ(sync.LastSavedFrame(), 0);
    // No input from player 1 has arrived, yet frames 1 to 7 are accepted on prediction alone.
    for (int f = 1; f < 8; ++f) {
        sync.AdvanceFrame();
        EXPECT_EQ(sync.PushLocalInput(0, In(1), both, nullptr), kOk) << f;
    }
    sync.AdvanceFrame();
    // At frame 8 the prediction window of 8 frames is used up: the push is refused and counted,
    // and it works again once the other player's inputs arrive.
    EXPECT_EQ(sync.PushLocalInput(0, In(1), both, nullptr), kPredictionBarrier);
    EXPECT_EQ(sync.BarrierRejects(), 1);
    // Remote inputs up to frame 1 bring the slowest queue within 7 frames.
    sync.PushRemoteInput(1, In(0, 0));
    sync.PushRemoteInput(1, In(0, 1));
    EXPECT_EQ(sync.PushLocalInput(0, In(1), both, nullptr), kOk);
}

TEST_F(SyncFixture, AMispredictionRollsBackToTheFirstWrongFrameAndRerunsToThePresent) {
    for (int f = 0; f < 5; ++f) {
        sync.PushLocalInput(0, In(1), both, nullptr);
        // Push, step, advance is the order for a new frame: the input must be in the queue before
        // Step reads it.
        game.Step();
        sync.AdvanceFrame();
    }
    EXPECT_EQ(game.state.y, 0);  // the remote player was predicted idle
    // It pressed 4 at frame 2 and kept it: frames 2, 3 and 4 re-run.
    for (int f = 0; f < 5; ++f) sync.PushRemoteInput(1, In(f >= 2 ? 4 : 0, f));
    // The guess of 0 was right for frames 0 and 1. The state saved at frame 2 is loaded and frames
    // 2, 3 and 4 run again, which brings the core back to frame 5.
    sync.CheckForRollback();
    EXPECT_EQ(game.loads, 1);
    EXPECT_EQ(game.runs, 3);
    EXPECT_EQ(sync.RollbackFrames(), 3);
    EXPECT_EQ(sync.GetFrameCount(), 5);
    // Player 0's five inputs of 1 are replayed unchanged, so x is still 5.
    EXPECT_EQ(game.state.x, 5);
    // Three frames with an input of 4 make 12.
    EXPECT_EQ(game.state.y, 12);
    sync.CheckForRollback();
    EXPECT_EQ(game.runs, 3);  // nothing left to correct
}

TEST_F(SyncFixture, AFailedSyncOnFrameRerunsThatFrameWithoutAMisprediction) {
    for (int f = 0; f < 3; ++f) {
        sync.PushLocalInput(0, In(1), both, nullptr);
        game.Step();
        sync.AdvanceFrame();
    }
    sync.PushRemoteInput(1, In(0, 0));
    sync.PushRemoteInput(1, In(0, 1));
    // Frames 0 to 2 have been simulated, but player 1's input for frame 2 is not there yet, so
    // frame 3 cannot count as confirmed.
    EXPECT_FALSE(sync.SyncOnFrame(true, both));
    sync.PushRemoteInput(1, In(0, 2));
    // Player 1's input of 0 matches the guess, so the load comes from the failed sync and not from
    // a wrong prediction.
    sync.CheckForRollback();
    EXPECT_EQ(game.loads, 1);
    EXPECT_EQ(game.runs, 0);  // frame 3 is the present: loaded, nothing to re-run
    EXPECT_EQ(sync.GetFrameCount(), 3);
    sync.PushLocalInput(0, In(1), both, nullptr);
    sync.PushRemoteInput(1, In(0, 3));
    EXPECT_TRUE(sync.SyncOnFrame(true, both));
    // A sync that succeeds at frame 3 starts the next generation at the frame after it, 3 + 1 = 4.
    EXPECT_EQ(sync.Generation(), 4);
    EXPECT_EQ(sync.ConfirmedFrame(), 3);
}

TEST_F(SyncFixture, AWrongPlayerCountIsAConsistencyFailure) {
    // One flag for a core set up with two players.
    std::vector<bool> one{true};
    EXPECT_EXIT(sync.SyncOnFrame(false, one), testing::ExitedWithCode(70),
                "player_is_active.size\\(\\) == \\(size_t\\)_config.num_players");
}

TEST(SinglePlayerBackend, InputsAreOredForOneFrameAndTheStartWaitsWhenAsked) {
    ToyGame game(nullptr, 1, false);
    RollbackSession session;
    // The game gets its session only now, as each needs the other; RunFrame uses this pointer.
    game.session = &session;
    session.CreateSinglePlayer(&game, false, false);
    uint8_t a = 0x01, b = 0x02, out = 0xFF;
    // Inputs are refused until the first Poll has started the session.
    EXPECT_EQ(session.SubmitLocalInput(0, &a, 1), kNotRunning);
    session.Poll();
    session.Poll();
    // The second Poll does not announce the start again.
    EXPECT_EQ(game.events, (std::vector<int32_t>{kRunning}));
    session.SubmitLocalInput(0, &a, 1);
    session.SubmitLocalInput(0, &b, 1);
    session.ReadSyncedInputs(&out, 1, nullptr);
    // Two submissions in one frame are combined: 0x01 | 0x02 = 0x03.
    EXPECT_EQ(out, 0x03);
    // Ending the frame drops the combined input, so the next read gives 0 instead of repeating it.
    session.EndOfFrame();
    session.ReadSyncedInputs(&out, 1, nullptr);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(session.GetConfirmedFrame(), 0);
    PlayerSpec two;
    two.player = 2;
    int32_t queue = -1;
    // A single-player session has no player 2.
    EXPECT_EQ(session.RegisterPlayer(two, &queue), kPlayerOutOfRange);

    ToyGame manual(&session, 1, false);
    // The same session object is used again, so the first back end is closed before another is
    // created.
    session.Close();
    session.CreateSinglePlayer(&manual, false, true);
    session.Poll();
    // With the last argument true, Poll alone does not start the game; StartGame is also refused
    // until preferences have been set.
    EXPECT_TRUE(manual.events.empty());
    EXPECT_EQ(session.StartGame(), kNotAllowedNow);
    uint8_t prefs[3] = {1, 2, 3};
    // The size is a false claim about a 3-byte array, so it has to be rejected before any byte is
    // read.
    EXPECT_EQ(session.SetPlayerPrefs(prefs, 801), kPrefsTooLarge);
    EXPECT_EQ(session.SetPlayerPrefs(prefs, 3), kOk);
    EXPECT_EQ(session.StartGame(), kOk);
    session.Poll();
    // The preferences are reported before the start, so the game has them when it begins to run.
    EXPECT_EQ(manual.events, (std::vector<int32_t>{kPlayerPrefsReceived, kRunning}));
    EXPECT_EQ(session.SetInputFrameDelay(2), kUnsupported);
}

TEST(SessionObject, WithoutABackendEveryCallSaysSo) {
    RollbackSession session;
    EXPECT_EQ(session.Poll(), kNoSession);
    EXPECT_EQ(session.Close(), kNoSession);
    // -1 means no frame, since this call returns a frame number and has no room for an error code.
    EXPECT_EQ(session.GetConfirmedFrame(), -1);
    EXPECT_EQ(session.StartGame(), kNoSession);
}

// The harness: both toy games through both local back ends for 600 frames.
TEST(SyncTestBackend, ADeterministicGameRunsCleanAndOneReadingTheClockIsCaught) {
    struct Case {
        bool clock;
        bool expectMismatch;
    } cases[] = {{false, false}, {true, true}};
    // The clock game adds a call counter to the time it stores. That counter is not part of the
    // saved state, so a rerun stores a different value even within the same millisecond.
    for (const Case& c : cases) {
        ToyGame game(nullptr, 2, c.clock);
        RollbackSession session;
        game.session = &session;
        session.CreateSyncTest(&game, "toy", 2, 1, false, false);
        // Mismatches are reported on stderr. The capture ends before the checks, so their own
        // messages are not swallowed.
        testing::internal::CaptureStderr();
        // Inputs from 0 to 6 reach both direction bits of x and the part that is shifted into y.
        for (int f = 0; f < 600; ++f) game.Frame(static_cast<uint8_t>(f % 7));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(session.GetConfirmedFrame(), 599);
        // Every frame is re-run but the first: without a sync point the
        // frame one past "none" (-1) is frame 0.
        EXPECT_EQ(game.loads, 599);
        if (c.expectMismatch) {
            EXPECT_NE(err.find("Checksum for frame 2 does not match saved ("), std::string::npos) << err.substr(0, 200);
            EXPECT_EQ(game.compared, 599);
            ASSERT_GE(game.logged.size(), 2u);
            // A mismatch logs two states, the one from the first run and then the one from the
            // rerun.
            EXPECT_EQ(game.logged[0], "state-original.log");
            EXPECT_EQ(game.logged[1], "state-rollback.log");
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(game.compared, 0);
        }
    }
}

TEST(SyncTestBackend, TheFrameAfterASyncOnFrameIsNotChecked) {
    ToyGame game(nullptr, 1, true);
    RollbackSession session;
    game.session = &session;
    session.CreateSyncTest(&game, "toy", 1, 1, false, false);
    game.Frame(0);
    // This game differs on each rerun, so compared grows by one whenever a frame is really
    // checked.
    int compared = game.compared;
    session.SyncOnFrame(false);
    game.Frame(0);
    game.Frame(0);
    // Two frames after the sync point add nothing; checking starts again with the third.
    EXPECT_EQ(game.compared, compared);
    game.Frame(0);
    EXPECT_EQ(game.compared, compared + 1);
}

// The clock game is fine here because this back end never loads a state, so no frame is repeated
// that could differ.
TEST(SinglePlayerHarness, TheToyGameRunsSixHundredFramesUnrolled) {
    ToyGame game(nullptr, 1, true);
    RollbackSession session;
    game.session = &session;
    session.CreateSinglePlayer(&game, false, false);
    for (int f = 0; f < 600; ++f) game.Frame(1);
    EXPECT_EQ(game.loads, 0);
    EXPECT_EQ(session.GetConfirmedFrame(), 599);
}

// The log reads its environment once per process: each case runs in a
// freshly started copy of this program (the death tests' threadsafe style),
// with the log's standard output sent to stderr, which the case matches.
void LogTwoLines(const char* flag, bool toFile) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char dir[] = "/tmp/rollback-log-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) _exit(2);
    // The variables are set before the first log call, because that call fixes the settings for
    // the process.
    setenv("ggpo_log", flag, 1);
    if (toFile) setenv("ggpo_log_file", "TRUE", 1);
    // Flushing first keeps text already buffered for stdout from ending up in the redirected
    // stream.
    fflush(stdout);
    dup2(2, 1);
    Rollback_Log("first %d\n", 1);
    Rollback_Log("second\n");
    std::string name = "log-" + std::to_string(getpid()) + ".log";
    std::ifstream file(name);
    // The log file is looked for in the new directory, which is the current one. If it does not
    // exist the text stays empty and just the FILE: mark is printed.
    std::stringstream text;
    text << file.rdbuf();
    // rmdir removes empty directories only, so the file goes first.
    std::remove(name.c_str());
    rmdir(dir);
    fprintf(stderr, "FILE:%s", text.str().c_str());
    _exit(0);
}

TEST(RollbackLog, TheEnvironmentSwitchesItAndPicksTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The value 1 does not switch the log on; TRUE and true do.
    EXPECT_EXIT(LogTwoLines("1", false), testing::ExitedWithCode(0), "^FILE:$");
    EXPECT_EXIT(LogTwoLines("TRUE", false), testing::ExitedWithCode(0),
                "^0\\.00[0-9] : first 1\n[0-9]+\\.[0-9][0-9][0-9] : second\nFILE:$");
    EXPECT_EXIT(LogTwoLines("true", true), testing::ExitedWithCode(0),
                "^FILE:0\\.00[0-9] : first 1\n[0-9]+\\.[0-9][0-9][0-9] : second\n$");
}

// All four texts are 36 characters long, so length alone cannot decide. 36 hex digits without a
// dash fail, while 33 digits and three trailing dashes pass.
TEST(UserToken, TheThreeFormsAndNoTokenInTheMessages) {
    testing::internal::CaptureStdout();
    UserToken dashed = Rollback_CheckUserToken("01234567-89ab-cdef-0123-456789abcdef");
    UserToken undashed = Rollback_CheckUserToken("0123456789abcdef0123456789abcdef0123");
    UserToken odd = Rollback_CheckUserToken("0123456789abcdef0123456789abcdef0---");
    UserToken symbols = Rollback_CheckUserToken("0123456789abcdef0123456789abcdef012z");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dashed.valid);
    const uint8_t expect[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    EXPECT_EQ(memcmp(dashed.bytes, expect, 16), 0);
    EXPECT_FALSE(undashed.valid);
    EXPECT_TRUE(odd.valid);
    EXPECT_FALSE(symbols.valid);
    // One message for each rejected text, in call order, and neither repeats the text itself.
    EXPECT_EQ(out,
              "User token should be a valid UUID string. Wrong format: \n"
              "User token should be a valid UUID string. Uuid contains wrong symbols or has invalid length: \n");
}

TEST(HostAddress, DottedTextResolvesAndEmptyTextDoesNotMatch) {
    uint32_t address = 0;
    EXPECT_TRUE(Rollback_ParseAddress("10.0.0.1", &address));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
    // The bytes are checked in memory order, first part of the address first, so the test holds on
    // any byte order.
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[3], 1);
    EXPECT_FALSE(Rollback_ParseAddress("", &address));
}

}  // namespace
