// The "AudioBus" struct and the effect structs as scripts use them: member
// reads and writes through the property path the VM takes, the clamping of
// the values, the effects slots' rules and messages, and the engine effects
// each placement makes.
#include "AudioTestEngine.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Sound/AudioBusStruct.h"
#include "Files/Sound/AudioEffectStruct.h"
#include "Files/Sound/Audio_BusWrappers.h"
#include "Files/Sound/Audio_EngineReleases.h"
#include "Files/Sound/Sound.h"
#include "ZZAL/src/AudioEmitter.h"
#include "ZZAL/src/Audio_Buses.h"
#include "ZZAL/src/Audio_Emitters.h"
#include "ZZAL/src/GainEffect.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/ValueMakers.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace script_structs_test {

// These are the type numbers that Audio_EffectCreate, the audio_effect_create builtin and
// ZZAL_EffectCreate take. A struct gives its own number back through its "type" member, as the
// delay effect below does.
constexpr int32_t kBitcrusher = 0, kDelay = 1, kGain = 2, kLPF2 = 4, kPeakEQ = 7, kEQ = 10;

// Looks the member up on the prototype, since that is where these structs keep their cells. A
// missing name fails the test and gives null, which Read and Write skip, so the test goes on
// without a crash.
RValue* Cell(ZZObjectBase* object, const char* name) {
    RValue* cell = object->prototype ? object->prototype->FindMember(name) : nullptr;
    EXPECT_NE(cell, nullptr) << name;
    return cell;
}

// A member read or write as a script makes it; NO_INDEX for a plain one.
RValue Read(ZZObjectBase* object, const char* name, int32_t index = NO_INDEX) {
    RValue out;
    // Starts as undefined so that a missing cell, or a read that yields nothing such as
    // effects[-1], comes back as undefined and not as leftover memory.
    RValue_InitUndefined(&out);
    if (RValue* cell = Cell(object, name)) RValue_ReadOrGetProperty(&out, cell, AsInstance(object), index);
    return out;
}

// Takes the value by copy and frees that copy after the assignment, so a caller can pass a
// temporary such as Str("true") and has nothing to clean up.
void Write(ZZObjectBase* object, const char* name, RValue value, int32_t index = NO_INDEX) {
    if (RValue* cell = Cell(object, name)) RValue_AssignOrSetProperty(cell, &value, AsInstance(object), index);
    RValue_Free(&value);
}

// A plain struct with number members, as a script's literal.
ZZObjectBase* Literal(std::initializer_list<std::pair<const char*, RValue>> members) {
    RValue object;
    JS_NewObject(&object);
    // The loop copies each pair because the elements of an initializer_list are const, while
    // JS_Object_Put is handed a plain pointer to the value.
    for (auto member : members) JS_Object_Put(object.obj, &member.second, member.first, false);
    return object.obj;
}

// Each test gets an engine of its own. As a member it is built before SetUp and destroyed after
// TearDown, so the main bus struct is made, and the emitters are freed, while the engine is alive.
class ScriptStructs : public ::testing::Test {
protected:
    // The rate matters to the expected values: the upper limit of the cutoff is 0.45 of it, 21600
    // at 48000 Hz.
    AudioTestEngine engine{ZZAL_FORMAT_STEREO_FLOAT32, 48000};
    void SetUp() override {
        // The fixture is rebuilt for each test but the builtins stay registered, so they are added
        // only when the lookup gives a negative id.
        if (Builtin_FindId("audio_bus_create") < 0) Audio_RegisterBuiltins();
        Audio_CreateMainBusStruct();
        // Drops an error left by an earlier test, which LastErrorMessage would otherwise still
        // return.
        ClearShownError();
    }
    void TearDown() override { Audio_FreeEmitters(); }
    static AudioBusStruct* Main() { return Audio_GetMainBusStruct(); }
    // The engine effect in a slot of the engine's main bus.
    static AudioEffect* SlotEffect(int slot) { return g_AudioMixer->MainBus()->GetEffect(slot).get(); }
};

