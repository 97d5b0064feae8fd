// The bus and effect entry points: each check in its order with its code
// and message, and what buses, slots and routing look like afterwards.
#include "SoundTestEngine.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/Audio_Buses.h"
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/ZZALResult.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace bus_entry_points_test {

// Index 0 is the bypass switch, left off here, and index 1 is the gain factor of 0.5.
constexpr double kGainParams[] = {0, 0.5};
constexpr int32_t kGain = 2;

// GoogleTest builds a fresh fixture for each TEST_F, so each test gets its own engine and handles
// from one test mean nothing in the next. The tests also reach into g_AudioMixer directly, which
// they can do only while the engine member is alive.
class BusEntryPoints : public ::testing::Test {
protected:
    SoundTestEngine engine;

    // The helper returns a value, so it has to use EXPECT: a failing ASSERT returns nothing and
    // would not compile here. The -1 start value makes a handle that was never written
    // recognisable in later failures.
    int32_t NewBus() {
        int32_t bus = -1;
        EXPECT_EQ(ZZAL_BusCreate(&bus), 0);
        return bus;
    }
    // The registry owns the new effect until ZZAL_EffectFree; the caller gets only its handle.
    int32_t NewGain() {
        int32_t effect = -1;
        EXPECT_EQ(ZZAL_EffectCreate(kGain, kGainParams, &effect), 0);
        return effect;
    }
    int32_t NewEmitter() {
        int32_t emitter = -1;
        EXPECT_EQ(ZZAL_EmitterCreate(&emitter), 0);
        return emitter;
    }
};

struct CheckCase {
    const char* what;
    // Lambdas may capture a test's locals by reference, because RunChecks calls them before it
    // returns and those locals are still alive.
    std::function<int32_t()> call;
    int32_t code;
    const char* message;  // the last-error text; null when the call succeeds
};

// Rows run in order against the same engine state, so what one row changes is visible to the rows
// after it. EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's
// text names the one that failed.
void RunChecks(const std::vector<CheckCase>& cases) {
    for (const CheckCase& c : cases) {
        // Planting a known text keeps the previous row's message from satisfying this one. It also
        // proves the null-message rows: a call that succeeds must leave "untouched" in place.
        ZZAL_SetError(0, "untouched");
        EXPECT_EQ(c.call(), c.code) << c.what;
        EXPECT_STREQ(ZZAL_GetLastError(), c.message ? c.message : "untouched") << c.what;
    }
}

// EXPECT_STREQ compares whole strings, so the trailing newline is part of what these messages
// promise.
constexpr const char* kNull = "A given parameter was nullptr\n";
constexpr const char* kNoMixer = "Audio mixer has not been initialised\n";
constexpr const char* kNoBus = "Handle did not map to an existing audio bus\n";
constexpr const char* kNoEffect = "Handle did not map to an existing audio effect\n";
constexpr const char* kNoEmitter = "Index did not map to an existing audio emitter\n";

// Many rows pass several bad arguments at once, and the code that comes back shows which check
// runs first. ZZAL_BusGetParam(999, 7, nullptr) gives 3 for the null pointer; with a real pointer
// it gives 5 for the bus; with a real bus and parameter 2 it gives 4. Reordering the checks inside
// an entry point therefore breaks a row even if each check still exists.
TEST_F(BusEntryPoints, ChecksInTheirOrder) {
    const int32_t bus = NewBus();
    const int32_t effect = NewGain();
    const int32_t emitter = NewEmitter();
    // Shared by the rows that need a valid output pointer. The last row must stay last among them,
    // because the check after the table reads the bus it stored here.
    int32_t out = -1;
    double value = 0;
    RunChecks({
        {"create: null out", [] { return ZZAL_BusCreate(nullptr); }, 3, kNull},
        {"free: the main bus", [] { return ZZAL_BusFree(0); }, 4, "Cannot free main audio bus\n"},
        {"free: unknown bus", [] { return ZZAL_BusFree(999); }, 5, kNoBus},
        {"get: null out before the bus", [] { return ZZAL_BusGetParam(999, 7, nullptr); }, 3, kNull},
        {"get: unknown bus before the parameter", [&] { return ZZAL_BusGetParam(999, 7, &value); }, 5, kNoBus},
        {"get: unknown parameter", [&] { return ZZAL_BusGetParam(bus, 2, &value); }, 4,
         "Attempted to get unknown bus parameter\n"},
        {"set: unknown bus", [] { return ZZAL_BusSetParam(999, 1, 1.0); }, 5, kNoBus},
        {"set: unknown parameter", [&] { return ZZAL_BusSetParam(bus, -1, 1.0); }, 4,
         "Attempted to set unknown bus parameter\n"},
        {"set effect: bus before effect", [] { return ZZAL_BusSetEffect(999, 0, 999); }, 5, kNoBus},
        {"set effect: unknown effect", [&] { return ZZAL_BusSetEffect(bus, 0, 999999); }, 5, kNoEffect},
        {"set effect: slot 8 changes nothing", [&] { return ZZAL_BusSetEffect(bus, 8, effect); }, 0, nullptr},
        {"clear: null out", [&] { return ZZAL_BusClearEffect(bus, 0, nullptr); }, 3, kNull},
        {"clear: slot 8 before the bus", [] { int32_t o; return ZZAL_BusClearEffect(999, 8, &o); }, 7,
         "Attempted to clear a non-existent effect slot\n"},
        {"clear: unknown bus", [] { int32_t o; return ZZAL_BusClearEffect(999, 0, &o); }, 5, kNoBus},
        {"clear: an empty slot", [&] { return ZZAL_BusClearEffect(bus, 0, &out); }, 4,
         "Attempted to clear an empty bus slot\n"},
        {"clear: slot -1", [&] { return ZZAL_BusClearEffect(bus, -1, &out); }, 4,
         "Attempted to clear an empty bus slot\n"},
        {"emitter count: null out", [] { return ZZAL_BusGetNumEmitters(999, nullptr); }, 3, kNull},
        {"emitter count: unknown bus", [&] { return ZZAL_BusGetNumEmitters(999, &out); }, 5, kNoBus},
        {"emitters: null out", [] { return ZZAL_BusGetEmitters(999, nullptr); }, 3, kNull},
        {"emitters: unknown bus", [&] { return ZZAL_BusGetEmitters(999, &out); }, 5, kNoBus},
        {"clear emitters: unknown bus", [] { return ZZAL_BusClearEmitters(999); }, 5, kNoBus},
        {"clear emitters: the main bus", [] { return ZZAL_BusClearEmitters(0); }, 4,
         "Cannot clear emitters on the main audio bus\n"},
        {"route: the bus is checked first", [] { return ZZAL_EmitterSetBus(99, 999); }, 5, kNoBus},
        {"route: unknown emitter", [&] { return ZZAL_EmitterSetBus(99, bus); }, 5, kNoEmitter},
        {"emitter bus: null out", [] { return ZZAL_EmitterGetBus(99, nullptr); }, 3, kNull},
        {"emitter bus: unknown emitter", [&] { return ZZAL_EmitterGetBus(99, &out); }, 5, kNoEmitter},
        {"effect create: null out", [] { return ZZAL_EffectCreate(kGain, kGainParams, nullptr); }, 3, kNull},
        {"effect create: unknown type", [&] { return ZZAL_EffectCreate(12, kGainParams, &out); }, 7,
         "Cannot create an audio effect of type 12\n"},
        {"effect param: unknown effect", [] { return ZZAL_EffectSetParam(999999, 1, 1.0); }, 5, kNoEffect},
        {"sub-effect: unknown effect", [&] { return ZZAL_EffectSetSubEffect(999999, 0, effect); }, 5, kNoEffect},
        {"sub-effect: an unknown second handle empties the slot", [&] { return ZZAL_EffectSetSubEffect(effect, 0, 999999); },
         0, nullptr},
        {"effect free: unknown handle", [] { return ZZAL_EffectFree(999999); }, 0, nullptr},
        {"emitter bus: a live emitter", [&] { return ZZAL_EmitterGetBus(emitter, &out); }, 0, nullptr},
    });
    EXPECT_EQ(out, 0) << "a new emitter is on the main bus";
    // The table offered this bus an unknown effect for slot 0 and a real effect for slot 8. The
    // second call returned 0, so only looking at each slot shows that nothing was stored somewhere
    // else.
    for (int slot = 0; slot < kMixerBusEffectSlots; ++slot)
        EXPECT_EQ(g_AudioMixer->FindBus(bus)->GetEffect(slot), nullptr) << slot;
}

// A plain TEST, not the fixture, because the fixture would bring up an engine. Clearing slot 8
// shows the order of checks: a null output gives 3, and a valid output gives 2 for the mixer
// rather than 7 for the slot. The two free calls differ from the rest: without a mixer they report
// success and leave the last error alone, except that bus 0 is still refused with 4.
TEST(BusEntryPointsWithoutMixer, NeedTheMixer) {
    // Stops the test if an engine is still up, since the expected code 2 depends on there being no
    // mixer.
    ASSERT_EQ(g_AudioMixer, nullptr);
    int32_t out = -1;
    double value = 0;
    RunChecks({
        {"create", [&] { return ZZAL_BusCreate(&out); }, 2, kNoMixer},
        {"free: the main bus still gives 4", [] { return ZZAL_BusFree(0); }, 4, "Cannot free main audio bus\n"},
        {"free: any other bus is nothing", [] { return ZZAL_BusFree(3); }, 0, nullptr},
        {"get", [&] { return ZZAL_BusGetParam(0, 1, &value); }, 2, kNoMixer},
        {"set", [] { return ZZAL_BusSetParam(0, 1, 1.0); }, 2, kNoMixer},
        {"set effect", [] { return ZZAL_BusSetEffect(0, 0, 0); }, 2, kNoMixer},
        {"clear: null out first", [] { return ZZAL_BusClearEffect(0, 8, nullptr); }, 3, kNull},
        {"clear: the mixer before the slot", [&] { return ZZAL_BusClearEffect(0, 8, &out); }, 2, kNoMixer},
        {"emitter count", [&] { return ZZAL_BusGetNumEmitters(0, &out); }, 2, kNoMixer},
        {"emitters", [&] { return ZZAL_BusGetEmitters(0, &out); }, 2, kNoMixer},
        {"clear emitters", [] { return ZZAL_BusClearEmitters(1); }, 2, kNoMixer},
        {"route", [] { return ZZAL_EmitterSetBus(0, 0); }, 2, kNoMixer},
        {"effect create", [&] { return ZZAL_EffectCreate(kGain, kGainParams, &out); }, 2, kNoMixer},
        {"effect free", [] { return ZZAL_EffectFree(0); }, 0, nullptr},
        {"effect param", [] { return ZZAL_EffectSetParam(0, 1, 1.0); }, 2, kNoMixer},
        {"sub-effect", [] { return ZZAL_EffectSetSubEffect(0, 0, 0); }, 2, kNoMixer},
    });
}

TEST_F(BusEntryPoints, GainIsSinglePrecisionAndBypassABoolean) {
    const int32_t bus = NewBus();
    // Bypass starts at -1, a value the getter should not produce, so the 0.0 read below must have
    // been written by the call.
    double gain = 0, bypass = -1;
    ASSERT_EQ(ZZAL_BusSetParam(bus, kBusParamGain, 0.1), 0);
    ASSERT_EQ(ZZAL_BusGetParam(bus, kBusParamGain, &gain), 0);
    // The exact comparison is deliberate: 0.1 is narrowed to the nearest float and widened again,
    // which gives 0.10000000149011612. A gain kept as a double would come back as 0.1 and fail.
    EXPECT_EQ(gain, 0.10000000149011612);
    ZZAL_BusGetParam(bus, kBusParamBypass, &bypass);
    EXPECT_EQ(bypass, 0.0);
    ZZAL_BusSetParam(bus, kBusParamBypass, 0.25);
    ZZAL_BusGetParam(bus, kBusParamBypass, &bypass);
    // The 0.25 that was set is not kept as a number; it counts as on and reads back as 1.0.
    EXPECT_EQ(bypass, 1.0);
    // The main bus is bus 0 and takes the same parameters.
    ZZAL_BusSetParam(0, kBusParamGain, 2.0);
    // 2.0 is exact in single precision, so no tolerance is needed. Reading it from MainBus() shows
    // that handle 0 and the mixer's main bus are the same object.
    EXPECT_EQ(g_AudioMixer->MainBus()->GetGain(), 2.0);
}

// A slot shares the effect with the registry: either keeps it alive, and
// clearing the slot hands back the effect's handle.
TEST_F(BusEntryPoints, SlotsAndTheRegistryShareEffects) {
    const int32_t bus = NewBus();
    const int32_t effect = NewGain();
    // With the registry, slot 3 and the main bus's slot 0, the effect now has three owners. The
    // steps below drop them one at a time.
    ASSERT_EQ(ZZAL_BusSetEffect(bus, 3, effect), 0);
    ASSERT_EQ(ZZAL_BusSetEffect(0, 0, effect), 0);
    // A weak pointer watches the effect without becoming an owner, so expired() turns true exactly
    // when the last real owner lets go.
    std::weak_ptr<AudioEffect> watched = g_AudioMixer->GetEffect(effect);
    ASSERT_EQ(ZZAL_EffectFree(effect), 0);
    EXPECT_FALSE(watched.expired()) << "two slots still hold it";
    EXPECT_EQ(ZZAL_EffectSetParam(effect, 1, 1.0), 5) << "the registry no longer knows it";
    int32_t cleared = -1;
    ASSERT_EQ(ZZAL_BusClearEffect(bus, 3, &cleared), 0);
    // The registry has already dropped this handle, yet clearing the slot still reports it, so the
    // number cannot come from a registry lookup.
    EXPECT_EQ(cleared, effect);
    EXPECT_FALSE(watched.expired()) << "the main bus's slot still holds it";
    ASSERT_EQ(ZZAL_BusClearEffect(0, 0, &cleared), 0);
    // The main bus's slot was the last owner, so clearing it destroys the effect.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(ZZAL_BusClearEffect(bus, 3, &cleared), 4) << "cleared already";
}

TEST_F(BusEntryPoints, EmittersFollowTheirBus) {
    const int32_t bus = NewBus();
    const int32_t other = NewBus();
    // The declarators run left to right, so a, b and c are created in that order. Routing c before
    // a below is what separates index order from arrival order.
    const int32_t a = NewEmitter(), b = NewEmitter(), c = NewEmitter();
    ASSERT_EQ(ZZAL_EmitterSetBus(c, bus), 0);
    ASSERT_EQ(ZZAL_EmitterSetBus(a, bus), 0);
    ASSERT_EQ(ZZAL_EmitterSetBus(b, other), 0);
    int32_t count = -1, handle = -1;
    ZZAL_BusGetNumEmitters(bus, &count);
    EXPECT_EQ(count, 2);
    // ZZAL_BusGetEmitters takes no length, so the array must already have room for the count that
    // ZZAL_BusGetNumEmitters reported, here two.
    std::vector<int32_t> emitters(2, -1);
    ZZAL_BusGetEmitters(bus, emitters.data());
    EXPECT_EQ(emitters, (std::vector<int32_t>{a, c})) << "in index order, not arrival order";
    ZZAL_EmitterGetBus(b, &handle);
    EXPECT_EQ(handle, other);

    ASSERT_EQ(ZZAL_BusClearEmitters(bus), 0);
    ZZAL_BusGetNumEmitters(bus, &count);
    EXPECT_EQ(count, 0);
    ZZAL_EmitterGetBus(a, &handle);
    // Clearing a bus does not leave its emitters without one; they go back to the main bus.
    EXPECT_EQ(handle, 0);

    // Freeing a bus sends its emitters to the main bus; the handle is gone.
    ASSERT_EQ(ZZAL_BusFree(other), 0);
    ZZAL_EmitterGetBus(b, &handle);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(ZZAL_BusFree(other), 5);
    ZZAL_BusGetNumEmitters(0, &count);
    // All three are on the main bus now: a and c since their bus was cleared, and b since its bus
    // was freed.
    EXPECT_EQ(count, 3);
}

}  // namespace bus_entry_points_test
