// The gpu_* built-ins through the registry: blend modes and the script
// coding of equations, fog, refused values, the state stack, the scissor
// and the whole-state map round trip.
#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Graphics/GPUState.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/CaptureConsole.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/values/ValuesTestSupport.h"

namespace gpu_state_builtins_test {

// Calls a built-in with up to eight numbers, the size of args, and returns its numeric result. A
// result that is no number comes back as -12345, a value none of the checks expects, so a wrong
// kind of result fails the comparison. The setters checked here answer -1.
double CallNumber(const char* name, std::initializer_list<double> numbers = {}) {
    RValue args[8];
    int n = 0;
    for (double d : numbers) args[n++] = Real(d);
    RValue result = CallBuiltinNamed(name, n, args);
    const double value = RValue_IsNumber(&result) ? result.real : -12345;
    RValue_Free(&result);
    return value;
}

// Joins the items with single spaces. Ten significant digits are needed because fog colours such
// as 4278190335 have ten; a plain %g would print 4.27819e+09.
std::string ArrayText(RValue* v) {
    if (!RValue_IsArray(v)) return "not an array";
    std::string text;
    for (int i = 0; i < v->arr->Length(); ++i) {
        char item[32];
        std::snprintf(item, sizeof item, "%s%.10g", i ? " " : "", v->arr->items[i].real);
        text += item;
    }
    return text;
}

// An array value of numbers; the caller frees it.
RValue NumberArray(std::initializer_list<double> numbers) {
    RValue v = Undefined();
    CreateRealArray(&v, static_cast<int>(numbers.size()), numbers.begin());
    return v;
}

// Reads the value the manager holds, not what GL was told, so these checks need no draw or flush.
uint32_t Render(int id) { return g_RenderStateManager.GetRenderState(id); }

class GPUStateBuiltinsTest : public gltest::GLTest {
protected:
    void SetUp() override {
        // The table is emptied first, so the names the tests look up are the ones registered on
        // the next line.
        Builtin_FreeTable();
        GPUState_RegisterBuiltins();
    }
    void TearDown() override {
        // The equations survive a manager reset: put them back by hand.
        g_RenderStateManager.SetRenderState(rs::BLENDOP, 0);
        g_RenderStateManager.SetRenderState(rs::BLENDOPALPHA, 0);
        // These two are plain globals outside the render state manager; the depth and culling test
        // leaves both changed.
        GR_Depth = 0;
        GR_SpriteCull = true;
        Builtin_FreeTable();
        errors.Reset();
        gltest::GLTest::TearDown();
        gltest::ShowWholeWindow();
    }
    ErrorCapture errors;
};

// A mode is stored only as two factors and an equation, and the getter works back from the
// factors. Modes 1 and 5 both store 5 and 2 and differ in the equation alone (0 and 2), so 5 reads
// back as 1. The unknown mode 9 stores the same as mode 0.
TEST_F(GPUStateBuiltinsTest, BlendModesReadBackFromTheirFactorsOnly) {
    struct Case {
        int mode;
        uint32_t src, dest, op;
        double readBack;
    } cases[] = {
        {0, 5, 6, 0, 0}, {1, 5, 2, 0, 1}, {2, 5, 4, 0, 2}, {3, 1, 4, 0, 3},
        {4, 2, 2, 3, -1},  // minimum reads back as no mode
        {5, 5, 2, 2, 1},   // subtract reads back as additive
        {9, 5, 6, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CallNumber("gpu_set_blendmode", {static_cast<double>(c.mode)}), -1);
        EXPECT_EQ(Render(rs::SRCBLEND), c.src) << c.mode;
        // The alpha side is looked at on purpose: a plain blend mode writes the alpha factors and
        // equation too, even though separate alpha stays off.
        EXPECT_EQ(Render(rs::DESTBLENDALPHA), c.dest) << c.mode;
        EXPECT_EQ(Render(rs::BLENDOPALPHA), c.op) << c.mode;
        EXPECT_EQ(Render(rs::SEPALPHAENABLE), 0u);
        EXPECT_EQ(CallNumber("gpu_get_blendmode"), c.readBack) << c.mode;
    }
    // The colour pair 5, 6 alone would read back as mode 0; the alpha source of 2 is what makes
    // the answer -1.
    CallNumber("gpu_set_blendmode_ext_sepalpha", {5, 6, 2, 6});
    EXPECT_EQ(Render(rs::SEPALPHAENABLE), 1u);
    EXPECT_EQ(CallNumber("gpu_get_blendmode"), -1);  // colour and alpha factors differ
    EXPECT_FALSE(errors.Reported());
}

// Script numbers 1 to 5 are stored as 0, 4, 1, 3, 2. Numbers on either side of that range, 0 and
// 6, are stored as 0 and therefore read back as 1.
TEST_F(GPUStateBuiltinsTest, BlendEquationsTranslateBothWays) {
    struct Case {
        double script;
        uint32_t stored;
        double readBack;
    } cases[] = {{1, 0, 1}, {2, 4, 2}, {3, 1, 3}, {4, 3, 4}, {5, 2, 5}, {0, 0, 1}, {6, 0, 1}};
    for (const Case& c : cases) {
        CallNumber("gpu_set_blendequation", {c.script});
        EXPECT_EQ(Render(rs::BLENDOP), c.stored) << c.script;
        EXPECT_EQ(Render(rs::BLENDOPALPHA), c.stored) << c.script;
        EXPECT_EQ(CallNumber("gpu_get_blendequation"), c.readBack) << c.script;
    }
    // Colour 3 is stored as 1 and alpha 2 as 4; the getter translates each half on its own and
    // returns colour first.
    CallNumber("gpu_set_blendequation_sepalpha", {3, 2});
    EXPECT_EQ(Render(rs::SEPALPHAENABLE), 1u);
    RValue pair = CallBuiltinNamed("gpu_get_blendequation_sepalpha", {});
    EXPECT_EQ(ArrayText(&pair), "3 2");
    RValue_Free(&pair);
}

TEST_F(GPUStateBuiltinsTest, FogKeepsItsValuesWhileSwitchedOff) {
    CallNumber("gpu_set_fog", {1, 255, 10, 100});
    // With the enable value at 0 the other three arguments are dropped: only the switch changes,
    // and the colour, 10 and 100 of the first call are still there.
    CallNumber("gpu_set_fog", {0, 65280, 0, 5});
    RValue fog = CallBuiltinNamed("gpu_get_fog", {});
    // The colour reads back with its top byte set: 255 becomes 0xFF0000FF, which is 4278190335.
    EXPECT_EQ(ArrayText(&fog), "0 4278190335 10 100");
    RValue_Free(&fog);
    // One array argument stands for the four separate ones, in the same order.
    RValue items = NumberArray({1, 16711680, 2, 3});
    CallBuiltinNamed("gpu_set_fog", 1, &items);
    fog = CallBuiltinNamed("gpu_get_fog", {});
    EXPECT_EQ(ArrayText(&fog), "1 4294901760 2 3");
    RValue_Free(&fog);
    RValue_Free(&items);
    EXPECT_FALSE(errors.Reported());
    // Clears only the switch; as above, the last colour and distances stay stored.
    CallNumber("gpu_set_fog", {0, 0, 0, 0});
}

// Each row is one refused call. The message is compared whole, and the name in it need not be the
// name called: gpu_get_tex_max_mip_ext reports as gpu_get_texmaxmip_ext, so a new row must use the
// text the built-in really gives.
TEST_F(GPUStateBuiltinsTest, RefusedCallsReportAndChangeNothing) {
    struct Case {
        const char* name;
        std::initializer_list<double> numbers;
        int arrayItems;  // > 0: one array argument of that many items instead of the numbers
        const char* message;
    } cases[] = {
        {"gpu_set_fog", {}, 3, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_fog", {1, 2}, 0, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_blendmode_ext", {}, 1, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext", {1, 2, 3}, 0, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext_sepalpha", {}, 5, "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_colorwriteenable", {1, 1}, 0, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_stencil_func", {9}, 0, "Invalid argument cmp_func - should be one of the cmpfunc_* constants"},
        {"gpu_set_stencil_pass", {0}, 0, "Invalid argument stencil_op - should be one of the stencilop_* constants"},
        {"gpu_set_zwriteenable", {1, 1}, 0,
         "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
        {"gpu_set_blendequation_sepalpha", {1}, 0, "gpu_set_blendequation() - should be passed two parameters"},
        {"gpu_set_texrepeat_ext", {1}, 0, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
        {"gpu_get_zfunc", {1}, 0, "gpu_get_zfunc() - shouldn't take any arguments"},
        {"gpu_get_colourwriteenable", {1}, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_tex_max_mip_ext", {}, 0, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_set_state", {}, 0, "gpu_set_state() - wrong number of arguments - should take ds_map"},
        {"gpu_set_state", {12345}, 0, "gpu_set_state() - ds_map index is invalid"},
    };
    for (const Case& c : cases) {
        // Read again for each row, so a row is judged against the state just before it. Only these
        // three states are watched; a change to another one would not show here.
        const uint32_t before[3] = {Render(rs::STENCILFUNC), Render(rs::SRCBLEND), Render(rs::FOGENABLE)};
        RValue args[8];
        int n = 0;
        if (c.arrayItems > 0) {
            // The items are all 1, so a fog array taken in spite of its length would switch fog
            // on, and a blend array would make the source factor 1; both are among the watched
            // states.
            std::vector<double> items(static_cast<size_t>(c.arrayItems), 1.0);
            args[n] = Undefined();
            CreateRealArray(&args[n++], c.arrayItems, items.data());
        } else {
            for (double d : c.numbers) args[n++] = Real(d);
        }
        RValue result = CallBuiltinNamed(c.name, n, args);
        EXPECT_EQ(errors.Take(), c.message) << c.name;
        EXPECT_EQ(Render(rs::STENCILFUNC), before[0]) << c.name;
        EXPECT_EQ(Render(rs::SRCBLEND), before[1]) << c.name;
        EXPECT_EQ(Render(rs::FOGENABLE), before[2]) << c.name;
        RValue_Free(&result);
        // Only the first n arguments were filled; an array argument has to be released here, as
        // the call does not take it over.
        for (int i = 0; i < n; ++i) RValue_Free(&args[i]);
    }
}

TEST_F(GPUStateBuiltinsTest, SamplerSettersCoverAllStagesOrOneAndIgnoreBadStages) {
    CallNumber("gpu_set_tex_repeat", {1});
    // The stored address mode runs opposite to the script value: repeat 1 is stored as 0 and
    // repeat 0 as 1.
    for (int stage = 0; stage < rs::STAGE_COUNT; ++stage) EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, rs::ADDRESSV), 0u);
    CallNumber("gpu_set_tex_repeat_ext", {3, 0});
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(3, rs::ADDRESSU), 1u);
    EXPECT_EQ(CallNumber("gpu_get_texrepeat_ext", {3}), 0);
    // Stage 3 no longer repeats, yet the getter without a stage still answers 1, so it does not
    // speak for all stages.
    EXPECT_EQ(CallNumber("gpu_get_texrepeat"), 1);
    // -0.5 has an exact float form, so it can be compared for equality after being stored as bits.
    CallNumber("gpu_set_tex_mip_bias_ext", {2, -0.5});
    EXPECT_EQ(CallNumber("gpu_get_tex_mip_bias_ext", {2}), -0.5);
    EXPECT_EQ(CallNumber("gpu_get_tex_mip_bias_ext", {8}), -1);  // a bad stage answers the initial result
    CallNumber("gpu_set_tex_filter", {1});
    CallNumber("gpu_set_tex_filter_ext", {8, 0});  // and sets nothing
    EXPECT_EQ(CallNumber("gpu_get_tex_filter"), 1);

    RunnerConsoleCapture log;
    // One value above the range and one below. Both go to the console rather than the error
    // capture, and the _ext form prints the name without _ext.
    CallNumber("gpu_set_tex_max_aniso", {17});
    CallNumber("gpu_set_tex_max_aniso_ext", {1, 0});
    EXPECT_EQ(log.text, "gpu_set_tex_max_aniso() - value must be between 1 and 16\n"
                          "gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    // Still 16 after both calls: neither 17 nor 0 was stored for stage 1.
    EXPECT_EQ(CallNumber("gpu_get_tex_max_aniso_ext", {1}), 16);
    CallNumber("gpu_set_tex_max_aniso", {4});
    // Stage 7 is the last one, so the setter without a stage reached the end of the range.
    EXPECT_EQ(CallNumber("gpu_get_tex_max_aniso_ext", {7}), 4);
    EXPECT_FALSE(errors.Reported());
}

// Saves the state to a map, changes states of several kinds, then applies the map and expects the
// starting values back. The map stays alive after being applied, which lets the second half refill
// it by hand and apply it again.
TEST_F(GPUStateBuiltinsTest, TheStateMapRestoresEveryKeyedState) {
    RValue saved = CallBuiltinNamed("gpu_get_state", {});
    ASSERT_FALSE(RValue_IsUndefined(&saved));
    const int32_t index = Arg_GetInt32(&saved, 0);
    CDS_Map* map = DS_GetMap(index);
    ASSERT_NE(map, nullptr);
    // 26 keys for the whole state plus ten for each of the eight stages, 106 in all. A newly keyed
    // state changes this sum.
    EXPECT_EQ(map->Size(), 26 + 10 * 8);
    // These two are compared with what they were at the start rather than with constants, so the
    // test does not depend on their defaults.
    uint32_t minFilter[rs::STAGE_COUNT], maxMip[rs::STAGE_COUNT];
    for (int stage = 0; stage < rs::STAGE_COUNT; ++stage) {
        minFilter[stage] = g_RenderStateManager.GetSamplerState(stage, rs::MINFILTER);
        maxMip[stage] = g_RenderStateManager.GetSamplerState(stage, rs::MAXMIP);
    }

    CallNumber("gpu_set_blendmode", {3});
    CallNumber("gpu_set_fog", {1, 255, 4.5, 9});
    CallNumber("gpu_set_stencil_ref", {77});
    CallNumber("gpu_set_colorwriteenable", {1, 0, 1, 0});
    CallNumber("gpu_set_tex_max_mip_ext", {7, 3.25});
    // Picks the opposite of what stage 0 has now, so the filter really changes whatever the
    // default is.
    CallNumber("gpu_set_tex_filter", {minFilter[0] == 0 ? 1.0 : 0.0});
    CallBuiltinNamed("gpu_set_state", 1, &saved);
    EXPECT_EQ(Render(rs::SRCBLEND), 5u);
    EXPECT_EQ(Render(rs::FOGENABLE), 0u);
    // The start goes from 4.5 back to 0 although fog ends up off. gpu_set_fog would have kept 4.5
    // in that case, so the map writes the fog states directly.
    EXPECT_EQ(GPU_BitsFloat(Render(rs::FOGSTART)), 0.0f);
    EXPECT_EQ(Render(rs::STENCILREF), 0u);
    // 15 is all four channel bits; the call above had left red and blue only.
    EXPECT_EQ(Render(rs::COLORWRITEENABLE), 15u);
    for (int stage = 0; stage < rs::STAGE_COUNT; ++stage) {
        EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, rs::MINFILTER), minFilter[stage]) << stage;
        EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, rs::MAXMIP), maxMip[stage]) << stage;
    }

    // Keys the map may also hold: a stage out of range sets nothing, no digits is stage 0.
    map->Clear();
    map->AddValue("maxmip12", nullptr, 2);
    map->AddValue("mipbias", nullptr, 1.5);
    // A key that names no state is passed over without an error, as the check at the end confirms.
    map->AddValue("nonsense", nullptr, 1);
    CallBuiltinNamed("gpu_set_state", 1, &saved);
    EXPECT_EQ(GPU_BitsFloat(g_RenderStateManager.GetSamplerState(0, rs::MIPBIAS)), 1.5f);
    EXPECT_EQ(GPU_BitsFloat(g_RenderStateManager.GetSamplerState(1, rs::MIPBIAS)), 0.0f);
    for (int stage = 0; stage < rs::STAGE_COUNT; ++stage)
        EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, rs::MAXMIP), maxMip[stage]) << stage;
    EXPECT_FALSE(errors.Reported());
    // The test owns the map that gpu_get_state made and destroys it by index, after the last call
    // that reads it.
    DS_MapDestroy(index);
    RValue_Free(&saved);
}