TEST_F(ScriptStructs, BusGainAndBypassGoThroughTheEngine) {
    ASSERT_NE(Main(), nullptr);
    EXPECT_EQ(Main()->objectKind, OBJKIND_AUDIOBUS);
    EXPECT_STREQ(Main()->className, "AudioBus");
    EXPECT_STREQ(Main()->prototype->className, "AudioBusPrototype");
    EXPECT_EQ(Audio_BusStructFromHandle(0), Main()) << "found for handle 0 though it is not in the map";
    EXPECT_EQ(Audio_BusStructFromHandle(77), nullptr);

    // The write keeps 0.1 as a double in paramValues[1], while the read asks the engine, which
    // holds a float. The two therefore differ from the eighth decimal or so onwards, and both are
    // checked exactly.
    Write(Main(), "gain", Real(0.1));
    EXPECT_EQ(Read(Main(), "gain").real, 0.10000000149011612) << "the engine's single precision, not the stored 0.1";
    EXPECT_EQ(Main()->paramValues[1], 0.1);
    // A negative gain is clamped to 0, not refused.
    Write(Main(), "gain", Real(-1));
    EXPECT_EQ(Read(Main(), "gain").real, 0.0);
    RValue bypass = Read(Main(), "bypass");
    EXPECT_EQ(bypass.kind, KIND_BOOL);
    EXPECT_EQ(bypass.real, 0.0);
    // The string "true" is converted on the way in, and the engine's own flag must follow the
    // member.
    Write(Main(), "bypass", Str("true"));
    EXPECT_EQ(Read(Main(), "bypass").real, 1.0);
    EXPECT_TRUE(g_AudioMixer->MainBus()->GetBypass());
}

TEST_F(ScriptStructs, EffectsMemberRules) {
    // One row per access to the member. The rows also show that -1 and NO_INDEX are different
    // things: undefined written at -1 is ignored, while the same value with NO_INDEX counts as
    // replacing the whole array and is refused. An index of 8 is refused even when the value,
    // undefined, would be allowed.
    struct Case {
        const char* what;
        bool write;
        RValue value;
        int32_t index;
        std::string error;
    } cases[] = {
        {"reading element 8", false, Undefined(), 8, "Invalid index 8 for array of size 8."},
        {"writing undefined into element 8", true, Undefined(), 8, "Invalid index 8 for array of size 8."},
        {"writing undefined into element -1 does nothing", true, Undefined(), -1, ""},
        {"reading element -1 is undefined", false, Undefined(), -1, ""},
        {"assigning the member itself", true, Undefined(), NO_INDEX,
         "Cannot overwrite Struct.AudioBus.effects - access elements by index."},
        {"a number", true, Real(5), 0, "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined."},
        {"a bus struct", true, Object(Main()), 0,
         "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined."},
    };
    for (Case& c : cases) {
        // Cleared for each row, so that a row expecting silence does not see the message of the
        // row before it.
        ClearShownError();
        if (c.write) Write(Main(), "effects", c.value, c.index);
        else EXPECT_EQ(Read(Main(), "effects", c.index).kind, KIND_UNDEFINED) << c.what;
        EXPECT_EQ(LastErrorMessage(), c.error) << c.what;
        // None of the rows is a valid placement, so all eight slots must still be empty after each
        // one.
        for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(Main()->effects[slot], nullptr) << c.what;
    }
}

