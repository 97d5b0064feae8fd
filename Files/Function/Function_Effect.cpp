// The effect built-ins: making FX objects, reading and changing their
// parameters, and putting them on layers. The values live in the effect's
// host; a filter sends them to its shader the next time its layer draws.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Shader/EffectsManager.h"

namespace {

// Gives scripts a way to make effect objects, read or change their parameters, and attach them to
// layers. The handlers share one shape: result gets a default first, then the argument count is
// checked, then FxArg or LayerArg turns an argument into a pointer. A step that fails returns
// early, and the script sees the default. The fx_ handlers work on the EffectInstance itself,
// while the layer_ handlers work on a CLayer of the target room. Setting or clearing a layer's
// effect must also update the room's own record of effect layers.
constexpr const char* kFxCountMessage = "%s() - wrong number of arguments";

// The FX object of argument `index`, or null after reporting `message`.
EffectInstance* FxArg(RValue* args, int index, const char* message) {
    // The message goes through "%s", so a percent sign in it would be printed and not read as a
    // format.
    EffectInstance* instance = EffectInstance_FromValue(&args[index]);
    if (instance == nullptr) RuntimeError_Report("%s", message);
    return instance;
}

// Turns a result into an object value. The old content is released first, because writing obj
// would lose the only pointer to it. All three fields must be set together, since kind tells
// readers which member is valid.
void InitObject(RValue& result, ZZObjectBase* object) {
    RValue_Free(&result);
    result.obj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// The result stays -1 when CreateEffect gives null, so a script can test for that before using the
// object.
void F_FxCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    if (EffectInstance* instance = g_EffectsManager.CreateEffect(Arg_GetString(args, 0))) InitObject(result, instance);
}

void F_FxGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    const EffectInstance* instance = FxArg(args, 0, "fx_get_name() - parameter should be an FX object");
    if (instance == nullptr) return;
    // An instance may have no definition, and a definition may have no name. Both cases give an
    // empty string, while an argument that is no FX object gives -1.
    const char* name = instance->m_definition != nullptr ? instance->m_definition->name : nullptr;
    RValue_InitString(&result, name != nullptr ? name : "");
}

void F_FxGetParameterNames(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    if (const EffectInstance* instance = FxArg(args, 0, "fx_get_parameter_names() - parameter should be an FX object"))
        instance->GetParameterNames(&result);
}

void F_FxGetParameter(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kFxCountMessage)) return;
    if (const EffectInstance* instance = FxArg(args, 0, "fx_get_parameter() - first parameter should be an FX object"))
        instance->GetParameterValue(Arg_GetString(args, 1), &result);
}

void F_FxGetParameters(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    if (const EffectInstance* instance = FxArg(args, 0, "fx_get_parameters() - parameter should be an FX object"))
        instance->GetParameters(&result);
}

// The default here is 0, not -1, so a bad argument, an instance without a host and a host without
// the member all read as false.
void F_FxGetSingleLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    const EffectInstance* instance = FxArg(args, 0, "fx_get_single_layer() - parameter should be an FX object");
    if (instance == nullptr || instance->m_host == nullptr) return;
    RValue* flag = instance->m_host->FindMember(EFFECT_SINGLE_LAYER_MEMBER);
    if (flag != nullptr && Arg_GetBool(flag, 0)) RValue_InitReal(&result, 1);
}

void F_FxSetParameter(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // The upper end is open, so the count is tested by hand. The shortest valid call has three
    // arguments: the object, the name and one value.
    if (argc <= 2) {
        RuntimeError_Report("fx_set_parameter() - wrong number of arguments");
        return;
    }
    EffectInstance* instance = FxArg(args, 0, "fx_set_parameter() - first parameter should be an FX object");
    if (instance == nullptr) return;
    const char* name = Arg_GetString(args, 1);
    // A lone value is passed on as it is and not wrapped: a call ending in 0.5 sets 0.5, not an
    // array of one element.
    if (argc == 3) {
        instance->SetParameterValue(name, &args[2]);
        return;
    }
    RValueArray* array = Array_Create();
    if (array == nullptr) return;
    Array_Resize(array, argc - 2);
    // Packs the loose values into the array, shifted down by two. With argc 6, args[2] to args[5]
    // land in elements 0 to 3. The length test keeps the writes in bounds should the resize leave
    // the array shorter than asked.
    for (int i = 2; i < argc && i - 2 < array->length; ++i) {
        RValue_Free(array->ElementAt(i - 2));
        RValue_CopyInto(array->ElementAt(i - 2), &args[i]);
    }
    RValue values;
    RValue_InitArray(&values, array);
    instance->SetParameterValue(name, &values);
    // Releases this function's own hold on the array once the effect has been given the values.
    RValue_Free(&values);
}

