// The evdev driver against a fake kernel: which devices it accepts, the
// GUIDs and raw numbering it gives them, axis correction, hats, lost events,
// unplugging and replugging, what it costs per frame and what it leaves open.
#include <gtest/gtest.h>

#include "Files/IO/GamepadMapping.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/IO/IO.h"
#include "Files/IO/Linux/LinuxGamepad.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/RunnerTestEnv.h"
#include "tests/unit/gamepad/EvemuText.h"
#include "tests/unit/gamepad/FakeEvdevPort.h"
#include "tests/unit/gamepad/PadEvents.h"
#include <climits>
#include <optional>

namespace {

// A pad like most: four face buttons, shoulders, select/start/mode, two
// sticks, two analogue triggers and a hat.
EvemuDescription StandardPad() {
    EvemuDescription d;
    // Raw button numbers follow ascending key codes from 0x120 up, and the codes here are all in
    // that range, so BTN_SOUTH becomes b0, BTN_SELECT b6 and BTN_THUMBR b10 in kStandardMapping. A
    // key added in the middle would shift every number after it and break that mapping.
    d.keys = {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
    // The last number of each entry is the flat zone that axis correction uses. Hat codes are not
    // numbered as axes, so ABS_THROTTLE and ABS_RUDDER are raw axes 6 and 7, the two that the
    // mapping splits into a d-pad.
    d.axes = {{ABS_X, -32768, 32767, 16, 128}, {ABS_Y, -32768, 32767, 16, 128}, {ABS_Z, 0, 255, 0, 0},
              {ABS_RX, -32768, 32767, 16, 128}, {ABS_RY, -32768, 32767, 16, 128}, {ABS_RZ, 0, 255, 0, 0},
              {ABS_THROTTLE, -1, 1, 0, 0}, {ABS_RUDDER, -1, 1, 0, 0}, {ABS_HAT0X, -1, 1, 0, 0}, {ABS_HAT0Y, -1, 1, 0, 0}};
    return d;
}

// The standard pad's mapping; its d-pad is the two halves of axes 6 and 7.
const char* const kStandardMapping =
    "03000000577e00000100000000010000,Mapped Test Pad,a:b0,b:b1,x:b3,y:b2,back:b6,start:b7,guide:b8,"
    "leftshoulder:b4,rightshoulder:b5,leftstick:b9,rightstick:b10,leftx:a0,lefty:a1,lefttrigger:a2,rightx:a3,"
    "righty:a4,righttrigger:a5,dpup:-a7,dpdown:+a7,dpleft:-a6,dpright:+a6,platform:Linux,";

// Formats one script line, with the frame number as its whole seconds, because the fake clock
// counts frames. Event(2, EV_KEY, BTN_SOUTH, 1) gives "E: 2.000000 0001 0130 1": type and code in
// hex, value in decimal.
std::string Event(int frame, int type, int code, int value) {
    char line[64];
    std::snprintf(line, sizeof line, "E: %d.000000 %04x %04x %d\n", frame, type, code, value);
    return line;
}

// Gives each test its own fake kernel and a captured console. A test plugs its devices, calls
// LinuxGamepad_Init, which probes them, and then moves time with RunTo; the first update after a
// successful probe connects the pad. TearDown checks that shutdown returned every descriptor.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_console.emplace(&log);
        // The event queue outlives a single test, so leftovers are thrown away before a test
        // compares what its own pads post.
        TakePadEvents();
        // Only the mappings a test adds itself serve its pads.
        GamepadMapping_FreeAll();
    }
    void TearDown() override {
        // Must come before the descriptor check, since this closes the pads still open. It also
        // runs when a test has already shut the driver down itself, or, as in AxisCorrection,
        // never started it.
        LinuxGamepad_Shutdown();
        EXPECT_EQ(port.OpenDescriptors(), 0) << "descriptors left open at shutdown";
        EXPECT_EQ(port.calls.badClose, 0);
        TakePadEvents();
        m_console.reset();
    }

