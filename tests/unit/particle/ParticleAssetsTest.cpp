// Particle-system assets from builder to loader: the emitter records and the
// types they make, systems made from assets (emitters in reverse, bursts at
// creation or after their delay), bursts of an asset into a live system, the
// info structs' members in their order, and damaged chunks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Support/Support_Colour.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/ValueMakers.h"

namespace {

// Emitters 0..3: E1 and E2 stream, E3 bursts at once, E4 bursts after 60
// frames. System 0 lists E1, E2, E3; system 1 is E4 alone; system 2 E3 twice
// and E4 (for bursts into a live system).
const char* const kGame = R"(
[particle_emitter E1]
number = 2
region = 100 50 20 10
colours = 0x80FF0000 0xFF00FF00 0x000000FF
life = 30 40.7
shape = ellipse
[particle_emitter E2]
number = 1
particle_shape = 4
additive = on
[particle_emitter E3]
mode = burst
number = 5
region = 0 0 10 10
[particle_emitter E4]
mode = burst
number = 7
delay = 60 60 frames
[particle_system ps_three]
origin = 3 4
draw_order = new_to_old
emitters = E1 E2 E3
[particle_system ps_late]
global_space = on
emitters = E4
[particle_system ps_burst]
emitters = E3 E3 E4
[sprite spr_three]
size = 4 4
frame = none
frame = none
frame = none
)";

// The fixture loads kGame and then builds an instance world over it. The tests address emitters,
// systems and the sprite by index, and an index is the place in the kGame text: E1 is emitter 0,
// ps_burst is system 2, spr_three is sprite 0. A new section must therefore go after the others of
// its kind, or the numbers in the tests shift.
class ParticleAssets : public LoadedGameTest {
protected:
    ParticleAssets() : LoadedGameTest({.showErrors = true}) {}
    void SetUp() override {
        // A failed load leaves SetUp here, before the world exists. GoogleTest still calls
        // TearDown then, which is fine because resetting an empty optional does nothing.
        ASSERT_TRUE(Load(std::string(kGame))) << output;
        world.emplace(true);
    }
    void TearDown() override {
        // The order is the reverse of SetUp: particle types and the world go while the game is
        // still loaded, and the base class unloads last.
        ParticleType_FreeAll();
        world.reset();
        LoadedGameTest::TearDown();
    }
    // The text is copied into a std::string before the RValue that holds it is released. A result
    // that is no string gives "", so the member checks fail instead of reading a wrong union
    // field. The value passed in stays the caller's to free.
    std::string Json(RValue& value) {
        RValue text = CallBuiltinNamed("json_stringify", {value});
        std::string json = RValue_IsString(&text) ? SharedString_Text(text.str) : "";
        RValue_Free(&text);
        return json;
    }
    // Whether every name is a member somewhere in the text.
    static bool HasAll(const std::string& text, const std::vector<std::string>& names) {
        // The quotes and the colon make the match exact: "shape" is not found inside a longer key,
        // nor where it stands as a value.
        for (const std::string& name : names)
            if (text.find("\"" + name + "\":") == std::string::npos) return false;
        return true;
    }
    // Whether the texts appear in this order.
    static bool InOrder(const std::string& text, const std::vector<std::string>& names) {
        // The search resumes at the last match, not behind it, so the names given must differ: the
        // same name twice would match one place twice. Without a colon in the pattern, values such
        // as "E1" match as well as keys.
        size_t at = 0;
        for (const std::string& name : names) {
            at = text.find("\"" + name + "\"", at);
            if (at == std::string::npos) return false;
        }
        return true;
    }

    // Optional, because the world can be built only after Load and must be gone before the base
    // TearDown.
    std::optional<InstanceWorld> world;
};