// One engine effect per placement; changes reach all of them; replacing
// frees exactly the one the slot held.
TEST_F(ScriptStructs, PlacementsMakeEngineEffects) {
    AudioEffectStruct* gain = Audio_EffectCreate(kGain, nullptr);
    AudioEffectStruct* other = Audio_EffectCreate(kGain, nullptr);
    {
        // The capture lives only in this block and so holds the output of this one placement.
        // Filling an empty slot goes through a clear of that slot first, which is what prints the
        // warning.
        RunnerConsoleCapture printed;
        Write(Main(), "effects", Object(gain), 0);
        EXPECT_EQ(printed.text, "Warning: Attempted to clear an empty bus slot\n");
    }
    Write(Main(), "effects", Object(gain), 1);
    // One struct in two slots has two engine effects. Their ids are listed in the order of
    // placement, which here is also the order of the slots.
    ASSERT_EQ(gain->engineIds.size(), 2u);
    ASSERT_NE(SlotEffect(0), nullptr);
    EXPECT_EQ(SlotEffect(0)->GetId(), gain->engineIds[0]);
    EXPECT_EQ(SlotEffect(1)->GetId(), gain->engineIds[1]);
    // A single member write must reach both engine effects. 0.25 has an exact float form, so the
    // comparison needs no tolerance.
    Write(gain, "gain", Real(0.25));
    EXPECT_EQ(static_cast<GainEffect*>(SlotEffect(0))->GetGain(), 0.25);
    EXPECT_EQ(static_cast<GainEffect*>(SlotEffect(1))->GetGain(), 0.25);

    // Saved before the slot is overwritten, because the replacement removes this id from the list.
    const int32_t replaced = gain->engineIds[0];
    Write(Main(), "effects", Object(other), 0);
    // Comparing the list with a vector of just its last id holds only if exactly one id is left.
    // The next check shows that the one dropped is slot 0's, not slot 1's.
    EXPECT_EQ(gain->engineIds, std::vector<int32_t>{gain->engineIds.back()});
    EXPECT_NE(gain->engineIds[0], replaced);
    EXPECT_EQ(g_AudioMixer->GetEffect(replaced), nullptr) << "released from the registry";
    EXPECT_EQ(SlotEffect(0)->GetId(), other->engineIds[0]);

    // Reading the member without an index builds an array of all eight slots, with undefined for
    // the empty ones. The array belongs to the reader and is freed below.
    RValue slots = Read(Main(), "effects");
    ASSERT_TRUE(RValue_IsArray(&slots));
    ASSERT_EQ(slots.arr->length, 8);
    EXPECT_EQ(slots.arr->items[0].obj, other);
    EXPECT_EQ(slots.arr->items[1].obj, gain);
    EXPECT_EQ(slots.arr->items[2].kind, KIND_UNDEFINED);
    RValue_Free(&slots);
    EXPECT_EQ(Read(Main(), "effects", 1).obj, gain);

    // Undefined empties a slot. Slot 1 was the last placement of this struct, so its id list ends
    // up empty, although the struct itself lives on.
    Write(Main(), "effects", Undefined(), 1);
    EXPECT_TRUE(gain->engineIds.empty());
    EXPECT_EQ(SlotEffect(1), nullptr);
}