    // The port owns the device; the returned pointer is only for adjusting it, for example to make
    // requests fail, and that has to happen before LinuxGamepad_Init probes it.
    FakeEvdevDevice* Plug(int slot, const EvemuDescription& d, const std::string& script = "") {
        auto device = FakeEvdevDevice::FromText(EvemuText(d), script);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(device, nullptr);
        return port.Plug(slot, std::move(device));
    }
    // Runs the driver's update for frames up to `last`, the fake clock in step.
    void RunTo(int last) {
        // Continues from the port's current frame, so each frame is updated once, and asking for a
        // frame already reached does nothing.
        for (int f = port.Frame() + 1; f <= last; ++f) {
            port.SetFrame(f);
            LinuxGamepad_Update();
        }
    }

    FakeEvdevPort port;
    std::string log;

private:
    std::optional<RunnerConsoleCapture> m_console;
};

TEST_F(DriverTest, DevicesThatAreNoPadsAreTurnedDownAndLetGo) {
    struct Case {
        const char* what;
        EvemuDescription device;
        // The number part of the ioctl that the fake refuses. 0x20 is the query for event types,
        // hence nEVBIT=-1 in its message, while the key and axis queries still succeed with 96 and
        // 8 bytes.
        unsigned failingRequest;  // 0: none
        const char* message;
    };
    EvemuDescription onlyX = StandardPad();
    onlyX.axes = {{ABS_X, -100, 100, 0, 0}};
    EvemuDescription noKeys = StandardPad();
    noKeys.keys.clear();
    // Has every key and axis of a proper pad, so only its vendor and product numbers can get it
    // turned down.
    EvemuDescription keyboard = StandardPad();
    keyboard.vendor = 0x045e;
    keyboard.product = 0x0750;
    const Case cases[] = {
        {"only ABS_X", onlyX, 0, "Something not big enough 2\n"},
        {"no keys", noKeys, 0, "Something not big enough 2\n"},
        {"bits refused", StandardPad(), 0x20, "Something not big enough 1 : nEVBIT=-1, nKEYBIT=96, nABSBIT=8\n"},
        {"name refused", StandardPad(), _IOC_NR(EVIOCGNAME(0)), "Nae name\n"},
        {"id refused", StandardPad(), _IOC_NR(EVIOCGID), "no EBIOCGID\n"},
        {"excluded", keyboard, 0, "!!!!!Hmmmm we don't think this is a joystick!!!!!\n"},
    };
    for (const Case& c : cases) {
        FakeEvdevDevice* device = Plug(3, c.device);
        if (c.failingRequest != 0) device->failingRequests.insert(c.failingRequest);
        log.clear();
        LinuxGamepad_Init();
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(log.find("looks like a joystick"), std::string::npos) << c.what;
        EXPECT_EQ(port.OpenDescriptors(), 0) << c.what;
        // Drops the calls made by Init, so that the counts below belong to the 40 updates alone.
        port.TakeCalls();
        RunTo(port.Frame() + 40);
        const FakeEvdevCalls calls = port.TakeCalls();
        EXPECT_FALSE(Gamepad_Get(3)->IsConnected()) << c.what;
        EXPECT_EQ(calls.read, 0) << c.what;
        EXPECT_EQ(calls.access, 40) << c.what;  // the rejected node is watched, not re-probed
        // Each update offers one of the 32 slots an open attempt. In the first case, frames 1 to
        // 40, slot 3 has its turn at 3 and 35, and both pass without an open, leaving 38.
        EXPECT_EQ(calls.open, 40 - 2) << c.what;  // slot 3 is never retried while its node stays
        LinuxGamepad_Shutdown();
    }
    EXPECT_TRUE(TakePadEvents().empty());
}

