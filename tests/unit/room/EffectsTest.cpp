// Layer effects as the loader and the scripts see them: definitions read
// from the FEDS chunk (value blocks, malformed parameters, texts that do not
// parse), the definitions made up from a name, and the fx and layer effect
// built-ins with their messages and results.
#include <cstring>

#include "Files/Code/RValueArray.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Shader/EffectsManager.h"
#include "RoomTestEnv.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/ValueMakers.h"

namespace {



// A filter type with a shader of its name (the shader does not compile
// without a device, but it exists), a room whose layer names the filter,
// and the definitions of the FEDS chunk.
const char* const kGame = R"(
[shader _filter_tint_shader]
[shader blur_shader]
[effect _filter_tint]
json = "{\"name\": \"_filter_tint\", \"displayname\": \"Tint\", \"type\": \"filter\", \"parameters\": ["
json = "{\"name\": \"g_Strength\", \"type\": \"float\", \"elements\": 1, \"default\": 0.5, \"min\": 0, \"max\": 2},"
json = "{\"name\": \"g_Grid\", \"type\": \"float\", \"elements\": 4, \"arraysize\": 3, \"defaults\": [1, 2, 3, 4, 5]},"
json = "{\"name\": \"g_Count\", \"type\": \"int\", \"elements\": 1, \"default\": 7},"
json = "{\"name\": \"g_Pattern\", \"type\": \"sampler\", \"elements\": 1, \"default\": \"spr_none\", \"options\": \"repeat|x|filter\"}]}"
[effect _filter_odd]
json = "{\"name\": \"_filter_odd\", \"type\": \"filter\", \"parameters\": [3, {\"name\": \"a\", \"type\": \"bool\", \"elements\": 2, \"defaults\": [true, false]}]}"
[effect _effect_broken]
json = "{\"name\": "
[room rm_fx]
layer = Plain instances depth 0 id 3
layer = Tinted instances depth 10 id 4
effect = _filter_tint
param = float g_Strength 1.5
)";

// Each test loads kGame anew. The effects manager is global, so both its definitions and its layer
// effects have to be dropped between tests.
class Effects : public RoomTest {
protected:
    void SetUp() override {
        // Lookups of unknown names add definitions that stay, so the table is emptied before the
        // load fills it from this game.
        g_EffectsManager.FreeDefinitions();
        ASSERT_TRUE(Load(kGame)) << output;
        Effect_RegisterBuiltins();
        room = Room_GetDefinition(0);
        ASSERT_NE(room, nullptr);
        // Index 0 is rm_fx, so the layer built-ins find "Plain" and "Tinted" in the room
        // definition that the tests inspect through room.
        Layer_TargetRoomIndex = 0;
    }
    void TearDown() override {
        // Layer effects go before the definitions they were created from, and both go before the
        // base class tears down the rest.
        g_EffectsManager.ClearAllLayerEffects();
        g_EffectsManager.FreeDefinitions();
        RoomTest::TearDown();
    }

    // Borrowed from the loaded game; the fixture does not free it.
    CRoom* room = nullptr;
};

// The defaults, min and max blocks are untyped, and the parameter's type says what they hold. Use
// this only on float parameters: ints are read as int32_t, bools as bytes and samplers as text
// pointers.
const float* Floats(const void* block) { return static_cast<const float*>(block); }