TEST_F(ScriptStructs, EffectValuesAreClampedAndSinglePrecision) {
    AudioEffectStruct* delay = Audio_EffectCreate(kDelay, nullptr);
    EXPECT_STREQ(delay->className, "DelayEffect");
    EXPECT_STREQ(delay->prototype->className, "DelayEffectPrototype");
    // The defaults come back as floats widened to double: 0.35 and 0.2 show rounding, while 0.5 is
    // exact.
    EXPECT_EQ(Read(delay, "mix").real, 0.3499999940395355);
    EXPECT_EQ(Read(delay, "time").real, 0.20000000298023224);
    EXPECT_EQ(Read(delay, "feedback").real, 0.5);
    RValue type = Read(delay, "type");
    EXPECT_EQ(type.kind, KIND_INT32);
    EXPECT_EQ(type.v32, kDelay);

    AudioEffectStruct* crusher = Audio_EffectCreate(kBitcrusher, nullptr);
    AudioEffectStruct* lowpass = Audio_EffectCreate(kLPF2, nullptr);
    // Each row writes one value and reads it back. The factor is cut to a whole number and kept
    // within 1 to 100, so 7.9 gives 7, 250 gives 100 and -3 gives 1. NaN becomes 0 for the mix.
    // The cutoff stays between 10 and 0.45 * 48000 = 21600, and a q of 0 is raised to 1.
    struct Case {
        AudioEffectStruct* effect;
        const char* member;
        double written, read;
    } cases[] = {
        {crusher, "factor", 7.9, 7},       {crusher, "factor", 250, 100},      {crusher, "factor", -3, 1},
        {crusher, "mix", NAN, 0},          {lowpass, "cutoff", 30000, 21600},  {lowpass, "cutoff", 2, 10},
        {lowpass, "q", 0, 1},              {delay, "time", 0.1, 0.10000000149011612},
    };
    for (const Case& c : cases) {
        Write(c.effect, c.member, Real(c.written));
        EXPECT_EQ(Read(c.effect, c.member).real, c.read) << c.member << " " << c.written;
    }
    // Never placed: the values are kept all the same.
    EXPECT_TRUE(crusher->engineIds.empty());
}

// Without an output device the frequency clamp assumes 48000 Hz after the
// engine's warning; on a 44100 Hz device it is 0.45 of that.
TEST(ScriptStructsRate, FrequencyRowsFollowTheOutputRate) {
    ClearShownError();
    {
        // The test has no fixture because it needs a time without an engine. This one ends with
        // the block, after showing the limit 0.45 * 44100 = 19845.
        AudioTestEngine engine{ZZAL_FORMAT_STEREO_FLOAT32, 44100};
        AudioEffectStruct* lowpass = Audio_EffectCreate(kLPF2, nullptr);
        Write(lowpass, "cutoff", Real(30000));
        EXPECT_EQ(Read(lowpass, "cutoff").real, 19845);
    }
    AudioEffectStruct* lowpass = Audio_EffectCreate(kLPF2, nullptr);
    // The capture begins after the effect is created, so the single warning line belongs to the
    // write and the read that follow. The assumed 48000 Hz gives 0.45 * 48000 = 21600.
    RunnerConsoleCapture printed;
    Write(lowpass, "cutoff", Real(30000));
    EXPECT_EQ(Read(lowpass, "cutoff").real, 21600);
    EXPECT_EQ(printed.text, "Warning: Audio output device has not been initialised\n");
}

TEST_F(ScriptStructs, EqualiserBands) {
    // Goes through two reads: the band is itself an effect struct held in a member, and the gain
    // is then read from that struct.
    auto gainOf = [](AudioEffectStruct* eq, const char* band) {
        RValue member = Read(eq, band);
        EXPECT_EQ(member.kind, KIND_OBJECT) << band;
        return Read(member.obj, "gain").real;
    };
    // Without an init struct the equaliser starts with a preset curve. Three bands have gains
    // other than 1, and these keep full double precision where other effect values are rounded to
    // float.
    AudioEffectStruct* shaped = Audio_EffectCreate(kEQ, nullptr);
    EXPECT_STREQ(shaped->className, "EQEffect");
    EXPECT_EQ(gainOf(shaped, "loshelf"), 3.9810717055349722);
    EXPECT_EQ(gainOf(shaped, "eq1"), 0.06309573444801933);
    EXPECT_EQ(gainOf(shaped, "hishelf"), 7.943282347242816);
    for (const char* band : {"eq2", "eq3", "eq4"}) EXPECT_EQ(gainOf(shaped, band), 1.0) << band;
    // The two cut filters start at the ends of the allowed cutoff range, 21600 and 10, for the
    // fixture's 48000 Hz.
    EXPECT_EQ(Read(Read(shaped, "hicut").obj, "cutoff").real, 21600);
    EXPECT_EQ(Read(Read(shaped, "locut").obj, "cutoff").real, 10);

    // An init struct, even an empty one, turns the preset curve off: every band with a gain that
    // it does not name starts at 1.
    AudioEffectStruct* flat = Audio_EffectCreate(kEQ, Literal({}));
    for (const char* band : {"loshelf", "eq1", "eq2", "eq3", "eq4", "hishelf"}) EXPECT_EQ(gainOf(flat, band), 1.0) << band;

    // A band with an init struct of its own keeps its class's defaults.
    AudioEffectStruct* own = Audio_EffectCreate(kEQ, Literal({{"eq2", Object(Literal({{"freq", Real(800)}}))}}));
    // Only freq was given, so q and gain come from the PeakEQEffect defaults, and the gain is 0.01
    // as a float, not the flat 1. The band eq3, which the init struct does not name, is still
    // flat.
    ZZObjectBase* eq2 = Read(own, "eq2").obj;
    EXPECT_STREQ(eq2->className, "PeakEQEffect");
    EXPECT_EQ(Read(eq2, "freq").real, 800);
    EXPECT_EQ(Read(eq2, "q").real, 1);
    EXPECT_EQ(Read(eq2, "gain").real, 0.009999999776482582);
    EXPECT_EQ(gainOf(own, "eq3"), 1.0);
}