void F_FxSetParameters(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kFxCountMessage)) return;
    EffectInstance* instance = FxArg(args, 0, "fx_set_parameters() - first parameter should be an FX object");
    if (instance == nullptr) return;
    // The kind is tested before obj is read, as the pointer means nothing for a number or a
    // string. An object value with a null pointer is refused too.
    if (!RValue_IsObject(&args[1]) || args[1].obj == nullptr) {
        RuntimeError_Report("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    instance->SetParameters(args[1].obj);
}

void F_FxSetSingleLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kFxCountMessage)) return;
    EffectInstance* instance = FxArg(args, 0, "fx_set_single_layer() - first parameter should be an FX object");
    if (instance == nullptr) return;
    const uint8_t flag = Arg_GetBool(args, 1) ? 1 : 0;
    // The flag is sent as a one-element array, so the value must be a single byte and the count 1.
    instance->SetParam(EFFECT_SINGLE_LAYER_MEMBER, EFFECT_PARAM_BOOL, 1, &flag);
}

// The effect argument is checked before the layer is looked up, so a bad value leaves both layer
// and room unchanged. The result is -1 on success as well.
void F_LayerSetFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kFxCountMessage)) return;
    if (FxArg(args, 1, "layer_set_fx() - second parameter should be an FX object") == nullptr) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) return;
    layer->SetEffect(&args[1]);
    room->AddEffectLayer(layer->m_id);
}

void F_LayerGetFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    // This test comes before the result is released, so a layer without an effect still answers
    // -1.
    if (layer == nullptr || !EffectsManager::IsEffectValue(&layer->m_effect)) return;
    RValue_Free(&result);
    RValue_CopyInto(&result, &layer->m_effect);
}

void F_LayerClearFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (layer == nullptr) return;
    // Storing undefined replaces the layer's effect value. The room's record is updated after it,
    // the reverse of F_LayerSetFx.
    RValue undefined;
    RValue_InitUndefined(&undefined);
    layer->SetEffect(&undefined);
    room->RemoveEffectLayer(layer->m_id);
}

// Changes just the flag. The effect stays on the layer with its parameters and can be switched on
// again.
void F_LayerEnableFx(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kFxCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer != nullptr) layer->m_effectEnabled = Arg_GetBool(args, 1);
}

void F_LayerFxIsEnabled(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The default is 1, so a layer that isn't found is reported as enabled.
    RValue_InitReal(&result, 1);
    if (!Arg_CheckCount(argc, 1, 1, kFxCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer != nullptr) RValue_InitReal(&result, layer->m_effectEnabled ? 1 : 0);
}

// The counts match the checks in the handlers. The -1 marks fx_set_parameter, which takes a
// varying number of values and checks them itself.
constexpr BuiltinTableEntry EFFECT_BUILTINS[] = {
    {"fx_create", F_FxCreate, 1},
    {"fx_get_name", F_FxGetName, 1},
    {"fx_get_parameter_names", F_FxGetParameterNames, 1},
    {"fx_get_parameter", F_FxGetParameter, 2},
    {"fx_get_parameters", F_FxGetParameters, 1},
    {"fx_get_single_layer", F_FxGetSingleLayer, 1},
    {"fx_set_parameter", F_FxSetParameter, -1},
    {"fx_set_parameters", F_FxSetParameters, 2},
    {"fx_set_single_layer", F_FxSetSingleLayer, 2},
    {"layer_set_fx", F_LayerSetFx, 2},
    {"layer_get_fx", F_LayerGetFx, 1},
    {"layer_clear_fx", F_LayerClearFx, 1},
    {"layer_enable_fx", F_LayerEnableFx, 2},
    {"layer_fx_is_enabled", F_LayerFxIsEnabled, 1},
};

}  // namespace

void Effect_RegisterBuiltins() { Builtin_RegisterTable(EFFECT_BUILTINS); }
