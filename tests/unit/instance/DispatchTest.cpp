// Event dispatch: which handler runs with which current-event values,
// event_inherited up the chain, the nesting limit, the delivery rules while
// a room change is pending, delivery to all instances, and display names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_Global.h"
#include "InstanceTestEnv.h"
#include "tests/support/InstanceWorld.h"

namespace {

using Log = std::vector<std::string>;

// A handler that logs its event, with the words after the event as its text.
std::string Logging(const char* object, const char* event, const char* text, const char* then = "") {
    // Assembles one event section as source text: the header names object and event, and the body
    // pushes the text, converts it, logs it with a one-argument call and drops the result.
    // Whatever `then` holds is appended behind that, so a handler that goes on to raise or inherit
    // another event is logged before that other one.
    return std::string("[event ") + object + " " + event + "]\n    push.s \"" + text +
           "\"\n    conv.s.v\n    call.i test_log 1\n    popz.v\n" + then;
}

// Calls the inherited handler with no arguments and drops its result, so the fragment leaves
// nothing on the stack and can be appended to a handler body as it is.
const char* kInherit = "    call.i event_inherited 0\n    popz.v\n";

// A null error text reads as an empty string, so the tests can search the result after clearing
// the text without a null check of their own.
std::string LastError() {
    SharedString* text = Error_LastText();
    return text != nullptr ? SharedString_Text(text) : "";
}

class Dispatch : public InstanceTest {};

// Three objects in a chain handle the step, and the lower two pass it on with event_inherited. A
// log entry begins with the object that owns the running handler, then type and subtype, while
// self stays the one instance 100001 all the way up.
TEST_F(Dispatch, InheritedHandlersSeeTheirOwnerAndChainUpwards) {
    std::string source = "[object grand]\n[object parent]\nparent = grand\n[object child]\nparent = parent\n";
    source += Logging("grand", "step", "grand step") + Logging("parent", "step", "parent step", kInherit) +
              Logging("child", "step", "child step", kInherit) + Logging("parent", "alarm 2", "parent alarm", kInherit);
    ASSERT_TRUE(Load(source)) << output;
    InstanceWorld world(true);
    CInstance* child = world.AddInstance(100001, ObjectIndex("child"));
    // Neither of the two dispatches before the checks would set these three values, so finding
    // them again afterwards shows a restore and not a leftover.
    Current_Event_Object = -1;
    Current_Event_Type = 7;
    Current_Event_Number = 4;

    Perform_Event(child, child, EVENT_STEP, EVENT_STEP_NORMAL);
    EXPECT_EQ(g_TestLog, (Log{"child 3 0 self=100001 child step", "parent 3 0 self=100001 parent step",
                              "grand 3 0 self=100001 grand step"}));
    g_TestLog.clear();
    // The child has no alarm 2 handler, so the search climbs to parent and the entry names parent
    // as the owner. Its event_inherited then finds no alarm handler in grand and returns quietly,
    // which leaves one entry.
    Perform_Event(child, child, EVENT_ALARM, 2);
    EXPECT_EQ(g_TestLog, (Log{"parent 2 2 self=100001 parent alarm"})) << "an ancestor without the handler runs nothing";
    EXPECT_EQ(Current_Event_Object, -1) << "the caller's values come back";
    EXPECT_EQ(Current_Event_Type, 7);
    EXPECT_EQ(Current_Event_Number, 4);
    EXPECT_EQ(Event_NestingDepth, 0);

    g_TestLog.clear();
    // The search starts at the object given here and not at the instance's own object, so the step
    // handlers of child and parent are passed over although self is still the child instance.
    Perform_Event_Object(child, child, ObjectIndex("grand"), EVENT_STEP, EVENT_STEP_NORMAL);
    EXPECT_EQ(g_TestLog, (Log{"grand 3 0 self=100001 grand step"}));
}

TEST_F(Dispatch, EventInheritedOutsideAHandlerReports) {
    ASSERT_TRUE(Load(std::string("[object a]\n") + Logging("a", "other user1", "user", kInherit)));
    InstanceWorld world(true);
    CInstance* a = world.AddInstance(100001, 0);
    // The event named user1 is subtype USER0 + 1, which the log shows as 11, so USER0 is 10.
    Perform_Event(a, a, EVENT_OTHER, EVENT_OTHER_USER0 + 1);
    EXPECT_EQ(g_TestLog, (Log{"a 7 11 self=100001 user"})) << "no parent: nothing more, nothing reported";
    EXPECT_EQ(LastError().find("non-instance"), std::string::npos);
    // The text is global and outlives a call; clearing it makes sure that the search at the end
    // matches what the direct call reports.
    Error_SetLastText(nullptr);
    // With no current event object, event_inherited has no handler whose parent it could go on to.
    // That is the state the direct call below needs.
    Current_Event_Object = -1;
    Perform_Event(a, a, EVENT_CREATE, 0);  // no handler: nothing runs
    RValue result;
    RValue_InitUndefined(&result);
    BuiltinRoutine inherited = nullptr;
    // The routine is fetched from the built-in table and called as a plain function, because a
    // call made from a handler would have a current event again. If the name is not found the
    // pointer stays null and the assertion ends the test before the call.
    for (int32_t i = 0; i < Builtin_Count(); ++i)
        if (std::string(Builtin_Entry(i)->name) == "event_inherited") inherited = Builtin_Entry(i)->routine;
    ASSERT_NE(inherited, nullptr);
    inherited(result, a, a, 0, nullptr);
    EXPECT_NE(LastError().find("Attempt to dispatch event on non-instance object"), std::string::npos) << LastError();
}

// The handler logs first and then raises user event 0 on itself with no end condition, so the
// number of entries equals the number of handlers that ran. The outermost Perform_Event counts as
// the first: 32 entries are written, and the attempt at a 33rd reports the failure instead of
// running.
TEST_F(Dispatch, RecursionStopsAtThirtyTwoNestedHandlers) {
    // User event 0 logs and sends itself again.
    ASSERT_TRUE(Load(std::string("[object again]\n") +
                     Logging("again", "other user0", "in", "    push.i 0\n    conv.i.v\n    call.i event_user 1\n    popz.v\n")));
    InstanceWorld world(true);
    CInstance* a = world.AddInstance(100001, 0);
    Error_SetLastText(nullptr);
    Perform_Event(a, a, EVENT_OTHER, EVENT_OTHER_USER0);
    EXPECT_EQ(g_TestLog.size(), 32u);
    EXPECT_NE(LastError().find("PerformEvent recursion depth failure - check for infinite loops, check objects for "
                               "parenting"),
              std::string::npos)
        << LastError();
    // The counter is global, so a depth left above 0 would take nesting levels away from later
    // dispatches.
    EXPECT_EQ(Event_NestingDepth, 0) << "the depth unwinds";
}

// While a room change is pending only some events reach some instances.
TEST_F(Dispatch, DeliveryWhileARoomChangeIsPending) {
    // Both objects get a logging handler for all eight events in the table below, so a missing
    // entry comes from the delivery rule and not from a missing handler. The objects differ in the
    // persistent flag alone.
    std::string source = "[object plain]\n[object keeper]\npersistent = on\n";
    const char* events[] = {"create", "destroy", "alarm 0", "step", "other user0", "draw", "cleanup", "precreate"};
    for (const char* object : {"plain", "keeper"})
        for (const char* event : events) source += Logging(object, event, event);
    ASSERT_TRUE(Load(source)) << output;
    InstanceWorld world(true);
    CInstance* plain = world.AddInstance(100001, ObjectIndex("plain"));
    CInstance* keeper = world.AddInstance(100002, ObjectIndex("keeper"));
    // `plain` is the answer for the ordinary object in a room that is not persistent; in a
    // persistent room `inPersistentRoom` takes its place. `keeper` holds for both kinds of room.
    struct Row {
        int32_t type, subtype;
        bool plain, keeper, inPersistentRoom;
    };
    // Three groups come out: step and draw reach neither instance, clean-up reaches both, and the
    // other five events reach the persistent instance, plus the plain one once the room itself is
    // persistent.
    const Row rows[] = {
        {EVENT_CREATE, 0, false, true, true},  {EVENT_DESTROY, 0, false, true, true},
        {EVENT_ALARM, 0, false, true, true},   {EVENT_OTHER, 10, false, true, true},
        {EVENT_PRECREATE, 0, false, true, true}, {EVENT_STEP, 0, false, false, false},
        {EVENT_DRAW, 0, false, false, false},  {EVENT_CLEANUP, 0, true, true, true},
    };
    for (bool persistentRoom : {false, true}) {
        Run_Room->m_persistent = persistentRoom;
        for (const Row& row : rows) {
            // Set again for each row, because the second half of the loop body takes the pending
            // change away.
            PendingRoom = 3;
            g_TestLog.clear();
            Perform_Event(plain, plain, row.type, row.subtype);
            Perform_Event(keeper, keeper, row.type, row.subtype);
            bool plainWanted = persistentRoom ? row.inPersistentRoom : row.plain;
            // The two bools add up to the number of entries: for create that is 0 + 1 = 1 in an
            // ordinary room and 1 + 1 = 2 in a persistent one.
            EXPECT_EQ(g_TestLog.size(), size_t(plainWanted) + size_t(row.keeper))
                << "type " << row.type << (persistentRoom ? " in a persistent room" : "");
            PendingRoom = PENDING_ROOM_NONE;
            g_TestLog.clear();
            // The same instance and event with no change pending must log once, which shows that a
            // missing entry above was held back by the pending change.
            Perform_Event(plain, plain, row.type, row.subtype);
            EXPECT_EQ(g_TestLog.size(), 1u) << "type " << row.type << " with nothing pending";
        }
    }
}

TEST_F(Dispatch, NoRoomOrNoInstanceDeliversNothing) {
    ASSERT_TRUE(Load(std::string("[object a]\n") + Logging("a", "step", "step")));
    {
        // The inner block ends this world before the second one is made, so the two never overlap.
        InstanceWorld world(true);
        CInstance* a = world.AddInstance(100001, 0);
        // The pointer is kept and put back before the block ends, so the world is taken down with
        // the same Run_Room it had before the dispatch.
        CRoom* room = Run_Room;
        Run_Room = nullptr;
        Perform_Event(a, a, EVENT_STEP, 0);
        Run_Room = room;
        EXPECT_TRUE(g_TestLog.empty()) << "between rooms";
    }
    InstanceWorld world(true);
    Error_SetLastText(nullptr);
    // The global object is no instance, and the cast merely gets it past the parameter type.
    // Dispatch has to tell this from the object itself, report it and run no handler.
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    Perform_Event(global, global, EVENT_STEP, 0);
    EXPECT_TRUE(g_TestLog.empty());
    EXPECT_NE(LastError().find("Attempt to dispatch event on non-instance object"), std::string::npos) << LastError();
}

// The expected order b, a, b follows the room's list; a pass that went object by object would put
// the two b entries side by side.
TEST_F(Dispatch, AllInstancesInListOrderSkippingInactiveOnes) {
    ASSERT_TRUE(Load(std::string("[object a]\n[object b]\n") + Logging("a", "other room_start", "a") +
                     Logging("b", "other room_start", "b")));
    InstanceWorld world(true);
    world.AddInstance(100001, 1);
    // The flags on 100002, 100004 and 100005 are set directly and not through the calls that
    // destroy or deactivate, so the pass itself has to skip these instances. Each carries a
    // different flag, so each is tested on its own.
    world.AddInstance(100002, 0)->m_Instflags |= INSTFLAG_MARKED;
    world.AddInstance(100003, 0);
    world.AddInstance(100004, 1)->m_Instflags |= INSTFLAG_DEACTIVATED;
    world.AddInstance(100005, 1)->m_Instflags |= INSTFLAG_DESTROY_PENDING;
    world.AddInstance(100006, 1);
    Perform_Event_All(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    EXPECT_EQ(g_TestLog, (Log{"b 7 4 self=100001 b", "a 7 4 self=100003 a", "b 7 4 self=100006 b"}));
    g_TestLog.clear();
    PendingRoom = 1;
    Perform_Event_All(EVENT_OTHER, EVENT_OTHER_ROOM_START);
    EXPECT_TRUE(g_TestLog.empty()) << "nothing while a change is pending at the start";
}

TEST_F(Dispatch, PassesRunTheHandlerOfTheObjectAnInstanceWasChangedTo) {
    std::string source = "[object a]\n[object b]\n";
    for (const char* object : {"a", "b"}) {
        source += Logging(object, "step", object) + Logging(object, "alarm 0", object);
    }
    ASSERT_TRUE(Load(source)) << output;
    InstanceWorld world(true);
    CInstance* kept = world.AddInstance(100001, 0);
    CInstance* changed = world.AddInstance(100002, 0);
    // A count of 1 reaches 0 in the first alarm pass, so both instances ring in the single pass
    // below.
    for (CInstance* instance : {kept, changed}) instance->SetAlarm(0, 1);
    changed->ChangeObject(1);  // still in a's lists until the deferred changes

    // Both passes run before the deferred changes, while `changed` is still found through a's
    // lists. The handler must nevertheless come from its current object: the entries for 100002
    // start with b, and it appears once per pass, not once under either object.
    Run_PerformStep(EVENT_STEP_NORMAL);
    Run_PerformAlarms();
    EXPECT_EQ(g_TestLog, (Log{"a 3 0 self=100001 a", "b 3 0 self=100002 b", "a 2 0 self=100001 a",
                              "b 2 0 self=100002 b"}));
    // Applies the list move that ChangeObject left open while the world still exists.
    Run_ProcessDeferredChanges();
}

TEST(EventNames, DisplayNamesAsErrorReportsShowThem) {
    struct Row {
        int32_t type, subtype;
        const char* text;
    };
    // The texts are compared in full, so the leading space for types 3 and 4 counts, as does the
    // number joined straight to the word. Type 7 splits by subtype: 59 still falls under Other
    // Event and 64 under Async Event, each with an unknown text of its own. User events show their
    // distance from subtype 10, so 25 reads as 15.
    const Row rows[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 11, "Alarm Event for alarm 11"},
        {3, 1, " Step Event1"},
        {5, 65, "Keyboard Event for A-key Key"},
        {5, 1, "Keyboard Event for <any key> Key"},
        {9, 100, "Key Press Event for Keypad-4 Key"},
        {10, 123, "Key Release Event for F12 Key"},
        {10, 200, "Key Release Event for <unknown> Key"},
        {6, 28, "Mouse Event for Joystick 1 Button 8"},
        {6, 12, "Mouse Event for <unknown>"},
        {6, 61, "Mouse Event for Mouse Wheel Down"},
        {6, 62, "Mouse Event for <unknown>"},
        {7, 25, "Other Event: User Defined 15"},
        {7, 30, "Other Event: Close Button"},
        {7, 58, "Other Event: Animation Update"},
        {7, 59, "Other Event: <unknown>"},
        {7, 75, "Async Event: System Event"},
        {7, 80, "Async Event: Audio Playback Ended"},
        {7, 64, "Async Event: <unknown>"},
        {8, 64, "Draw Event"},
        {12, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {4, 99999, " Step Event<undefined>"},
    };
    for (const Row& row : rows) EXPECT_STREQ(Event_GetDisplayName(row.type, row.subtype), row.text);
    EXPECT_STREQ(Event_GetKeyName(111), "Keypad /");
    EXPECT_STREQ(Event_GetKeyName(48), "0-key");
    EXPECT_STREQ(Event_GetStepName(2), "End");
    // A step subtype without a name of its own gives an empty string and not null, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(Event_GetStepName(0), "");
}

} // namespace

// A step pass delivers to the instances that were active when it began,
// each with itself as self, whatever a handler earlier in the pass does to
// the others: object `first` (one instance, handled first) acts, then logs;
// the three instances of `a` log.
TEST_F(Dispatch, StepPassReachesTheInstancesLeftActiveByEarlierHandlers) {
    auto call = [](int32_t argument, const char* function) {
        return "    push.i " + std::to_string(argument) + "\n    conv.i.v\n    call.i " + function + " 1\n    popz.v\n";
    };
    // Arguments are pushed last one first: the 1 is the object index of `a`, and the three zeros
    // are depth, y and x. The new instance would therefore have a step handler and show up in the
    // log if the running pass took it in.
    const std::string create =
        "    push.i 1\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 0\n"
        "    conv.i.v\n    call.i instance_create_depth 4\n    popz.v\n";
    struct Row {
        const char* what;
        std::string action;
        Log log;
    };
    // An instance that `first` destroys or deactivates is left out although it was active when the
    // pass began, and one created during the pass is not visited by it. After destroying itself
    // `first` still logs, because its handler runs on to the end.
    const Row rows[] = {
        {"nothing", "", {"first 3 0 self=100001 first", "a 3 0 self=100002 a", "a 3 0 self=100003 a", "a 3 0 self=100004 a"}},
        {"destroys the second of a", call(100003, "instance_destroy"),
         {"first 3 0 self=100001 first", "a 3 0 self=100002 a", "a 3 0 self=100004 a"}},
        {"deactivates a", call(1, "instance_deactivate_object"), {"first 3 0 self=100001 first"}},
        {"creates an instance", create,
         {"first 3 0 self=100001 first", "a 3 0 self=100002 a", "a 3 0 self=100003 a", "a 3 0 self=100004 a"}},
        {"destroys itself", "    call.i instance_destroy 0\n    popz.v\n",
         {"first 3 0 self=100001 first", "a 3 0 self=100002 a", "a 3 0 self=100003 a", "a 3 0 self=100004 a"}},
    };
    for (const Row& row : rows) {
        // The action has to run before the log call, but Logging returns header and body in one
        // piece. So the header is written here, the action follows, and substr cuts the same
        // header off Logging's text by its length. With an empty action the result equals
        // Logging's own output.
        const std::string source = "[object first]\n[object a]\n[event first step]\n" + row.action +
                                   Logging("first", "step", "first").substr(std::string("[event first step]\n").size()) +
                                   Logging("a", "step", "a");
        ASSERT_TRUE(Load(source)) << output;
        InstanceWorld world(true);
        world.AddInstance(100001, ObjectIndex("first"));
        for (int32_t id : {100002, 100003, 100004}) world.AddInstance(id, ObjectIndex("a"));
        Run_PerformStep(EVENT_STEP_NORMAL);
        EXPECT_EQ(g_TestLog, row.log) << row.what;
        g_TestLog.clear();
        Run_PerformStep(EVENT_STEP_BEGIN);
        EXPECT_TRUE(g_TestLog.empty()) << row.what << ": no handler, nothing runs";
        // Carries out what the action left deferred while this row's world still exists; the next
        // row loads its own source and builds a new world.
        Run_ProcessDeferredChanges();
    }
}

// A step pass run while native code runs something with arguments of its
// own: each handler sees those arguments as the running function's, and
// what it stores into one is what the next handler reads and what the
// native caller has afterwards. Each of the three instances adds 1 to
// argument0 and logs it.
TEST_F(Dispatch, StepPassWhileAFunctionWithArgumentsRunsSharesThem) {
    // The handler stores the sum and then reads argument0 a second time for the log, so the logged
    // number is what the argument holds after the store and not a value left on the stack.
    const std::string source =
        "[object a]\n[event a step]\n    push.v arg.argument0\n    push.i 1\n    add.i.v\n"
        "    pop.v.v arg.argument0\n    push.v arg.argument0\n    call.i string 1\n    call.i test_log 1\n"
        "    popz.v\n";
    ASSERT_TRUE(Load(source)) << output;
    struct Row {
        const char* what;
        int32_t count;
        Log log;
        double after;
    };
    // Starting from 5, the three instances log 6, 7 and 8, and the caller is left with 8. A
    // private copy for each handler would give 6 three times and leave the caller's 5.
    const Row rows[] = {
        {"one argument", 1, {"a 3 0 self=100001 6", "a 3 0 self=100002 7", "a 3 0 self=100003 8"}, 8},
        {"two arguments", 2, {"a 3 0 self=100001 6", "a 3 0 self=100002 7", "a 3 0 self=100003 8"}, 8},
    };
    for (const Row& row : rows) {
        InstanceWorld world(true);
        for (int32_t id : {100001, 100002, 100003}) world.AddInstance(id, ObjectIndex("a"));
        RValue args[2];
        RValue_InitReal(&args[0], 5);
        // With a count of 1 this second value is not handed over at all; with a count of 2 it is
        // an argument that no handler writes. It must still be 40 in both rows.
        RValue_InitReal(&args[1], 40);
        {
            // Makes the first `count` entries of args the running function's arguments while the
            // scope object lives. The braces end it before the checks, so these read the caller's
            // own array after the arguments were withdrawn.
            VMNativeArgumentsScope scope(args, row.count);
            Run_PerformStep(EVENT_STEP_NORMAL);
        }
        EXPECT_EQ(g_TestLog, row.log) << row.what;
        EXPECT_EQ(args[0].real, row.after) << row.what;
        EXPECT_EQ(args[1].real, 40) << row.what << ": an argument no handler stores into stays";
        g_TestLog.clear();
    }
}

// Each alarm pass counts every set alarm down by one and rings those that
// reach 0; one at 0 goes to -1 without ringing again.
TEST_F(Dispatch, AlarmPassCountsDownAndRingsAtZero) {
    ASSERT_TRUE(Load(std::string("[object a]\n") + Logging("a", "alarm 3", "rings")));
    InstanceWorld world(true);
    struct Row {
        int32_t id, ticks, after;
        bool rings;
    };
    // Ticks before and after one pass: 1 goes to 0 and rings, 2 and 5 just lose one, and 0 goes to
    // -1 silently. -1 is the resting value, which the pass leaves alone, so it does not run on to
    // -2.
    const Row rows[] = {
        {100001, 1, 0, true}, {100002, 2, 1, false}, {100003, 0, -1, false}, {100004, -1, -1, false},
        {100005, 5, 4, false},
    };
    std::vector<CInstance*> instances;
    for (const Row& row : rows) {
        // Added in row order, so index i means the same instance in `instances` and `rows` when
        // the results are checked.
        instances.push_back(world.AddInstance(row.id, 0));
        instances.back()->SetAlarm(3, row.ticks);
    }
    CInstance* unset = world.AddInstance(100006, 0);  // never set: no alarm record
    Run_PerformAlarms();
    Log wanted;
    for (const Row& row : rows)
        if (row.rings) wanted.push_back("a 2 3 self=" + std::to_string(row.id) + " rings");
    EXPECT_EQ(g_TestLog, wanted);
    for (size_t i = 0; i < instances.size(); ++i) EXPECT_EQ(instances[i]->GetAlarm(3), rows[i].after) << rows[i].id;
    // An alarm without a record reads as -1, the same as one that was set to -1, so the value
    // alone does not tell the two apart.
    EXPECT_EQ(unset->GetAlarm(3), -1);
    EXPECT_EQ(unset->i_alarms, nullptr) << "counting makes no record";
}