TEST_F(DriverTest, GuidsAndDescriptions) {
    struct Case {
        const char* name;
        uint16_t vendor, product;
        bool unterminated;
        const char* guid;
        std::string description;
    };
    // With vendor and product both non-zero, the GUID holds bus, vendor, product and version, each
    // low byte first: 0x1234 appears as 3412. If either is zero, up to 12 bytes of the name follow
    // the bus instead, cut off or filled with zeros.
    const Case cases[] = {
        {"Some Pad", 0x1234, 0x5678, false, "03000000341200007856000000010000", "Some Pad"},
        {"Quoxel Test Pad", 0, 0x5678, false, "0300000051756f78656c205465737420", "Quoxel Test Pad"},
        {"Pad", 0x1234, 0, false, "03000000506164000000000000000000", "Pad"},
        {"ignored", 0, 0, true, "030000004e4e4e4e4e4e4e4e4e4e4e4e", std::string(128, 'N')},
        {"mapped", 0x7e57, 0x0001, false, "03000000577e00000100000000010000", "Mapped Test Pad"},
    };
    // Added before Init, because the mapping is looked up while a device is probed. Its GUID
    // matches only the last case, whose description then comes from the mapping and not from the
    // device.
    GamepadMapping_AddText(kStandardMapping, strlen(kStandardMapping));
    for (const Case& c : cases) {
        EvemuDescription d = StandardPad();
        d.name = c.name;
        d.vendor = c.vendor;
        d.product = c.product;
        d.version = 0x0100;
        d.bus = 3;
        Plug(0, d)->unterminatedName = c.unterminated;
        LinuxGamepad_Init();
        RunTo(port.Frame() + 1);
        CGamepad* pad = Gamepad_Get(0);
        ASSERT_TRUE(pad->IsConnected()) << c.name << log;
        EXPECT_STREQ(pad->GUID(), c.guid) << c.name;
        EXPECT_EQ(pad->Description(), c.description) << c.name;
        EXPECT_EQ(pad->Mapping() != nullptr, std::string(c.name) == "mapped") << c.name;
        LinuxGamepad_Shutdown();
    }
}

TEST_F(DriverTest, AnUnmappedPadShowsItsRawInputsInRawOrder) {
    EvemuDescription d;
    // Set explicitly because the default ids of an EvemuDescription are the ones kStandardMapping
    // serves.
    d.vendor = 0x0ddd;  // a model no test maps
    d.keys = {KEY_A, BTN_SOUTH, BTN_TRIGGER_HAPPY1};  // numbered 0x120..0x2fe first, then the low codes
    d.axes = {{ABS_X, 0, 100, 0, 0}, {ABS_Y, 0, 100, 0, 0}, {ABS_HAT0X, -1, 1, 0, 0}, {ABS_MISC, -50, 50, 0, 0}};
    Plug(0, d,
         Event(2, EV_KEY, KEY_A, 1) + Event(2, EV_ABS, ABS_MISC, 50) + Event(2, EV_ABS, ABS_HAT0X, 1) +
             Event(3, EV_KEY, BTN_TRIGGER_HAPPY1, 2) + Event(3, EV_KEY, KEY_A, 0) + Event(3, EV_KEY, 767, 1) +
             Event(3, EV_ABS, ABS_HAT0X, -1));
    LinuxGamepad_Init();
    EXPECT_NE(log.find("Unable to find mapping for device \"Test Pad\"\n"), std::string::npos);
    RunTo(2);
    CGamepad* pad = Gamepad_Get(0);
    // BTN_SOUTH is raw button 0, BTN_TRIGGER_HAPPY1 is 1 and KEY_A is 2. Code 767 in the script
    // lies outside the numbered range and belongs to no button. ABS_HAT0X counts as a hat, which
    // makes ABS_MISC raw axis 2.
    ASSERT_EQ(pad->ButtonCount(), 3);
    ASSERT_EQ(pad->AxisCount(), 3);
    ASSERT_EQ(pad->HatCount(), 1);
    EXPECT_TRUE(pad->ButtonPressed(2));  // KEY_A is raw button 2
    EXPECT_FALSE(pad->ButtonDown(0));
    EXPECT_NEAR(pad->AxisValue(2), 1.0f, 1e-3);  // raw axes read 0 to 1 without a mapping
    EXPECT_NEAR(pad->AxisValue(0), 0.0f, 1e-3);  // the first read of each axis: 0 of 0..100 is full travel
    // A hat reads as direction bits: X at 1 gives 2, and X at -1 gives 8. Going straight from one
    // to the other in frame 3 must clear the old bit.
    EXPECT_EQ(pad->HatValue(0), 2);
    RunTo(3);
    EXPECT_TRUE(pad->ButtonReleased(2));
    EXPECT_FLOAT_EQ(pad->ButtonValue(1), 1.0f);  // a repeat reads as down
    EXPECT_EQ(pad->HatValue(0), 8);
}