// The stack takes 31 pushes. The 32nd is refused with the first message, so 31 pops succeed and
// the 32nd prints the second. One push more or less would change the number of lines.
TEST_F(GPUStateBuiltinsTest, TheStackOverflowsAndUnderflowsOnceEach) {
    RunnerConsoleCapture log;
    for (int i = 0; i < 32; ++i) CallBuiltinNamed("gpu_push_state", {});
    for (int i = 0; i < 32; ++i) CallBuiltinNamed("gpu_pop_state", {});
    EXPECT_EQ(log.text, "GPU state stack has run out of space\nAttempting to drop below bottom of GPU state stack\n");
}

TEST_F(GPUStateBuiltinsTest, TheScissorIsSetFromNumbersOrAWholeStructAfterAFlush) {
    CallNumber("gpu_set_scissor", {3, 4, 20, 10});
    RValue rect = CallBuiltinNamed("gpu_get_scissor", {});
    ASSERT_TRUE(RValue_IsObject(&rect));
    const char* names[4] = {"x", "y", "w", "h"};
    const double expected[4] = {3, 4, 20, 10};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rect.obj->FindMember(names[i])->real, expected[i]) << names[i];
    GLint box[4];
    g_GL.GetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 3);
    // GL measures from the lower edge: the top at 4 plus the height of 10 puts the box's lower
    // side 14 rows below the window's top.
    EXPECT_EQ(box[1], gltest::kHeight - 14);  // y counted from the bottom in GL

    // Without h nothing is set, but what was batched is drawn first.
    RValue partial;
    RValue_NewStruct(&partial);
    partial.flags = 0;
    partial.obj->AddReal("x", 0);
    partial.obj->AddReal("y", 0);
    partial.obj->AddReal("w", 8);
    gltest::DrawCounter draws;
    // This quad is only batched. The single draw counted below therefore comes from the flush
    // inside gpu_set_scissor, which has to precede any change or the quad would be clipped by the
    // wrong rectangle.
    Graphics::DrawTexturedQuad(nullptr, 0xFFFFFFFFu, 0, 0, 4, 4, 0, 0, 1, 1);
    CallBuiltinNamed("gpu_set_scissor", 1, &partial);
    EXPECT_EQ(draws.draws(), 1);
    int x, y, w, h;
    Graphics::GetScissor(&x, &y, &w, &h);
    // The members that were present, x of 0 and w of 8, were not applied either: a struct is taken
    // whole or not at all, and without an error.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(w, 20);
    RValue_Free(&partial);
    RValue_Free(&rect);
    EXPECT_FALSE(errors.Reported());
}

TEST_F(GPUStateBuiltinsTest, DepthAndSpriteCullingAreKeptAsGiven) {
    CallNumber("gpu_set_depth", {20000.5});
    // 20000.5 is exact in a float as well as a double, so the equality holds for either.
    EXPECT_EQ(CallNumber("gpu_get_depth"), 20000.5);  // not clamped
    CallNumber("gpu_set_sprite_cull", {0});
    EXPECT_FALSE(GR_SpriteCull);
    EXPECT_EQ(CallNumber("gpu_get_sprite_cull"), 0);
}

}  // namespace gpu_state_builtins_test
