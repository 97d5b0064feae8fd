// Rollback input definitions and the per-player struct, the session events
// as the game handles them, and the state summary and diff, in a loaded game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "multiplayer/RollbackGameDiagnostics.h"
#include "multiplayer/RollbackGameInput.h"
#include "multiplayer/RollbackGameState.h"
#include "multiplayer/RollbackGameStateBytes.h"
#include "tests/unit/rollbackgame/RollbackRoomTest.h"

namespace {

const char* const kInputGame = R"(
[object obj_player]
managed = on
[room rm_one]
layer = Instances instances depth 0
)";

class RollbackGameTest : public RollbackRoomTest {
protected:
    RollbackGameTest() : RollbackRoomTest(kInputGame) {}
    void SetUp() override {
        RollbackRoomTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so this stops the rest from
        // using a game that was not loaded.
        if (HasFatalFailure()) return;
        player = Object_FindByName("obj_player");
        // The rollback state and the key table are globals that outlive a test, so both start
        // fresh here.
        g_Rollback = RollbackScriptState();
        memset(g_InputState.keyDown, 0, sizeof g_InputState.keyDown);
        // Dropping the text printed while loading keeps later searches to what the test itself
        // causes.
        output.clear();
    }
    void TearDown() override {
        // The rollback data is cleared while the loaded game still exists.
        RollbackInput_Clear();
        g_Rollback = RollbackScriptState();
        RollbackRoomTest::TearDown();
    }
    // A struct whose members are numbers or arrays of numbers.
    static ZZObjectBase* Definition(RValue* holder, std::vector<std::pair<const char*, std::vector<double>>> members) {
        ZZObjectBase* s = Struct_NewPlain(holder);
        for (auto& [name, codes] : members) {
            if (codes.size() == 1) {
                s->AddReal(name, codes[0]);
                continue;
            }
            RValue array;
            RValue_NewSizedArray(&array, static_cast<int32_t>(codes.size()));
            for (size_t i = 0; i < codes.size(); ++i) RValue_InitReal(&array.arr->items[i], codes[i]);
            s->AddValue(name, &array);
            RValue_Free(&array);
        }
        return s;
    }
    // One frame of input for every player, as the session hands it in.
    static void Frame(std::vector<uint8_t> all) {
        RollbackInput_CurrentAll() = std::move(all);
        RollbackInput_Rotate();
    }
    static double Member(RValue* s, const char* name) {
        RValue* m = s->obj->FindMember(name);
        // A missing member gives -999, which cannot be mistaken for a real 0, 1 or axis value.
        return m != nullptr ? RValue_ToReal(m) : -999;
    }

    int32_t player = -1;
};

TEST_F(RollbackGameTest, CodesSortIntoBitsAndTheFirstNonZeroValueOfALabelWins) {
    RValue def;
    // [32, 87] and 37 sort to 32, 37, 87: 3 bits, 1 byte.
    ASSERT_TRUE(RollbackInput_Define(Definition(&def, {{"fire", {32, 87}}, {"left", {37}}})));
    EXPECT_EQ(RollbackInput_Size(), 1);
    RollbackInput_Resize(1);
    g_InputState.keyDown[87] = 1;
    std::vector<uint8_t> local = RollbackInput_ReadLocal();
    EXPECT_EQ(local, std::vector<uint8_t>{0x04});  // code 87 owns bit 2
    // An idle frame comes first so that the next one has something to differ from and counts as a
    // press.
    Frame({0x00});
    Frame(local);
    RValue s;
    RollbackInput_BuildStruct(&s, 0, false);
    // fire owns bits 0 and 2. Key 32 is up, so its bit 0 is zero and the value comes from bit 2.
    EXPECT_EQ(Member(&s, "fire"), 1);
    EXPECT_EQ(Member(&s, "fire_pressed"), 1);
    EXPECT_EQ(Member(&s, "left"), 0);
    RValue_Free(&s);
    // The same record a second time means the key is held, which is no longer a press.
    Frame(local);
    RollbackInput_BuildStruct(&s, 0, false);
    EXPECT_EQ(Member(&s, "fire_pressed"), 0);
    RValue_Free(&s);
    Frame({0x00});
    RollbackInput_BuildStruct(&s, 0, false);
    // Bit 2 goes from 1 to 0 between the last two frames.
    EXPECT_EQ(Member(&s, "fire_released"), 1);
    RValue_Free(&s);
    RValue_Free(&def);
}

