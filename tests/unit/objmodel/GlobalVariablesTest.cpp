// Built-in global variables: their place in the table after the instance
// variables, and the side effects and refusals of their setters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/CInstance.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Object/Event_Perform.h"
#include "ObjModelTestSupport.h"
#include "VMAsm.h"
#include "tests/support/InstanceWorld.h"

using namespace objmodel_test;

namespace {

// Builds the whole built-in variable table before each test and frees it afterwards, then finds
// entries by name and reads or writes them with a null instance. A setter is judged by three
// things: its bool result, the text left in LastError(), and the value read back. Tests that need
// objects or instances make their own InstanceWorld, and the event test runs small assembled
// handlers that record into a global vector.
class GlobalVariables : public ::testing::Test {
protected:
    void SetUp() override {
        Variable_BuiltIn_Init();
        ResetErrors();
    }
    void TearDown() override {
        // Other tests register the instance variables alone.
        Variable_BuiltIn_Free();
    }

    // A missing name is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    int32_t Id(const char* name) {
        int32_t id = Variable_BuiltIn_Find(name);
        EXPECT_GE(id, 0) << name;
        return id;
    }
    // Returns the raw real field, so it suits number variables only; texts go through ReadText.
    double Read(const char* name, int32_t index = NO_INDEX) {
        Value out;
        EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, Id(name), index, &out.v)) << name;
        return out.v.real;
    }
    // A value of another kind gives a marker text, so the caller's comparison fails with a
    // readable message.
    std::string ReadText(const char* name) {
        Value out;
        Variable_BuiltIn_Get(nullptr, Id(name), NO_INDEX, &out.v);
        return (out.v.kind & KIND_MASK) == KIND_STRING ? out.Text() : "<not a string>";
    }
    // Hands back the setter's result unchecked, since some tests expect a refusal.
    bool Write(const char* name, double d) {
        Value v(d);
        return Variable_BuiltIn_Set(nullptr, Id(name), NO_INDEX, &v.v);
    }
};

// Rows count from 1 after the 91 instance variables: index = 90 + row.
TEST_F(GlobalVariables, TablePositions) {
    EXPECT_EQ(g_BuiltinInstanceVariableCount, 91);
    // Worked example: argument0 is row 3, so 90 + 3 = 93, and argument15 follows fifteen places
    // later at 108.
    struct { const char* name; int32_t index; } rows[] = {
        {"argument_relative", 91}, {"argument", 92},        {"argument0", 93},   {"argument15", 108},
        {"argument_count", 109},   {"infinity", 115},       {"room", 116},       {"health", 123},
        {"program_directory", 131}, {"instance_count", 132}, {"view_camera", 157}, {"mouse_x", 158},
        {"caption_health", 172},   {"fps", 173},            {"current_second", 182}, {"event_action", 186},
        {"error_last", 188},       {"audio_bus_main", 191}, {"os_type", 192},    {"browser_height", 197},
        {"rollback_current_frame", 198}, {"rollback_api_server", 203},
        {"wallpaper_config", 204}, {"wallpaper_subscription_data", 205},
    };
    for (const auto& row : rows) EXPECT_EQ(Variable_BuiltIn_Find(row.name), row.index) << row.name;
    // 91 instance variables and 115 rows make 206, so the last index is 205.
    EXPECT_EQ(g_BuiltinVariableCount, 206);
}

std::vector<int32_t> g_eventsSeen;

// Notes the event number current while the handler runs, so the vector shows both the order and
// any repeat.
void F_RecordEventNumber(RValue&, CInstance*, CInstance*, int, RValue*) { g_eventsSeen.push_back(Current_Event_Number); }