TEST_F(Effects, TheChunkGivesEachParameterItsTypedValues) {
    EffectDefinition* tint = g_EffectsManager.GetDefinition("_filter_tint");
    EXPECT_STREQ("_filter_tint", tint->name);
    EXPECT_STREQ("Tint", tint->displayName);
    EXPECT_EQ(EFFECT_KIND_FILTER, tint->kind);
    // The JSON names no shader. A filter's is its name with "_shader" added, here the section of
    // that name in kGame.
    EXPECT_STREQ("_filter_tint_shader", tint->shaderName);
    ASSERT_EQ(4, tint->paramCount);

    const EffectParameterDef& strength = tint->params[0];
    EXPECT_STREQ("g_Strength", strength.name);
    EXPECT_EQ(EFFECT_PARAM_FLOAT, strength.type);
    ASSERT_NE(nullptr, strength.defaults);
    // A single value is a block too, with one entry, so scalars and arrays are read the same way.
    EXPECT_FLOAT_EQ(0.5f, Floats(strength.defaults)[0]);
    EXPECT_FLOAT_EQ(0.0f, Floats(strength.min)[0]);
    EXPECT_FLOAT_EQ(2.0f, Floats(strength.max)[0]);

    // 4 elements x 3 array items: the five given values, then zeros.
    const EffectParameterDef& grid = tint->params[1];
    EXPECT_EQ(12, grid.ValueCount());
    const float expected[12] = {1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(expected[i], Floats(grid.defaults)[i]) << i;
    // A limit the JSON leaves out stays null instead of becoming a block of zeros, so it has to be
    // tested before it is read.
    EXPECT_EQ(nullptr, grid.min);

    EXPECT_EQ(7, static_cast<const int32_t*>(tint->params[2].defaults)[0]);

    const EffectParameterDef& pattern = tint->params[3];
    EXPECT_EQ(EFFECT_PARAM_SAMPLER, pattern.type);
    // A sampler's default is held as the sprite's name. It becomes an index only when the value is
    // asked of an effect instance.
    EXPECT_STREQ("spr_none", static_cast<char* const*>(pattern.defaults)[0]);
    // The options text is split at the bars: "repeat|x|filter" sets both flags, and the unknown
    // "x" between them does not end the reading.
    EXPECT_TRUE(pattern.repeat);
    EXPECT_TRUE(pattern.filter);
}

TEST_F(Effects, AMalformedParameterIsNamedAndSkipped) {
    // The message was logged while SetUp loaded the game, so output must not be cleared before
    // this check. The malformed entry is the bare 3 at the head of the list.
    EXPECT_NE(std::string::npos, output.find("Malformed parameter in filter/effect _filter_odd\n")) << output;
    EffectDefinition* odd = g_EffectsManager.GetDefinition("_filter_odd");
    // The skipped entry takes no slot: of two listed parameters one is left, and "a" moves up to
    // index 0.
    ASSERT_EQ(1, odd->paramCount);
    EXPECT_STREQ("a", odd->params[0].name);
    // Bool defaults take one byte each, so [true, false] is read as 1, 0.
    const auto* bools = static_cast<const uint8_t*>(odd->params[0].defaults);
    EXPECT_EQ(1, bools[0]);
    EXPECT_EQ(0, bools[1]);
}

TEST_F(Effects, ATextThatDoesNotParseLeavesAnEmptyDefinition) {
    EffectDefinition* broken = g_EffectsManager.GetDefinition("_effect_broken");
    // The chunk's entry still counts as this name's definition. Were it missing, the "_effect_"
    // prefix would have made one of the script kind, as the test of undefined names shows.
    EXPECT_EQ(nullptr, broken->name);
    EXPECT_EQ(EFFECT_KIND_NONE, broken->kind);
    EXPECT_EQ(0, broken->paramCount);
    EXPECT_EQ(nullptr, g_EffectsManager.CreateEffect("_effect_broken"));

    ClearShownError();
    EffectDefinition nested;
    // Two hundred brackets that are never closed: the parser has to come back with an error and
    // leave the definition without parameters.
    std::string deep(200, '[');
    EffectDefinition_ParseJSON(&nested, deep.c_str());
    EXPECT_EQ("JSON parse error", LastErrorMessage());
    EXPECT_EQ(0, nested.paramCount);

    // Valid JSON that is no object, and keys of the wrong kinds.
    EffectDefinition list, odd;
    EffectDefinition_ParseJSON(&list, "[1, 2]");
    EXPECT_EQ(nullptr, list.name);
    // Values of the wrong kind count as absent. Parsing still goes on to the shader name, which
    // with no name to put in front is the bare suffix "_shader".
    EffectDefinition_ParseJSON(&odd, R"({"name": 5, "type": 1, "parameters": {"name": "x"}})");
    EXPECT_EQ(nullptr, odd.name);
    EXPECT_EQ(EFFECT_KIND_NONE, odd.kind);
    EXPECT_STREQ("_shader", odd.shaderName);
    EXPECT_EQ(0, odd.paramCount);
}

TEST_F(Effects, ANameWithoutDefinitionMakesOneOfItsKind) {
    // The prefixes "effect_" and "_effect_" make a script effect whose shader name is the name
    // itself. Other names make a filter with "_shader" added. The match is case-sensitive, so
    // "Effect_caps" is a filter.
    struct Case {
        const char* name;
        int32_t kind;
        const char* shader;
    } cases[] = {
        {"effect_wobble", EFFECT_KIND_SCRIPT, "effect_wobble"},
        {"_effect_wobble", EFFECT_KIND_SCRIPT, "_effect_wobble"},
        {"blur", EFFECT_KIND_FILTER, "blur_shader"},
        {"Effect_caps", EFFECT_KIND_FILTER, "Effect_caps_shader"},
    };
    for (const Case& c : cases) {
        EffectDefinition* d = g_EffectsManager.GetDefinition(c.name);
        EXPECT_EQ(c.kind, d->kind) << c.name;
        EXPECT_STREQ(c.shader, d->shaderName) << c.name;
        EXPECT_STREQ(c.name, d->displayName) << c.name;
        // The same pointer must come back: the made-up definition is stored, so a mere lookup
        // changes the manager's table.
        EXPECT_EQ(d, g_EffectsManager.GetDefinition(c.name)) << "kept for next time";
    }
    // A filter whose shader exists; a script effect without its script.
    EXPECT_NE(nullptr, g_EffectsManager.CreateEffect("blur"));
    EXPECT_EQ(nullptr, g_EffectsManager.CreateEffect("effect_wobble"));
    // GetDefinition would make a filter for this name too, but kGame has no "nothing_here_shader".
    // Having a definition therefore does not mean that an effect can be created.
    EXPECT_EQ(nullptr, g_EffectsManager.CreateEffect("nothing_here"));
}

TEST_F(Effects, TheRoomDefinitionsLayerGetsItsEffectWithTheRoomsValues) {
    g_EffectsManager.CreateRoomDefinitionEffects();
    CLayer* tinted = Layer_FindById(room, 4);
    ASSERT_NE(nullptr, tinted);
    EffectInstance* fx = EffectInstance_FromValue(&tinted->m_effect);
    ASSERT_NE(nullptr, fx);
    // The list holds layer ids, not positions: 4 is the id of "Tinted", the only layer in kGame
    // with an effect line.
    ASSERT_EQ(1u, room->m_effectLayers.size());
    EXPECT_EQ(4, room->m_effectLayers[0]);
    EXPECT_NE(nullptr, FilterHost_FromValue(&tinted->m_effect));
    // The room's value replaces the default; the others keep theirs.
    RValue value;
    // One value serves all three reads. It starts undefined and is freed after each read, before
    // the next one fills it.
    RValue_InitUndefined(&value);
    ASSERT_TRUE(fx->GetParameterValue("g_Strength", &value));
    EXPECT_DOUBLE_EQ(1.5, RValue_ToReal(&value));
    RValue_Free(&value);
    ASSERT_TRUE(fx->GetParameterValue("g_Count", &value));
    EXPECT_EQ(7, RValue_ToInt32(&value));
    RValue_Free(&value);
    // A sampler names its sprite by index: none here.
    ASSERT_TRUE(fx->GetParameterValue("g_Pattern", &value));
    // The default "spr_none" matches no sprite of kGame, so the lookup of the name gives -1.
    EXPECT_EQ(-1, RValue_ToInt32(&value));
    RValue_Free(&value);
    // A layer effect from the room affects its own layer only.
    RValue self = tinted->m_effect;
    RValue single = CallBuiltinNamed("fx_get_single_layer", 1, &self);
    EXPECT_DOUBLE_EQ(1, RValue_ToReal(&single));
    EXPECT_EQ(nullptr, EffectInstance_FromValue(&Layer_FindById(room, 3)->m_effect));
}

TEST_F(Effects, TheBuiltinsReportTheirMisuseAndAnswerAsDocumented) {
    RValue name = Str("_filter_tint");
    RValue fx = CallBuiltinNamed("fx_create", 1, &name);
    ASSERT_TRUE(EffectsManager::IsEffectValue(&fx));
    RValue missing = Str("no_such_filter");
    RValue none = CallBuiltinNamed("fx_create", 1, &missing);
    // An unknown effect is answered with the number -1, not with undefined, and so fails the
    // effect test above.
    EXPECT_DOUBLE_EQ(-1, RValue_ToReal(&none));

    RValue number = Real(3);
    RValue undefined;
    RValue_InitUndefined(&undefined);
    // The rows cover wrong counts and wrong kinds of argument. In the layer_set_fx row even
    // undefined is refused as an effect; taking one off a layer is the work of layer_clear_fx.
    struct Case {
        const char* builtin;
        std::vector<RValue> args;
        const char* message;
    } cases[] = {
        {"fx_create", {}, "fx_create() - wrong number of arguments"},
        {"fx_get_name", {number}, "fx_get_name() - parameter should be an FX object"},
        {"fx_get_parameter_names", {number}, "fx_get_parameter_names() - parameter should be an FX object"},
        {"fx_get_parameter", {fx}, "fx_get_parameter() - wrong number of arguments"},
        {"fx_get_parameter", {number, name}, "fx_get_parameter() - first parameter should be an FX object"},
        {"fx_get_parameters", {number}, "fx_get_parameters() - parameter should be an FX object"},
        {"fx_get_single_layer", {number}, "fx_get_single_layer() - parameter should be an FX object"},
        {"fx_set_parameter", {fx, name}, "fx_set_parameter() - wrong number of arguments"},
        {"fx_set_parameter", {number, name, number}, "fx_set_parameter() - first parameter should be an FX object"},
        {"fx_set_parameters", {fx, number}, "fx_set_parameters() - second parameter should be a parameter struct"},
        {"fx_set_single_layer", {number, number}, "fx_set_single_layer() - first parameter should be an FX object"},
        {"layer_set_fx", {number, undefined}, "layer_set_fx() - second parameter should be an FX object"},
        {"layer_get_fx", {}, "layer_get_fx() - wrong number of arguments"},
        {"layer_enable_fx", {number}, "layer_enable_fx() - wrong number of arguments"},
        {"layer_fx_is_enabled", {}, "layer_fx_is_enabled() - wrong number of arguments"},
    };
    for (Case& c : cases) {
        // Cleared for each row, or a built-in that reported nothing could pass on the message of
        // the row before.
        ClearShownError();
        RValue result = CallBuiltinNamed(c.builtin, static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(c.message, LastErrorMessage()) << c.builtin;
        RValue_Free(&result);
    }
    // From here on the calls are proper ones, and the checks for an empty message further down
    // depend on this clean start.
    ClearShownError();

    // The first two entries are the arguments of the fx_get_parameter calls below. The "g_Count"
    // text in args[1] is shared with the arrays three and many, so it must live until the end of
    // the test.
    RValue args[4] = {fx, Str("g_Count"), Real(1), Real(0)};
    RValue three[3] = {fx, args[1], Real(9)};
    CallBuiltinNamed("fx_set_parameter", 3, three);
    RValue got = CallBuiltinNamed("fx_get_parameter", 2, args);
    EXPECT_DOUBLE_EQ(9, RValue_ToReal(&got));
    // Several values become one array; a name that is no parameter changes nothing.
    RValue many[5] = {fx, args[1], Real(1), Real(0), Real(0)};
    // Five arguments are the effect, the name and three values, so the array holds 1, 0, 0. The
    // length follows the call, although g_Count was declared with one element.
    CallBuiltinNamed("fx_set_parameter", 5, many);
    got = CallBuiltinNamed("fx_get_parameter", 2, args);
    ASSERT_TRUE(RValue_IsArray(&got));
    ASSERT_EQ(3, got.arr->length);
    EXPECT_DOUBLE_EQ(1, RValue_ToReal(got.arr->ElementAt(0)));
    EXPECT_DOUBLE_EQ(0, RValue_ToReal(got.arr->ElementAt(2)));
    RValue_Free(&got);
    RValue stranger[3] = {fx, Str("g_Unknown"), Real(4)};
    CallBuiltinNamed("fx_set_parameter", 3, stranger);
    got = CallBuiltinNamed("fx_get_parameter", 2, stranger);
    // Reading a name that is no parameter gives -1, and as the next line shows, neither the set
    // nor the get reports an error.
    EXPECT_DOUBLE_EQ(-1, RValue_ToReal(&got));
    EXPECT_EQ("", LastErrorMessage());

    RValue names = CallBuiltinNamed("fx_get_parameter_names", 1, &fx);
    ASSERT_TRUE(RValue_IsArray(&names));
    ASSERT_EQ(4, names.arr->length);
    // The names come in the order of the definition, so index 1 is the second parameter.
    EXPECT_STREQ("g_Grid", SharedString_Text(names.arr->ElementAt(1)->str));
    RValue_Free(&names);
    RValue label = CallBuiltinNamed("fx_get_name", 1, &fx);
    EXPECT_STREQ("_filter_tint", SharedString_Text(label.str));
    RValue_Free(&label);

    // A parameter struct copies back only the members that are parameters.
    RValue params = CallBuiltinNamed("fx_get_parameters", 1, &fx);
    ASSERT_TRUE(RValue_IsObject(&params));
    EXPECT_STREQ("EffectParameterObject", params.obj->className);
    RValue six = Real(6);
    // The struct already has g_Count from the effect and takes 6 in its place; "extra" is a member
    // that the effect has no parameter for.
    params.obj->AddValue("g_Count", &six);
    params.obj->AddValue("extra", &six);
    RValue both[2] = {fx, params};
    CallBuiltinNamed("fx_set_parameters", 2, both);
    got = CallBuiltinNamed("fx_get_parameter", 2, args);
    // The parameter last held the array 1, 0, 0, so a plain 6 can only have come from the struct.
    EXPECT_DOUBLE_EQ(6, RValue_ToReal(&got));
    // The host object is searched directly, because fx_get_parameter answers -1 for a stranger and
    // might not show a member stored by mistake.
    EXPECT_EQ(nullptr, static_cast<EffectInstance*>(fx.obj)->m_host->FindMember("extra"));

    RValue flag[2] = {fx, Real(1)};
    CallBuiltinNamed("fx_set_single_layer", 2, flag);
    RValue single = CallBuiltinNamed("fx_get_single_layer", 1, &fx);
    EXPECT_DOUBLE_EQ(1, RValue_ToReal(&single));

    // On layers: a missing layer answers 1 and takes no effect.
    RValue gone = Str("NoSuchLayer");
    RValue enabled = CallBuiltinNamed("layer_fx_is_enabled", 1, &gone);
    EXPECT_DOUBLE_EQ(1, RValue_ToReal(&enabled));
    // The calls below that pass a count of 1 use only the layer name in put[0]; the effect in
    // put[1] matters to layer_set_fx alone.
    RValue put[2] = {Str("Plain"), fx};
    CallBuiltinNamed("layer_set_fx", 2, put);
    // The one entry is for "Plain". This test does not call CreateRoomDefinitionEffects, so
    // "Tinted" is not in the list.
    EXPECT_EQ(1u, room->m_effectLayers.size());
    RValue held = CallBuiltinNamed("layer_get_fx", 1, put);
    // The layer hands back the very object it was given, not a copy, so changes made through
    // either value reach the same effect.
    EXPECT_EQ(fx.obj, held.obj);
    RValue off[2] = {put[0], Real(0)};
    CallBuiltinNamed("layer_enable_fx", 2, off);
    enabled = CallBuiltinNamed("layer_fx_is_enabled", 1, put);
    EXPECT_DOUBLE_EQ(0, RValue_ToReal(&enabled));
    EXPECT_TRUE(Layer_FindById(room, 3)->m_effectWasEnabled) << "drawing follows at the next step";
    CallBuiltinNamed("layer_clear_fx", 1, put);
    // Clearing must also take the layer's id out of the room's list, not just empty the layer's
    // value.
    EXPECT_TRUE(room->m_effectLayers.empty());
    RValue cleared = CallBuiltinNamed("layer_get_fx", 1, put);
    EXPECT_DOUBLE_EQ(-1, RValue_ToReal(&cleared));
    EXPECT_EQ("", LastErrorMessage());
    // Each text is freed once, through one variable only. The copies of args[1] in three and many,
    // and of put[0] in off, must not be freed again.
    for (RValue* text : {&name, &missing, &args[1], &stranger[1], &gone, &put[0]}) RValue_Free(text);
}

// The phase is the fraction left of seconds * value / period. For value 3 and period 2 at 1.5 s
// that is 2.25 cycles, so 0.25 is sent.
TEST(EffectTimeModulation, AFloatWithAPeriodBecomesItsPhase) {
    // Period 2 and value 3: a cycle of 2/3 s; at 1.5 s a quarter of it is done.
    struct Case {
        // A negative value keeps its sign: -2.25 cycles leave -0.25, where rounding down would
        // give 0.75. A size of exactly 1 is already modulated: with period 4, 5 s are 1.25 cycles
        // and leave 0.25.
        double value;
        float period;
        double seconds;
        double sent;
    } cases[] = {
        {3, 2, 1.5, 0.25},
        {-3, 2, 1.5, -0.25},
        {0.5, 2, 1.5, 0.5},  // below 1 in size: sent as it is
        {3, 0, 1.5, 3},      // no period
        {1, 4, 5, 0.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.sent, Effect_TimeModulate(c.value, c.period, c.seconds), 1e-9) << c.value << " " << c.period;
}

}  // namespace