// The 9-bit axis value of a record whose codes are 32, 32, 32785: bits 0
// and 1 the keys, then the axis most significant bit first from bit 2.
uint32_t AxisBits(const std::vector<uint8_t>& record) {
    // Joins the first two bytes with the second one on top, because the axis takes bits 2 to 10
    // and crosses the byte border. The record must therefore have at least two bytes.
    uint32_t bits = record[0] | record[1] << 8;
    uint32_t axis = 0;
    // The first bit read is pushed up by the later ones and ends as bit 8 of the result.
    for (int i = 0; i < 9; ++i) axis = axis << 1 | ((bits >> (2 + i)) & 1);
    return axis;
}

TEST_F(RollbackGameTest, AnAxisPacksFromTheFirstPadAndRepeatsAreReported) {
    RValue def;
    // The repeated 32 is reported, but the definition is still accepted.
    ASSERT_TRUE(RollbackInput_Define(Definition(&def, {{"stick", {32785}}, {"jump", {32}}, {"again", {32}}})));
    EXPECT_NE(output.find("Input definition contains constant 32 twice which is not allowed."), std::string::npos)
        << output;
    // 9 + 1 + 1 bits: 2 bytes, the repeated code still owning its bit.
    EXPECT_EQ(RollbackInput_Size(), 2);
    RollbackInput_Resize(1);
    // Without a pad the axis stays 0.
    EXPECT_EQ(AxisBits(RollbackInput_ReadLocal()), 0u);
    CGamepad pad(16, 4);
    pad.SetConnected(true);
    Gamepad_SetCount(1);
    Gamepad_Set(0, &pad);
    struct Case {
        float axis;
        uint32_t packed;
        double read;
    } cases[] = {{0.0f, 250, 0.0}, {-1.0f, 0, -1.0}, {1.0f, 500, 1.0}};
    // The packed value is (axis + 1) * 250, so -1 gives 0, 0 gives 250 and 1 gives 500, which fits
    // the 511 that 9 bits can hold. Reading reverses it: 500 / 250 - 1 = 1.
    for (const Case& c : cases) {
        float buttons[16] = {};
        float axes[4] = {c.axis, 0, 0, 0};
        pad.SetValues(buttons, axes);
        pad.SetValues(buttons, axes);
        std::vector<uint8_t> local = RollbackInput_ReadLocal();
        EXPECT_EQ(AxisBits(local), c.packed) << c.axis;
        Frame(local);
        RValue s;
        RollbackInput_BuildStruct(&s, 0, false);
        EXPECT_DOUBLE_EQ(Member(&s, "stick"), c.read) << c.axis;
        RValue_Free(&s);
    }
    // pad is a local object, so its slot is emptied before the test ends and leaves no dangling
    // pointer.
    Gamepad_Set(0, nullptr);
    RValue_Free(&def);
}

TEST_F(RollbackGameTest, TheDefaultIsTwelveKeysInTwoBytesAndOversizedDefinitionsAreRefused) {
    RollbackInput_SetDefault();
    // 12 bits round up to 2 bytes.
    EXPECT_EQ(RollbackInput_Size(), 2);
    RValue def;
    // 250 keys of a bit each: 32 bytes, more than a record holds.
    std::vector<double> keys;
    // Codes 6 to 255 are 250 keys, and 250 / 8 = 31.25 rounds up to 32 bytes.
    for (int code = 6; code < 256; ++code) keys.push_back(code);
    EXPECT_FALSE(RollbackInput_Define(Definition(&def, {{"k", keys}})));
    // A refused definition leaves the one before it in force.
    EXPECT_EQ(RollbackInput_Size(), 2);
    EXPECT_NE(output.find("rollback_define_input: the input definition needs 32 bytes, more than the 30 an input holds."),
              std::string::npos)
        << output;
    RValue_Free(&def);
}

TEST_F(RollbackGameTest, APlayerPastTheCountIsOutOfRange) {
    RollbackInput_SetDefault();
    // Four players have the ids 0 to 3, so 4 is the first one outside.
    RollbackInput_Resize(4);
    output.clear();
    RValue s;
    RollbackInput_BuildStruct(&s, 4, false);
    EXPECT_NE(output.find("Input player_id 4 is out of range."), std::string::npos);
    // The struct is still created, just without members, so callers can use s.obj after the error.
    EXPECT_EQ(s.obj->members == nullptr || s.obj->members->Count() == 0, true);
    RValue_Free(&s);
}