TEST_F(GlobalVariables, LivesAndHealthSendTheirEventOnce) {
    // One instance whose object handles No More Lives (7, 6) and No More Health (7, 9).
    InstanceWorld world;
    CObject* object = world.AddObject(0, "watcher");
    BuiltinId("test_record_event_number", F_RecordEventNumber);
    for (int32_t subtype : {6, 9}) {
        auto* handler = new CEvent();  // the object frees it with its code
        handler->owner = 0;
        handler->code = objmodel_test::BuildCode(R"(
    call.i test_record_event_number 0
    popz.v)");
        // The handler is linked twice: into the object's own list, which frees it, and into
        // m_Events, where it is keyed by type and subtype.
        handler->nextOwned = object->m_pOwnEvents;
        object->m_pOwnEvents = handler;
        object->m_Events.Insert(Event_Key(EVENT_OTHER, subtype), handler);
    }
    world.AddInstance(100001, 0);
    g_eventsSeen.clear();

    // Starts above zero, so that the next write is a drop from 1 to 0.
    Write("lives", 1);
    Write("lives", 0);
    EXPECT_EQ(g_eventsSeen, (std::vector<int32_t>{6}));
    Write("lives", -1);
    EXPECT_EQ(g_eventsSeen, (std::vector<int32_t>{6})) << "from 0 to -1 sends nothing";
    // 0.5 is still above zero and sends nothing; -2.5 passes zero without landing on it and still
    // sends event 9.
    Write("health", 0.5);
    Write("health", -2.5);
    EXPECT_EQ(g_eventsSeen, (std::vector<int32_t>{6, 9}));
    EXPECT_EQ(Read("health"), -2.5);
    Write("lives", 2.5);
    EXPECT_EQ(Read("lives"), 2) << "rounded, halves to even";
}

TEST_F(GlobalVariables, SettersRefuseOrIgnoreBadValues) {
    // A known value first, so the read below shows that the refused write changed nothing.
    Write("room_speed", 30);
    // 0.4 is above zero yet gets the <= 0 message, so the check is not made on the raw number.
    EXPECT_FALSE(Write("room_speed", 0.4));
    EXPECT_NE(LastError().find("Trying to set the room speed to a value <= 0."), std::string::npos) << LastError();
    EXPECT_EQ(Read("room_speed"), 30);
    Write("mouse_button", 2);
    // An out-of-range button is dropped and the earlier 2 stays.
    Write("mouse_button", 9);
    EXPECT_EQ(Read("mouse_button"), 2);
    Write("keyboard_key", 300);
    EXPECT_EQ(Read("keyboard_key"), 0);
    EXPECT_FALSE(Write("fps", 3)) << "read-only";
    EXPECT_FALSE(Write("instance_count", 3));
}

TEST_F(GlobalVariables, InstanceIdsAndTexts) {
    InstanceWorld world;
    EXPECT_EQ(Read("instance_id", 0), -4);
    world.AddInstance(100005, -1);
    // A deactivated instance is neither counted nor indexed: index 1 gives 100007 and index 2 is
    // already past the end, which reads as -4.
    world.AddInstance(100006, -1)->m_Instflags |= INSTFLAG_DEACTIVATED;
    world.AddInstance(100007, -1);
    EXPECT_EQ(Read("instance_count"), 2);
    EXPECT_EQ(Read("instance_id", 1), 100007);
    EXPECT_EQ(Read("instance_id", 2), -4);
    EXPECT_EQ(Read("instance_id", -1), -4);

    Value text("abc");
    Variable_BuiltIn_Set(nullptr, Id("keyboard_lastchar"), NO_INDEX, &text.v);
    EXPECT_EQ(ReadText("keyboard_lastchar"), "a");
    // Counted after the keyboard_lastchar write, so the difference below comes from the caption
    // alone.
    int32_t before = SharedString_RefCount(text.v.str);
    Variable_BuiltIn_Set(nullptr, Id("caption_lives"), NO_INDEX, &text.v);
    EXPECT_EQ(SharedString_RefCount(text.v.str), before + 1) << "the caption shares the record";
    EXPECT_EQ(ReadText("caption_lives"), "abc");
    Value other("xyz");
    // Replacing the caption must release the old text, which brings its count back to where it
    // was.
    Variable_BuiltIn_Set(nullptr, Id("caption_lives"), NO_INDEX, &other.v);
    EXPECT_EQ(SharedString_RefCount(text.v.str), before);

    for (const char* dir : {"working_directory", "program_directory"}) {
        std::string t = ReadText(dir);
        ASSERT_FALSE(t.empty()) << dir;
        EXPECT_EQ(t.back(), '/') << dir;
    }
    Write("error_occurred", 0.7);
    EXPECT_EQ(Read("error_occurred"), 1);
    Write("error_occurred", 0.2);
    EXPECT_EQ(Read("error_occurred"), 0);
}

}  // namespace
