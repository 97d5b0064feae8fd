// The particle built-ins as the VM calls them: strict, loose and validated
// handles with their exact messages, layer arguments by name or id, the
// truncated numbers of bursts and streams, and the built-in effects.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Run/Run.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// These helpers make a reference that carries its kind. The built-ins tell it from a bare number:
// Real(2) may stand for any index 2, while System(0) given where a type is expected is refused for
// its kind.
RValue Type(int32_t i) { return Ref(REFKIND_PARTICLE_TYPE, i); }
RValue System(int32_t i) { return Ref(REFKIND_PARTICLE_SYSTEM_INSTANCE, i); }
RValue Emitter(int32_t i) { return Ref(REFKIND_PARTICLE_EMITTER, i); }

// The fixture runs the built-ins over a game with no assets of its own. Each test counts on an
// empty type table, so handles start at 0 and can be written as literals such as Type(0) or
// ParticleType_Get(7).
class ParticleBuiltins : public LoadedGameTest {
protected:
    ParticleBuiltins() : LoadedGameTest({.showErrors = true}) {}
    void SetUp() override {
        ASSERT_TRUE(Load(std::string(""))) << output;
        world.emplace(true);
        // Types left from earlier would shift the numbers: the first type made in a test must be
        // 0, and the effects must find none of theirs already made.
        ParticleType_FreeAll();
        fx = Layer_Create(Run_Room, 10, "FX");
    }
    void TearDown() override {
        ParticleType_FreeAll();
        world.reset();
        LoadedGameTest::TearDown();
    }
    RValue Call(const char* name, std::vector<RValue> args) {
        // Output and the abort flag are cleared for each call, so a message or an error from the
        // call before cannot be taken for this one's. Check the output before the next Call,
        // because that wipes it.
        output.clear();
        FatalAbort = false;
        // The arguments are handed over and freed with the call; a test must not free them itself.
        // The result is the test's to free.
        return CallBuiltinNamed(name, std::move(args), {.freeArgs = true});
    }
    // The result as a number (-1000 for none), a ref's index as its number.
    double Number(const char* name, std::vector<RValue> args) {
        RValue r = Call(name, std::move(args));
        // The marker stays when the result is neither a reference, a number nor a bool. It lies
        // apart from the real answers the tests expect, among them the -1 of a failed creation.
        double n = -1000;
        if (RValue_IsRef(&r)) n = RValue_RefIndexOf(&r);
        else if (RValue_IsNumber(&r) || (r.kind & KIND_MASK) == KIND_BOOL) n = r.real;
        RValue_Free(&r);
        return n;
    }

    std::optional<InstanceWorld> world;
    CLayer* fx = nullptr;
};