TEST_F(ParticleAssets, EmitterRecordsMakeThreeColourTypesAndRegionsFromTheirCentre) {
    const CParticleEmitterAsset* e1 = ParticleEmitterAsset_Get(0);
    ASSERT_NE(nullptr, e1);
    EXPECT_STREQ("E1", e1->name);
    // A region is written as centre x, centre y, width, height. For 100 50 20 10, x runs 100 - 10
    // to 100 + 10 and y runs 50 - 5 to 50 + 5.
    EXPECT_FLOAT_EQ(90, e1->xMin);
    EXPECT_FLOAT_EQ(110, e1->xMax);
    EXPECT_FLOAT_EQ(45, e1->yMin);
    EXPECT_FLOAT_EQ(55, e1->yMax);
    EXPECT_EQ(EMITTER_ELLIPSE, e1->shape);
    const CParticleType* t = ParticleType_Get(e1->particleType);
    ASSERT_NE(nullptr, t);
    // Three colours in the list select the three-colour mode, and the top byte of each word
    // becomes its alpha: 0x80 is 128/255, 0xFF is 1, 0x00 is 0.
    EXPECT_EQ(PARTICLE_COLOUR_THREE, t->colourMode);
    EXPECT_FLOAT_EQ(128.0f / 255, t->alpha1);
    EXPECT_FLOAT_EQ(1, t->alpha2);
    EXPECT_FLOAT_EQ(0, t->alpha3);
    // The word keeps its alpha byte; it mixes as pure blue.
    EXPECT_EQ(0xFF0000u, Colour_Merge(static_cast<uint32_t>(t->colour[0]), 0, 0));
    // Lifetimes are whole steps: the 40.7 in the text loses its fraction and becomes 40.
    EXPECT_EQ(30, t->lifeMin);
    EXPECT_EQ(40, t->lifeMax);
    EXPECT_TRUE(ParticleType_Get(ParticleEmitterAsset_Get(1)->particleType)->additive);
    // This shape is the particle's own (particle_shape = 4), held by the type; the ellipse checked
    // above is the emitter's region shape.
    EXPECT_EQ(4, ParticleType_Get(ParticleEmitterAsset_Get(1)->particleType)->shape);
    EXPECT_EQ(1, ParticleSystemAsset_Find("ps_late"));
    EXPECT_STREQ("ps_burst", ParticleSystemAsset_GetName(2));
}

TEST_F(ParticleAssets, ASystemTakesItsEmittersLastFirstAndBurstsOnceAtCreationOrAfterItsDelay) {
    const int32_t s = ParticleSystemAsset_CreateInstance(0, -1, true, nullptr);
    const CParticleSystem* ps = ParticleSystem_Get(s);
    ASSERT_NE(nullptr, ps);
    ASSERT_EQ(3, ps->emitterCount);
    EXPECT_STREQ("E3", ps->emitters[0]->name);
    EXPECT_STREQ("E2", ps->emitters[1]->name);
    EXPECT_STREQ("E1", ps->emitters[2]->name);
    // draw_order = new_to_old in the text arrives as a false oldToNew.
    EXPECT_FALSE(ps->oldToNew);
    EXPECT_EQ(5, ps->emitters[0]->liveCount) << "the burst emitter fired at creation";
    // One update lets the streams add their number once, E2 one particle and E1 two, while E3
    // stays at the 5 of its burst.
    ParticleSystem_Update(s);
    EXPECT_EQ(5, ps->emitters[0]->liveCount) << "and not again";
    EXPECT_EQ(1, ps->emitters[1]->liveCount);
    EXPECT_EQ(2, ps->emitters[2]->liveCount);
    const int32_t late = ParticleSystemAsset_CreateInstance(1, -1, true, nullptr);
    // The delay of E4 is 60 to 60 frames, so there is no chance in it: updates 1 to 59 leave the
    // system empty, the 60th brings 7 particles, and the 61st shows that the burst does not
    // repeat.
    for (int step = 1; step <= 61; ++step) {
        ParticleSystem_Update(late);
        EXPECT_EQ(step < 60 ? 0 : 7, ParticleSystem_ParticleCount(late)) << step;
    }
    EXPECT_TRUE(ParticleSystem_Get(late)->globalSpace);
}