TEST_F(DriverTest, AxisCorrection) {
    struct Case {
        int32_t minimum, maximum, flat, raw, expected;
    };
    // Raw values are doubled, so the centre is minimum + maximum with no halving. The dead band is
    // that sum minus and plus twice the flat zone: 255 - 30 = 225 and 255 + 30 = 285. Raw 127 and
    // 128 double to 254 and 256, fall inside it and read 0. The divisor 195 is the range less four
    // flat zones, 255 - 60.
    const Case cases[] = {
        // c0 225, c1 285, c2 2^28 / 195 = 1376592.
        {0, 255, 15, 127, 0},
        {0, 255, 15, 128, 0},
        {0, 255, 15, 255, 32767},   // (510 - 285) * 1376592 >> 13 = 37809, clamped
        {0, 255, 15, 0, -32768},
        {0, 255, 15, 200, 19324},   // (400 - 285) * 1376592 >> 13
        // A range no wider than four flat zones reads 0 instead of dividing by zero.
        {-10, 10, 5, 10, 0},
        {-10, 10, 9, -10, 0},
        // Equal ends: no correction, the raw value clamped.
        {7, 7, 0, 40000, 32767},
        // Absurd ranges scale by 0 rather than overflow.
        {INT_MIN, INT_MAX, 0, INT_MAX, 0},
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        const LinuxAxisCorrection correction = LinuxGamepad_MakeCorrection(c.minimum, c.maximum, c.flat);
        EXPECT_EQ(LinuxGamepad_CorrectAxis(correction, c.raw), c.expected)
            << c.minimum << ".." << c.maximum << " flat " << c.flat << " raw " << c.raw;
    }
}

TEST_F(DriverTest, AbsurdAxisInfoStillReadsWithinTheAxisRange) {
    EvemuDescription d;
    d.vendor = 0x0ddd;
    d.keys = {BTN_SOUTH};
    // In turn: the widest possible range, a minimum above the maximum, a negative flat zone, equal
    // ends, and a flat zone far larger than the range.
    d.axes = {{ABS_X, INT_MIN, INT_MAX, 0, 0}, {ABS_Y, 100, -100, 0, 1000}, {ABS_Z, -5, 5, 0, -7},
              {ABS_RX, 0, 0, 0, 0}, {ABS_RY, -1, 1, INT_MAX, INT_MAX}};
    std::string script;
    for (int code : {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY})
        for (int value : {INT_MIN, -1, 0, 1, INT_MAX}) script += Event(2 + (value & 3), EV_ABS, code, value);
    Plug(0, d, script);
    LinuxGamepad_Init();
    for (int frame = 1; frame <= 6; ++frame) {
        RunTo(frame);
        for (int axis = 0; axis < 5; ++axis) {
            // Without a mapping an axis reads 0 to 1. Both comparisons are false for NaN, so a bad
            // division fails the check as well.
            const float v = Gamepad_Get(0)->AxisValue(axis);
            // A first read divides by 32767, so full travel can reach a hair past the end.
            EXPECT_TRUE(v >= -1e-4f && v <= 1.0f + 1e-4f) << "axis " << axis << " frame " << frame << ": " << v;
        }
    }
}