TEST_F(RollbackGameTest, MockInputsReadTheLocalDevicesAsBooleans) {
    // The definition lives for the whole run: each test gives its own.
    RValue keys;
    ASSERT_TRUE(RollbackInput_Define(Definition(&keys, {{"space", {32}}})));
    RValue_Free(&keys);
    RollbackInput_Resize(2);
    RValue def;
    RollbackInput_DefineMock(1, Definition(&def, {{"space", {32}}}));
    g_InputState.keyDown[32] = 1;
    g_InputState.keyPressed[32] = 1;
    // Both records are all zero, so a pressed space can only come from the mock definition and the
    // key table.
    Frame({0, 0});
    RValue s;
    // With true, player 1's values are read through the mock definition from the local keys, not
    // from the session's record.
    RollbackInput_BuildStruct(&s, 1, true);
    RValue* space = s.obj->FindMember("space");
    ASSERT_NE(space, nullptr);
    // The kind shows which way the value came: booleans from the mock, numbers from the record.
    EXPECT_EQ(space->kind & KIND_MASK, KIND_BOOL);
    EXPECT_EQ(Member(&s, "space"), 1);
    EXPECT_EQ(Member(&s, "space_pressed"), 1);
    RValue_Free(&s);
    // With false the record is used again, and its zero wins although the key is still down.
    RollbackInput_BuildStruct(&s, 1, false);
    space = s.obj->FindMember("space");
    ASSERT_NE(space, nullptr) << output;
    EXPECT_EQ(space->kind & KIND_MASK, KIND_NUMBER);
    EXPECT_EQ(RValue_ToReal(space), 0);
    RValue_Free(&s);
    RValue_Free(&def);
}

TEST_F(RollbackGameTest, SessionEventsLogSetStateAndRaiseTheRollbackEvent) {
    struct Case {
        SessionEvent event;
        const char* log;
        int64_t eventId;  // 0: no rollback event
    };
    SessionEvent syncing;
    syncing.code = kPeerSynchronizing;
    // Player 2 has finished step 1 of 5, which the message shows as 20%.
    syncing.u.synchronizing = {2, 1, 5};
    SessionEvent syncingLater = syncing;
    // At step 2 no text is printed, but the rollback event is still raised.
    syncingLater.u.synchronizing.count = 2;
    SessionEvent running;
    running.code = kRunning;
    SessionEvent wait;
    wait.code = kTimeSyncWait;
    wait.u.timesync.frames = 3;
    SessionEvent unknown;
    // A code the handler does not know is passed on as the event id, without a message.
    unknown.code = 1099;
    Case cases[] = {
        {syncing, "Synchronizing with player 2, progress: 20%\n", kPeerSynchronizing},
        {syncingLater, "", kPeerSynchronizing},
        {running, "Game is running! You are player 0.\n", 0},
        {wait, "", 0},
        {unknown, "", 1099},
    };
    g_Rollback.localPlayer = 0;
    g_Rollback.numPlayers = 1;
    g_Rollback.sessionKind = kSessionSinglePlayer;
    RollbackInput_SetDefault();
    for (const Case& c : cases) {
        output.clear();
        // Set back for each case, so an id left by the case before cannot hide that none was
        // raised.
        g_Rollback.eventId = 0;
        Rollback_OnSessionEvent(c.event);
        EXPECT_EQ(output, c.log) << c.event.code;
        EXPECT_EQ(g_Rollback.eventId, c.eventId) << c.event.code;
    }
    // These two are left behind by the running and the wait case, which raise no event.
    EXPECT_TRUE(g_Rollback.hasStarted);
    EXPECT_GT(g_Rollback.timeSyncDeadline, 0);

    SessionEvent relay;
    relay.code = kRelayConnected;
    relay.u.relayConnected = {1, 2, 120};
    Rollback_OnSessionEvent(relay);
    EXPECT_TRUE(g_Rollback.lateJoin);
    // A join frame of 120 marks a late join and moves the game to that frame.
    EXPECT_EQ(g_Rollback.currentFrame, 120);
    // Cleared by hand, so the next check shows that a join frame of -1 does not set it again.
    g_Rollback.lateJoin = false;
    relay.u.relayConnected.joinFrame = -1;
    Rollback_OnSessionEvent(relay);
    EXPECT_FALSE(g_Rollback.lateJoin);
    EXPECT_EQ(g_Rollback.currentFrame, 0);
}