TEST_F(ParticleBuiltins, HandlesAreCheckedStrictlyLooselyOrValidatedWithTheirMessages) {
    // One of each is made and then destroyed, so index 0 is a handle that was once valid but is
    // now dead. The tables keep their length, which is why the messages say "requested 0 max is
    // 1".
    ASSERT_EQ(0, Number("part_type_create", {}));
    ASSERT_EQ(0, Number("part_system_create", {}));
    ASSERT_EQ(0, Number("part_emitter_create", {System(0)}));
    Call("part_type_destroy", {Type(0)});
    Call("part_system_destroy", {System(0)});
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double result;  // -1000: none
        const char* report;  // "" for none
    };
    // The exists calls answer 0 without a word, even for a reference of another kind. Setters such
    // as part_type_shape report a dead handle or a wrong kind. Destroying a system or an emitter
    // that is gone is ignored, while destroying a dead type is reported. part_particles_count does
    // both: it reports and still answers 0.
    const Case cases[] = {
        {"part_type_exists", {Type(0)}, 0, ""},
        {"part_type_exists", {Real(7)}, 0, ""},
        {"part_type_exists", {System(0)}, 0, ""},  // silent even for another kind
        {"part_system_exists", {System(0)}, 0, ""},
        {"part_emitter_exists", {System(0), Emitter(0)}, 0, ""},
        {"particle_exists", {Real(0)}, 0, ""},
        {"part_type_destroy", {Type(0)}, -1000,
         "part_type_destroy argument 1 invalid reference to (particle_type) - requested 0 max is 1"},
        {"part_type_shape", {System(0), Real(2)}, -1000,
         "part_type_shape argument 1 incorrect type (particle_system_instance) expecting a particle_type"},
        {"part_system_depth", {System(0), Real(4)}, -1000,
         "part_system_depth argument 1 invalid reference to (particle_system_instance) - requested 0 max is 1"},
        {"part_system_destroy", {System(0)}, -1000, ""},  // loose: ignored
        {"part_emitter_destroy", {Real(5), Real(9)}, -1000, ""},
        {"part_particles_count", {System(3)}, 0, "requested 3 max is 1"},
        {"part_system_create", {Real(5)}, -1, "part_system_create particle system resource 5 does not exist"},
        {"particle_get_info", {Real(7)}, -1000,
         "particle_get_info argument 1 invalid reference to (particle_system_resource) - requested 7"},
        {"part_particles_burst", {System(0), Real(0), Real(0), Real(2)}, -1000, "requested 0 max is 1"},
        {"part_system_create_layer", {Str("Missing")}, -1,
         "part_system_create_layer invalid argument 1 layer name (Missing) does not exist"},
        {"part_system_create_layer", {Real(987)}, -1,
         "part_system_create_layer invalid argument 1 layer ID (987) does not exist"},
        {"part_system_create_layer", {}, -1, "part_system_create_layer() - wrong number of parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args = c.args;
        const double result = Number(c.name, args);
        // Only a case with a number of its own has its result compared; for the others the report
        // decides.
        if (c.result != -1000) {
            EXPECT_EQ(c.result, result);
        }
        // An empty report demands complete silence, while a given one need only occur somewhere in
        // the output.
        if (*c.report == 0) {
            EXPECT_EQ("", output);
        } else {
            EXPECT_NE(std::string::npos, output.find(c.report)) << output;
        }
    }
    // Number reads a bool and a number alike, so the kind of the answer has to be checked on the
    // raw result.
    RValue exists = Call("particle_exists", {Real(0)});
    EXPECT_EQ(KIND_BOOL, exists.kind & KIND_MASK) << "particle_exists answers a bool";
    RValue number = Call("part_system_exists", {Real(0)});
    EXPECT_EQ(KIND_NUMBER, number.kind & KIND_MASK) << "part_system_exists a number";
}

TEST_F(ParticleBuiltins, EmitterNumbersLoseTheirFractionAndUnitsAreChecked) {
    const double t = Number("part_type_create", {});
    const double s = Number("part_system_create", {});
    const double e = Number("part_emitter_create", {System(static_cast<int32_t>(s))});
    Call("part_emitter_region", {System(0), Emitter(0), Real(0), Real(10), Real(0), Real(10), Real(0), Real(0)});
    // Twenty bursts make the rule plain: cutting 2.9 to 2 gives 40 in all, rounding to 3 would
    // give 60, and treating the .9 as a chance of one more would almost surely land above 40.
    for (int i = 0; i < 20; ++i) Call("part_emitter_burst", {System(0), Emitter(static_cast<int32_t>(e)), Type(static_cast<int32_t>(t)), Real(2.9)});
    EXPECT_EQ(40, Number("part_particles_count", {System(0)})) << "2.9 is 2, never 3";
    // Cut toward zero, -0.5 becomes 0; rounding down would give -1.
    Call("part_emitter_stream", {System(0), Emitter(0), Type(0), Real(-0.5)});
    EXPECT_EQ(0.0f, ParticleEmitter_Get(0, 0)->number);
    // The unit is the fifth argument, and 2 is not one of the accepted values; the interval call
    // below passes 0 and stays silent.
    Call("part_emitter_delay", {System(0), Emitter(0), Real(1), Real(2), Real(2)});
    EXPECT_NE(std::string::npos, output.find("part_emitter_delay invalid argument 5 expecting a time source unit")) << output;
    // Equal minimum and maximum leave the drawn interval only one value, so it can be compared
    // exactly.
    Call("part_emitter_interval", {System(0), Emitter(0), Real(3), Real(3), Real(0)});
    EXPECT_EQ("", output);
    EXPECT_EQ(0, ParticleEmitter_Get(0, 0)->intervalUnit);
    EXPECT_EQ(3.0, ParticleEmitter_Get(0, 0)->interval);
    Call("part_emitter_enable", {System(0), Emitter(4), Boolean(false)});
    EXPECT_NE(std::string::npos, output.find("part_emitter_enable argument 2 invalid reference to (particle_emitter) - requested 4 max is 1"))
        << output;
}