TEST_F(DriverTest, AMappedPadReportsLogicalInputsThenTheRawOnesItLeavesOut) {
    GamepadMapping_AddText(kStandardMapping, strlen(kStandardMapping));
    EvemuDescription d = StandardPad();
    // The mapping names none of these four keys, nor ABS_MISC. They are appended after the 28
    // logical buttons and 4 logical axes, as buttons 28 to 31 and axis 4.
    d.keys.insert(d.keys.end(), {BTN_TRIGGER_HAPPY1, BTN_TRIGGER_HAPPY2, BTN_TRIGGER_HAPPY3, BTN_TRIGGER_HAPPY4});
    d.axes.push_back({ABS_MISC, -100, 100, 0, 0});
    Plug(5, d,
         Event(2, EV_KEY, BTN_SOUTH, 1) + Event(2, EV_KEY, BTN_MODE, 1) + Event(2, EV_KEY, BTN_SELECT, 1) +
             Event(2, EV_KEY, BTN_TRIGGER_HAPPY2, 2) + Event(2, EV_ABS, ABS_X, -32768) +
             Event(2, EV_ABS, ABS_RZ, 255) + Event(2, EV_ABS, ABS_MISC, 100) + Event(3, EV_ABS, ABS_RUDDER, -1) +
             Event(4, EV_KEY, BTN_SOUTH, 0) + Event(4, EV_ABS, ABS_RUDDER, 0));
    LinuxGamepad_Init();
    RunTo(1);
    CGamepad* pad = Gamepad_Get(5);
    EXPECT_EQ(pad->ButtonCount(), 28 + 4);
    EXPECT_EQ(pad->AxisCount(), 4 + 1);
    // Includes the d-pad buttons 12 to 15: a centred axis must press neither of its halves.
    for (int b = 0; b < 32; ++b) EXPECT_FALSE(pad->ButtonDown(b)) << "button " << b << " at rest";
    RunTo(2);
    EXPECT_TRUE(pad->ButtonPressed(0));
    EXPECT_TRUE(pad->ButtonDown(16));  // guide
    EXPECT_TRUE(pad->ButtonDown(8));   // back
    // A mapped pad passes the event's value 2 through here, whereas the unmapped pad's button
    // reads 1 for the same repeat.
    EXPECT_FLOAT_EQ(pad->ButtonValue(29), 2.0f);  // the second extra raw button, repeating
    EXPECT_NEAR(pad->ButtonValue(7), 1.0f, 1e-3);  // right trigger at full travel
    EXPECT_NEAR(pad->AxisValue(0), -1.0f, 1e-3);
    EXPECT_NEAR(pad->AxisValue(4), 1.0f, 1e-3);   // the extra raw axis, -1 to 1
    EXPECT_FALSE(pad->ButtonDown(12));
    RunTo(3);
    EXPECT_TRUE(pad->ButtonPressed(12));  // d-pad up: the negative half of axis 7
    EXPECT_FALSE(pad->ButtonDown(13));
    RunTo(4);
    EXPECT_TRUE(pad->ButtonReleased(12));
    EXPECT_TRUE(pad->ButtonReleased(0));
}

TEST_F(DriverTest, DroppedEventsReReadTheAxes) {
    // The mapping makes the sticks read -1 to 1, so a centred stick is 0 in the checks below.
    GamepadMapping_AddText(kStandardMapping, strlen(kStandardMapping));
    // The S lines change ABS_X and ABS_Y in the device without an E line for them, so the new
    // values can only arrive through the re-read that SYN_DROPPED causes.
    std::string script = "S: 3 0000 16384\n" + Event(3, EV_SYN, SYN_DROPPED, 0);
    // A storm: thousands of drop reports in one frame.
    for (int i = 0; i < 3000; ++i) script += Event(5, EV_SYN, SYN_DROPPED, 0);
    // The ABS_RY event comes after the storm and must still be applied, not discarded with the
    // drop reports.
    script += "S: 5 0001 -32768\n" + Event(5, EV_ABS, ABS_RY, 32767);
    Plug(0, StandardPad(), script);
    LinuxGamepad_Init();
    RunTo(2);
    CGamepad* pad = Gamepad_Get(0);
    EXPECT_FLOAT_EQ(pad->AxisValue(0), 0.0f);
    RunTo(3);
    // (32768 - 255) * (2^28 / 65023) >> 13 = 16383, stored over 32767.
    EXPECT_NEAR(pad->AxisValue(0), 16383.0f / 32767.0f, 1e-6);
    port.TakeCalls();
    RunTo(5);
    EXPECT_NEAR(pad->AxisValue(1), -1.0f, 1e-4);
    EXPECT_NEAR(pad->AxisValue(3), 32767.0f / 32768.0f, 1e-3);
    // Frame 4 reads nothing; frame 5 reads 3002 events 32 at a time, then nothing.
    EXPECT_EQ(port.TakeCalls().read, 1 + 94 + 1);
}