TEST_F(RollbackGameTest, ADisconnectLeavesAManagedPlayerObjectDestroyPending) {
    g_Rollback.playerObject = player;
    g_Rollback.numPlayers = 1;
    g_Rollback.localPlayer = 0;
    g_Rollback.sessionKind = kSessionSinglePlayer;
    // -1 marks a player who has no object yet; creating the objects replaces it with an instance
    // id.
    g_Rollback.playerInstances[0] = -1;
    Rollback_CreatePlayerObjects();
    int32_t id = g_Rollback.playerInstances[0];
    CInstance* object = InstanceIdMap_Find(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(SharedString_Text(object->FindMember("player_name")->str)), "local player 0");
    // The event is handled as if during rollback, where a managed instance is only marked for
    // destruction. That is why object can still be read below.
    Run_SetRollbackActive(true);
    SessionEvent gone;
    gone.code = kPeerDisconnected;
    gone.u.disconnected.player = 0;
    Rollback_OnSessionEvent(gone);
    Run_SetRollbackActive(false);
    EXPECT_NE(object->m_Instflags & INSTFLAG_DESTROY_PENDING, 0u);
    // The player's entry is gone altogether, not set back to -1.
    EXPECT_EQ(g_Rollback.playerInstances.count(0), 0u);
    EXPECT_EQ(g_Rollback.eventId, kPeerDisconnected);
}

TEST_F(RollbackGameTest, WithoutThePlayerLayerNoObjectIsMadeAndTheLayerIsReportedOnce) {
    g_Rollback.playerObject = player;
    g_Rollback.playerLayerName = "Missing";
    // Two players are waiting for an object, so one message for both shows that the missing layer
    // is not reported per player.
    g_Rollback.playerInstances[0] = -1;
    g_Rollback.playerInstances[1] = -1;
    Rollback_CreatePlayerObjects();
    size_t first = output.find("Could not get the layer to create players.");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("Could not get the layer to create players.", first + 1), std::string::npos);
    EXPECT_EQ(g_Rollback.playerInstances[0], -1);
}

class RollbackDiffTest : public RollbackGameTest {
protected:
    // Writes the current state and copies the bytes out, because the writer that holds them ends
    // with this function. Two calls give a before and an after to compare.
    std::vector<uint8_t> Save() {
        StateBytesWriter writer;
        std::vector<int32_t> ids;
        Rollback_WriteState(writer, ids, nullptr, nullptr);
        return std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size());
    }
};

TEST_F(RollbackDiffTest, IdenticalStatesPrintOnlyTheFrameOfTheDiff) {
    room->AddInstance(player, 1, 0);
    std::vector<uint8_t> state = Save();
    output.clear();
    Rollback_DiffStates(state.data(), static_cast<int32_t>(state.size()), state.data(),
                        static_cast<int32_t>(state.size()));
    // With no difference the reported position is the full length of the state.
    EXPECT_EQ(output, "============= Diff =============\nDiff at byte position " + std::to_string(state.size()) +
                          "\n=========== End Diff ===========\n");
}

TEST_F(RollbackDiffTest, FieldsAndVariablesThatDifferAreNamedWithBothValues) {
    CInstance* instance = room->AddInstance(player, 1, 0);
    instance->AddReal("speedy", 0.1);
    instance->AddReal("label", 3);
    std::vector<uint8_t> base = Save();
    instance->SetPosition(2, 0);
    // Floats near 0.1 are about 7e-9 apart, so adding 1e-12 gives the same f32 value and no
    // difference may be reported.
    instance->AddReal("speedy", 0.1 + 1e-12);  // equal at f32 precision
    instance->AddReal("label", 4);
    std::vector<uint8_t> rollback = Save();
    output.clear();
    Rollback_DiffStates(base.data(), static_cast<int32_t>(base.size()), rollback.data(),
                        static_cast<int32_t>(rollback.size()));
    EXPECT_NE(output.find("Instance 0 (obj_player) diff in i_x: 1.000000 2.000000\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Instance 0 (obj_player) diff in varMap.label: 3.000000 4.000000\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("speedy"), std::string::npos) << output;
    // A second instance changes the count. The first one still differs from base in x and label,
    // but with unequal counts no instance is compared.
    room->AddInstance(player, 5, 0);
    std::vector<uint8_t> more = Save();
    output.clear();
    Rollback_DiffStates(base.data(), static_cast<int32_t>(base.size()), more.data(), static_cast<int32_t>(more.size()));
    EXPECT_NE(output.find("Diff in number of instances: 1 != 2\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Instance 0"), std::string::npos) << output;
}

TEST_F(RollbackDiffTest, TheDumpBreaksTheLineAfterEvery32Bytes) {
    // 40 bytes make one full line of 32 and a second of 8.
    std::vector<uint8_t> state(40, 0xAB);
    output.clear();
    Rollback_LogState(state.data(), static_cast<int32_t>(state.size()));
    std::string line32;
    for (int i = 0; i < 32; ++i) line32 += "ab ";
    EXPECT_NE(output.find("\n" + line32 + "\nab ab ab ab ab ab ab ab \n--------------------------\n"),
              std::string::npos)
        << output;
}

}  // namespace