TEST_F(ScriptStructs, EffectCreationAndUnknownTypes) {
    // A type number outside the known range gives null, both above and below it.
    EXPECT_EQ(AudioEffectStruct_Create(12, nullptr), nullptr);
    EXPECT_EQ(AudioEffectStruct_Create(-1, nullptr), nullptr);
    // The init members pass through the same conversions as later writes: 0.3 is rounded to float
    // and the number 1 sets the bypass flag.
    AudioEffectStruct* gain = Audio_EffectCreate(kGain, Literal({{"gain", Real(0.3)}, {"bypass", Real(1)}}));
    EXPECT_EQ(Read(gain, "gain").real, static_cast<double>(0.3f));
    EXPECT_EQ(Read(gain, "bypass").real, 1.0);

    RValue none = CallBuiltinNamed("audio_effect_create", 0, nullptr);
    EXPECT_EQ(none.kind, KIND_UNDEFINED);
    EXPECT_EQ(LastErrorMessage(), "audio_effect_create requires at least 1 argument");
    // Scripts pass the type as a real, so 7.0 must select the peak equaliser, and the second
    // argument is the init struct.
    RValue args[2] = {Real(kPeakEQ), Object(Literal({{"q", Real(3)}}))};
    RValue made = CallBuiltinNamed("audio_effect_create", 2, args);
    ASSERT_EQ(made.kind, KIND_OBJECT);
    EXPECT_STREQ(made.obj->className, "PeakEQEffect");
    EXPECT_EQ(Read(made.obj, "q").real, 3);
}

TEST_F(ScriptStructs, BusBuiltinsAndEmitters) {
    RValue bus = CallBuiltinNamed("audio_bus_create", 0, nullptr);
    ASSERT_EQ(bus.kind, KIND_OBJECT);
    auto* created = static_cast<AudioBusStruct*>(bus.obj);
    // A created bus is found through its handle, unlike the main bus, which is not in the map.
    EXPECT_EQ(Audio_BusStructFromHandle(created->handle), created);
    int32_t index = -1;
    ASSERT_EQ(ZZAL_EmitterCreate(&index), 0);
    // The route is the emitter's index followed by the bus struct. The result is then checked from
    // both sides: the emitter names the bus and the bus lists the emitter.
    RValue route[2] = {Real(index), bus};
    CallBuiltinNamed("audio_emitter_bus", 2, route);
    RValue which = Real(index);
    EXPECT_EQ(CallBuiltinNamed("audio_emitter_get_bus", 1, &which).obj, created);
    RValue list = CallBuiltinNamed("audio_bus_get_emitters", 1, &bus);
    ASSERT_TRUE(RValue_IsArray(&list));
    ASSERT_EQ(list.arr->length, 1);
    EXPECT_EQ(list.arr->items[0].real, index);
    RValue_Free(&list);
    // Clearing a bus does not leave its emitters without one; they fall back to the main bus.
    CallBuiltinNamed("audio_bus_clear_emitters", 1, &bus);
    EXPECT_EQ(CallBuiltinNamed("audio_emitter_get_bus", 1, &which).obj, Main());
    // Not a bus: nothing happens.
    RValue notBus[2] = {Real(index), Real(3)};
    // The emitter is already on the main bus here, so the number 3 in place of a struct must leave
    // it there.
    CallBuiltinNamed("audio_emitter_bus", 2, notBus);
    EXPECT_EQ(CallBuiltinNamed("audio_emitter_get_bus", 1, &which).obj, Main());
}