TEST_F(DriverTest, UnplugAndReplugPostOneEventEachAndLeakNothing) {
    Plug(0, StandardPad(), "U: 10\nR: 40\n");
    LinuxGamepad_Init();
    RunTo(1);
    EXPECT_EQ(TakePadEvents(), (std::vector<std::string>{"75 gamepad discovered 0"}));
    EXPECT_EQ(port.OpenDescriptors(), 1);
    // Covers the unplugging at frame 10 and slot 0's failed retry at frame 32, which must not post
    // a second event.
    RunTo(39);
    EXPECT_EQ(TakePadEvents(), (std::vector<std::string>{"75 gamepad lost 0"}));
    EXPECT_EQ(port.OpenDescriptors(), 0);
    EXPECT_FALSE(Gamepad_Get(0)->IsConnected());
    // Slot 0 is retried at frame 64, within 32 frames plus one of the replug.
    int discoveredAt = 0;
    // Events are taken after every single frame, so the loop stops at the exact frame of the
    // discovery, and the comparison fails if anything else was posted with it.
    for (int frame = 40; frame <= 40 + 33 && discoveredAt == 0; ++frame) {
        RunTo(frame);
        if (TakePadEvents() == std::vector<std::string>{"75 gamepad discovered 0"}) discoveredAt = frame;
    }
    // The probe at frame 64 finds it; the update after it connects the pad.
    EXPECT_EQ(discoveredAt, 65);
    EXPECT_EQ(port.OpenDescriptors(), 1);
    EXPECT_TRUE(Gamepad_Get(0)->IsConnected());
}

TEST_F(DriverTest, AnIdleFrameCostsOneAccessPerOpenSlotOneReadPerPadAndOneOpenAttempt) {
    Plug(0, StandardPad());
    EvemuDescription keyboard = StandardPad();
    keyboard.vendor = 0x045e;
    keyboard.product = 0x0750;
    Plug(1, keyboard);
    EvemuDescription other = StandardPad();
    other.vendor = 0x1111;
    Plug(7, other);
    LinuxGamepad_Init();
    // Three devices are plugged in, but the excluded keyboard was closed again after its probe. It
    // still costs an access per frame below, though no read.
    EXPECT_EQ(port.OpenDescriptors(), 2);
    RunTo(40);
    port.TakeCalls();
    // These 64 frames are two whole rounds of the 32 slots, so every slot has its turn twice.
    for (int frame = 41; frame <= 104; ++frame) {
        RunTo(frame);
        const FakeEvdevCalls calls = port.TakeCalls();
        EXPECT_EQ(calls.access, 3) << frame;
        EXPECT_EQ(calls.read, 2) << frame;
        const int slot = frame % 32;
        EXPECT_EQ(calls.open, slot == 0 || slot == 1 || slot == 7 ? 0 : 1) << frame;
        EXPECT_EQ(calls.close, 0) << frame;
    }
}

TEST_F(DriverTest, FortyDevicesFillTheThirtyTwoSlots) {
    for (int slot = 0; slot < 40; ++slot) Plug(slot, StandardPad());
    LinuxGamepad_Init();
    // Two full rounds of probing, enough to show that devices 32 to 39 are never taken in.
    RunTo(64);
    EXPECT_EQ(Gamepad_Count(), 32);
    for (int slot = 0; slot < 32; ++slot) EXPECT_TRUE(Gamepad_Get(slot)->IsConnected()) << slot;
    EXPECT_EQ(port.OpenDescriptors(), 32);
    EXPECT_EQ(TakePadEvents().size(), 32u);
}

TEST_F(DriverTest, ATornReadKeepsOnlyWholeEvents) {
    Plug(0, StandardPad(), Event(2, EV_KEY, BTN_SOUTH, 1) + Event(2, EV_KEY, BTN_EAST, 1));
    LinuxGamepad_Init();
    // Switched on after Init, so only the reads of the updates are cut short. The first event
    // arrives whole and presses button 0; the partial second one must not reach button 1.
    port.splitEvents = true;
    RunTo(2);
    CGamepad* pad = Gamepad_Get(0);
    EXPECT_FLOAT_EQ(pad->ButtonValue(0), 1.0f);
    EXPECT_FLOAT_EQ(pad->ButtonValue(1), 0.0f);
}

}  // namespace