TEST_F(ParticleAssets, BurstingAnAssetAddsTheEmittersItLacks) {
    const int32_t s = ParticleSystem_Create(-1, true);
    // The system starts with one emitter and the asset lists three, so the burst has to add two.
    ParticleEmitter_Create(s);
    RValue system;
    RValue_InitRef(&system, REFKIND_PARTICLE_SYSTEM_INSTANCE, s);
    RValue asset;
    RValue_InitRef(&asset, REFKIND_PARTICLE_SYSTEM_RESOURCE, 2);
    RValue result = CallBuiltinNamed("part_particles_burst", {system, Real(1000), Real(1000), asset});
    RValue_Free(&result);
    // No update runs between the burst and these checks, so the 7 particles of E4 show that its
    // 60-frame delay does not hold back an explicit burst.
    const CParticleSystem* ps = ParticleSystem_Get(s);
    ASSERT_EQ(3, ps->emitterCount);
    // Emitter j takes the asset's emitter count - 1 - j: E4, E3, E3.
    EXPECT_EQ(7, ps->emitters[0]->liveCount);
    EXPECT_EQ(5, ps->emitters[1]->liveCount);
    EXPECT_EQ(5, ps->emitters[2]->liveCount);
    // The region of E3 is 10 by 10 around 0,0, so it reaches 5 to each side; moved to the burst
    // position 1000,1000 it covers 995 to 1005.
    const CParticle& p = ps->emitters[1]->particles[0];
    EXPECT_TRUE(p.x >= 995 && p.x <= 1005 && p.y >= 995 && p.y <= 1005) << p.x << "," << p.y;
    std::string text;
    // Emptied first, so that the message found can only come from the next call. Asset 9 lies past
    // the three systems of kGame.
    output.clear();
    ParticleSystem_BurstAsset(s, 9, 0, 0);
    EXPECT_NE(std::string::npos, output.find("part_particles_burst :: particle system asset does not exist!")) << output;
}

TEST_F(ParticleAssets, InfoStructsListEmittersInAssetOrderWithEveryMember) {
    RValue asset;
    RValue_InitRef(&asset, REFKIND_PARTICLE_SYSTEM_RESOURCE, 0);
    RValue made = CallBuiltinNamed("part_system_create", {asset});
    ASSERT_TRUE(RValue_IsRef(&made));
    RValue info = CallBuiltinNamed("part_system_get_info", {made});
    const std::string json = Json(info);
    EXPECT_TRUE(HasAll(json, {"name", "xorigin", "yorigin", "oldtonew", "global_space", "emitters"})) << json;
    // The live system holds its emitters reversed (E3, E2, E1) and the info walks them from the
    // last to the first, which brings back the order of the asset.
    EXPECT_TRUE(InOrder(json, {"E1", "E2", "E3"})) << json;
    EXPECT_TRUE(HasAll(json, {"ind", "name", "mode", "number", "relative", "delay_min", "delay_max", "delay_unit",
                               "interval_min", "interval_max", "interval_unit", "xmin", "xmax", "ymin", "ymax",
                               "distribution", "shape", "enabled", "parttype"}))
        << json;
    // These are the members of the particle type nested in each emitter's struct.
    EXPECT_TRUE(HasAll(json, {"ind", "sprite", "frame", "animate", "stretch", "random", "shape", "size_xmin",
                               "size_xmax", "size_ymin", "size_ymax", "size_xincr", "size_yincr", "size_xwiggle",
                               "size_ywiggle", "xscale", "yscale", "life_min", "life_max", "death_type",
                               "death_number", "step_type", "step_number", "speed_min", "speed_max", "speed_incr",
                               "speed_wiggle", "dir_min", "dir_max", "dir_incr", "dir_wiggle", "grav_amount",
                               "grav_dir", "ang_min", "ang_max", "ang_incr", "ang_wiggle", "ang_relative", "color1",
                               "color2", "color3", "alpha1", "alpha2", "alpha3", "additive"}))
        << json;
    EXPECT_NE(std::string::npos, json.find("\"name\":\"ps_three\"")) << json;
    // 2164195328 is 0x80FF0000, the first colour of E1 with its alpha byte. Read as a signed
    // 32-bit number it would print as -2130771968.
    EXPECT_NE(std::string::npos, json.find("\"color1\":2164195328")) << "colours read as unsigned: " << json;
    RValue_Free(&info);
    // The asset's own info lists the same emitters in the same order.
    RValue assetInfo = CallBuiltinNamed("particle_get_info", {asset});
    const std::string fromAsset = Json(assetInfo);
    EXPECT_TRUE(InOrder(fromAsset, {"ps_three", "E1", "E2", "E3"})) << fromAsset;
    EXPECT_NE(std::string::npos, fromAsset.find("\"xorigin\":3")) << fromAsset;
    RValue_Free(&assetInfo);
    RValue_Free(&made);
}