TEST_F(ParticleBuiltins, LayersByNameOrIdAndWhoDiesWithTheRoom) {
    // The layer was made as "FX" and is found as "fx": names match without regard to case. The new
    // system takes over the layer's depth of 10.
    const int32_t onFx = static_cast<int32_t>(Number("part_system_create_layer", {Str("fx")}));
    ASSERT_TRUE(ParticleSystem_Exists(onFx));
    EXPECT_TRUE(ParticleSystem_Get(onFx)->diesWithRoom) << "not persistent unless asked";
    EXPECT_EQ(10, ParticleSystem_Get(onFx)->depth);
    EXPECT_EQ(fx->m_id, Number("part_system_get_layer", {System(onFx)}));
    // The same built-in takes a layer id in place of a name, and a true second argument makes the
    // system outlive the room.
    const int32_t kept = static_cast<int32_t>(Number("part_system_create_layer", {Real(fx->m_id), Boolean(true)}));
    EXPECT_FALSE(ParticleSystem_Get(kept)->diesWithRoom);
    // A system made without a layer outlives the room by default, the opposite of one made on a
    // layer.
    EXPECT_FALSE(ParticleSystem_Get(static_cast<int32_t>(Number("part_system_create", {})))->diesWithRoom);
    CLayer* other = Layer_Create(Run_Room, -20, "Other");
    Call("part_system_layer", {System(kept), Str("Other")});
    EXPECT_EQ(other->m_id, Number("part_system_get_layer", {System(kept)}));
    // Moving to another layer replaces the depth as well: the 10 taken from FX becomes -20.
    EXPECT_EQ(-20, ParticleSystem_Get(kept)->depth);
}

TEST_F(ParticleBuiltins, AScriptSystemsInfoListsItsLastEmitterFirst) {
    const int32_t s = static_cast<int32_t>(Number("part_system_create", {}));
    Call("part_emitter_create", {System(s)});
    Call("part_emitter_create", {System(s)});
    // Only emitter 1 gets a region starting at 7, so xmin tells which emitter a listed struct
    // belongs to.
    Call("part_emitter_region", {System(s), Emitter(1), Real(7), Real(9), Real(0), Real(0), Real(0), Real(0)});
    RValue info = Call("part_system_get_info", {System(s)});
    ASSERT_TRUE(RValue_IsObject(&info));
    RValue* emitters = info.obj->FindMember("emitters");
    ASSERT_NE(nullptr, emitters);
    ASSERT_TRUE(RValue_IsArray(emitters));
    ASSERT_EQ(2, emitters->arr->length);
    RValue* first = emitters->arr->ElementAt(0);
    ASSERT_TRUE(RValue_IsObject(first));
    EXPECT_EQ(7, first->obj->FindMember("xmin")->real) << "emitter 1 comes first";
    // The struct is that of emitter 1 and yet its ind is 0, so ind must not be used as the
    // emitter's handle.
    EXPECT_EQ(0, first->obj->FindMember("ind")->real);
    EXPECT_TRUE(RValue_IsUndefined(first->obj->FindMember("parttype"))) << "no type 0 exists";
    // The pointers taken above lead into this struct and must not be used once it is released.
    RValue_Free(&info);
}

TEST_F(ParticleBuiltins, TheSpeedFactorFollowsTheTargetAndMeasuredRates) {
    const struct {
        double target;
        int32_t measured;
        float factor;
    } cases[] = {{60, 60, 0.5f}, {60, 40, 0.75f}, {60, 55, 0.5f}, {30, 15, 1}, {30, 60, 1}, {120, 20, 1}, {45.9, 45, 30.0f / 45}};
    for (const auto& c : cases) {
        FrameTimer::SetFPS(c.target);
        Run_FramesPerSecond = c.measured;
        EXPECT_FLOAT_EQ(c.factor, Effect_SpeedFactor()) << c.target << "/" << c.measured;
    }
    // The rates have to be set before the first effect, because that call makes the effect types
    // and they take the factor of that moment, here 0.5.
    FrameTimer::SetFPS(60);
    Run_FramesPerSecond = 60;
    Call("effect_create_below", {Real(0), Real(50), Real(60), Real(0), Real(0x00FF00)});
    const CParticleType* first = ParticleType_Get(0);
    EXPECT_FLOAT_EQ(1.0f, first->speedMin) << "2 x 0.5";
    EXPECT_EQ(20, first->lifeMin);
    EXPECT_EQ(30, first->lifeMax);
    // Both rates are global and this fixture's TearDown does not reset them, so the test puts back
    // 30 itself.
    FrameTimer::SetFPS(30);
    Run_FramesPerSecond = 30;
}