// The collector frees structs on its own thread: their engine bus and
// effects are released by the main thread's next round of queue events.
TEST_F(ScriptStructs, ReleasesFromAnotherThreadWaitForTheMainThread) {
    AudioBusStruct* bus = Audio_BusCreate();
    ASSERT_NE(bus, nullptr);
    // The handle is copied out because the checks after the thread has run need it without going
    // through the struct.
    const int32_t handle = bus->handle;
    int32_t effect = -1;
    const double params[] = {0, 1};
    ASSERT_EQ(ZZAL_EffectCreate(kGain, params, &effect), 0);
    // Stands in for the collector. Taking the struct out of the map acts at once, while the two
    // Defer calls only note the ids for later.
    std::thread collector([&] {
        Audio_UnregisterBusStruct(bus);
        Audio_DeferBusFree(handle);
        Audio_DeferEffectFree(effect);
    });
    // Joined before any check, so the results do not depend on how the two threads interleave.
    collector.join();
    EXPECT_EQ(Audio_BusStructFromHandle(handle), nullptr) << "unmapped at once";
    EXPECT_NE(g_AudioMixer->FindBus(handle), nullptr) << "the engine is left alone off the main thread";
    EXPECT_NE(g_AudioMixer->GetEffect(effect), nullptr);
    // The deferred releases are carried out here, on the main thread, and only now do the bus and
    // the effect leave the engine.
    Audio_ProcessQueueEvents();
    EXPECT_EQ(g_AudioMixer->FindBus(handle), nullptr);
    EXPECT_EQ(g_AudioMixer->GetEffect(effect), nullptr);
}

// A restart makes a new engine whose buses count from 1 again: a struct of
// the game before it names a bus that is gone, not the new one of its handle.
TEST_F(ScriptStructs, ABusStructOfAnEarlierStartLeavesTheNewEngineAlone) {
    AudioBusStruct* before = Audio_BusCreate();
    ASSERT_NE(before, nullptr);
    // A second mixer put in the global plays the part of a restart. Its handles start over, while
    // the old struct still carries a handle from the first mixer.
    AudioMixer restarted;
    g_AudioMixer = &restarted;
    Audio_CreateMainBusStruct();
    AudioBusStruct* after = Audio_BusCreate();
    ASSERT_NE(after, nullptr);
    // The rest of the test means something only if the handles collide, so this is asserted first.
    ASSERT_EQ(after->handle, before->handle);
    // Freeing the old struct must neither free the new engine's bus with the same handle nor unmap
    // the struct that now owns it.
    Audio_BusFree(before);
    EXPECT_NE(restarted.FindBus(after->handle), nullptr);
    EXPECT_EQ(Audio_BusStructFromHandle(after->handle), after);
    Write(Main(), "gain", Real(0.5));
    EXPECT_EQ(Read(Main(), "gain").real, 0.5);
    // The first mixer is put back before the local one goes out of scope, so that TearDown does
    // not run with the global pointing at a dead object.
    g_AudioMixer = &engine.Mixer();
}

}  // namespace script_structs_test