// Drawing stores the frame it advanced to: a system drawn twice moves two
// frames on; with stretch the frame follows the life instead.
TEST_F(ParticleAssets, AnAnimatedSpriteParticleDrawnTwiceAdvancesTwice) {
    const int32_t s = ParticleSystem_Create(-1, true);
    const int32_t plain = ParticleType_Create(), stretched = ParticleType_Create();
    ParticleType_SetSprite(plain, 0, true, false, false);
    // The two types differ only in the stretch flag, the fourth argument. The stretched one also
    // needs a known life, since its frame is worked out from age and life.
    ParticleType_SetSprite(stretched, 0, true, true, false);
    ParticleType_SetLife(stretched, 30, 30);
    ParticleSystem_CreateParticles(s, plain, 1, 5, 5);
    ParticleSystem_CreateParticles(s, stretched, 1, 5, 5);
    for (int i = 0; i < 10; ++i) ParticleSystem_Update(s);
    ParticleSystem_Draw(s, 0xFFFFFF, 1);
    ParticleSystem_Draw(s, 0xFFFFFF, 1);
    const CParticleEmitter* e = ParticleEmitter_Get(s, 0);
    // The ten updates leave this frame at 0; the two draws add one each.
    EXPECT_EQ(2.0f, e->particles[0].subimage);
    // Age 10 of a life of 30 over 3 frames gives 10 x 3 / 30 = 1. The second draw changes nothing,
    // because the age is the same.
    EXPECT_FLOAT_EQ(10.0f * 3 / 30, e->particles[1].subimage) << "age x frames / life";
}

// No world is needed here: each case loads its own source and is expected to fail before anything
// could run.
class ParticleChunks : public LoadedGameTest {
protected:
    ParticleChunks() : LoadedGameTest({}) {}
};

// Damaged chunks fail the load with a message; nothing is read past them.
TEST_F(ParticleChunks, CountsOffsetsAndEmitterIndicesOutsideTheirTablesAreDamage) {
    struct Case {
        const char* what;
        const char* source;
        const char* message;
    };
    // In the PSYS cases the record at label s is five zeros, then the emitter count, then the
    // indices. "1 5" asks for emitter 5 where only 0 exists, and 0xFFFFFFFF is read as -1, so the
    // index is checked at both ends. A count of 100000 with no entries behind it must be caught
    // before the list is read.
    const Case cases[] = {
        {"a count past the chunk", "[chunk PSEM]\nu32 1 1000\n", "the PSEM chunk holds 1000 offsets"},
        {"an emitter record outside the file", "[chunk PSEM]\nu32 1 1 0x7FFFFFF0\n", "lies outside the file"},
        {"a system's emitter past the table", "[particle_emitter e]\n[chunk PSYS]\nu32 1 1\noffset s\nlabel s\n"
                                              "u32 0 0 0 0 0 1 5\n",
         "emitter 5 is not in the PSEM table of 1"},
        {"a negative emitter index", "[particle_emitter e]\n[chunk PSYS]\nu32 1 1\noffset s\nlabel s\n"
                                     "u32 0 0 0 0 0 1 0xFFFFFFFF\n",
         "emitter -1 is not in the PSEM table"},
        {"an emitter list past the file", "[chunk PSYS]\nu32 1 1\noffset s\nlabel s\nu32 0 0 0 0 0 100000\n",
         "lies outside the file"},
        {"a chunk too short for its count", "[chunk PSYS exact]\nu32 1\n", "the PSYS chunk is too short"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(std::string(c.source))) << c.what;
        EXPECT_NE(std::string::npos, output.find(c.message)) << c.what << ": " << output;
    }
}

}  // namespace