TEST_F(ParticleBuiltins, EffectsMakeTheirTypesOnceAndClearOnlyTheirOwnSystems) {
    // At 30 the speed factor is 1, so the effects run at their unscaled values.
    FrameTimer::SetFPS(30);
    Run_FramesPerSecond = 30;
    Call("effect_create_below", {Real(0), Real(50), Real(60), Real(0), Real(0x00FF00)});
    const int32_t below = Effect_BelowSystem();
    ASSERT_TRUE(ParticleSystem_Exists(below));
    EXPECT_EQ(21, ParticleSystem_ParticleCount(below)) << "a small explosion";
    int coloured = 0, black = 0;
    const CParticleEmitter* e = ParticleEmitter_Get(below, 0);
    // Only the first liveCount entries of the particle array are live, so the loop stops there.
    // Each comparison adds 0 or 1, and the 21 particles must split into 20 of the colour asked for
    // and 1 black.
    for (int32_t i = 0; i < e->liveCount; ++i) {
        coloured += e->particles[i].colourParam[0] == 0x00FF00;
        black += e->particles[i].colourParam[0] == 0;
    }
    EXPECT_EQ(20, coloured);
    EXPECT_EQ(1, black);
    EXPECT_EQ(50, ParticleSystem_Get(below)->depth);
    EXPECT_EQ(-15000, ParticleSystem_Get(Effect_AboveSystem())->depth);
    // The next free type is 35, so the single effect above already made the types of every kind, 0
    // to 34.
    EXPECT_EQ(35, Number("part_type_create", {})) << "the effects took the first 35 types";
    // Medium for any size but 0 and 2; a kind outside 0..11 makes nothing.
    for (double size : {1.0, 3.0, -1.0}) {
        Call("effect_create_above", {Real(1), Real(0), Real(0), Real(size), Real(0xFFFFFF)});
        EXPECT_FLOAT_EQ(0.25f, ParticleType_Get(7)->sizeXIncrement) << size;
    }
    // The count is taken after the three effects above, so it is not 0; the kinds 12 and -1, just
    // outside the range at either end, must leave it as it is.
    const int32_t above = ParticleSystem_ParticleCount(Effect_AboveSystem());
    Call("effect_create_above", {Real(12), Real(0), Real(0), Real(0), Real(0)});
    Call("effect_create_above", {Real(-1), Real(0), Real(0), Real(0), Real(0)});
    EXPECT_EQ(above, ParticleSystem_ParticleCount(Effect_AboveSystem()));
    Call("effect_create_layer", {Str("FX"), Real(7), Real(5), Real(5), Real(2), Real(0)});
    // Each layer carries an effect system of its own, apart from the two shared ones. It is
    // checked to exist before its particles are counted.
    ASSERT_TRUE(ParticleSystem_Exists(fx->m_effectSystem));
    EXPECT_EQ(1, ParticleSystem_ParticleCount(fx->m_effectSystem));
    Call("effect_create_layer", {Str("nowhere"), Real(7), Real(5), Real(5), Real(2), Real(0)});
    EXPECT_NE(std::string::npos, output.find("Specified layer does not exist")) << output;
    // SetUp put FX at depth 10 and nothing at -300, so this call has to make the layer that the
    // next line finds.
    Call("effect_create_depth", {Real(-300), Real(9), Real(5), Real(5), Real(0), Real(0)});
    CLayer* dynamic = Layer_FindAtDepth(Run_Room, -300, true);
    ASSERT_NE(nullptr, dynamic);
    EXPECT_EQ(1, ParticleSystem_ParticleCount(dynamic->m_effectSystem));
    Call("effect_clear", {});
    // The clear takes the particles but leaves the system: the same index is used again for the
    // rain below.
    EXPECT_EQ(0, ParticleSystem_ParticleCount(below));
    EXPECT_EQ(0, ParticleSystem_ParticleCount(Effect_AboveSystem()));
    EXPECT_EQ(1, ParticleSystem_ParticleCount(fx->m_effectSystem)) << "layer effect systems keep theirs";
    // Rain falls over the room from above its top edge, whatever x and y say.
    Call("effect_create_below", {Real(10), Real(-999), Real(-999), Real(2), Real(0)});
    // The clear above emptied this system, so all 9 particles are rain.
    EXPECT_EQ(9, ParticleSystem_ParticleCount(below));
    for (int32_t i = 0; i < ParticleEmitter_Get(below, 0)->liveCount; ++i) {
        const CParticle& p = ParticleEmitter_Get(below, 0)->particles[i];
        // The start positions reach a fifth past the right edge: a room 1000 wide gives x from 0
        // to 1200. The y lies between 10 and 30 above the top, so the -999 passed in would fail on
        // both axes if it were used.
        EXPECT_TRUE(p.x >= 0 && p.x <= Run_Room->m_width * 1.2f && p.y >= -30 && p.y < -10) << p.x << "," << p.y;
    }
}

}  // namespace
