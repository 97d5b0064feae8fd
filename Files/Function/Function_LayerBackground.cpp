// Background element built-ins: a sprite filling a layer, tiled or
// stretched, made and destroyed by scripts and its fields read and written
// by element id in the room the layer built-ins act on.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Function/Function_LayerElements.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"

namespace {

constexpr const char* kCountMessage = "%s() - wrong number of arguments";

// The record of the background of argument 0; null when the room, the
// element or its record is missing or the element is of another kind.
BackgroundData* BackgroundArg(RValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Arg_GetInt32(args, 0);
    auto* element = ElementOfKind<CLayerBackgroundElement>(room, id, LAYER_ELEMENT_BACKGROUND);
    return element != nullptr ? element->m_data : nullptr;
}

template <typename T, T BackgroundData::*Field>
void SetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    if (BackgroundData* data = BackgroundArg(args)) data->*Field = ElementValueArg<T>(args, 1);
}

// `missing` is the answer for an id that names no background.
template <typename T, T BackgroundData::*Field, int missing, bool colour = false>
void GetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    const BackgroundData* data = BackgroundArg(args);
    if (data == nullptr) RValue_InitReal(&result, missing);
    else if constexpr (colour) RValue_InitReal(&result, ElementColourNumber(data->*Field));
    else RValue_InitReal(&result, static_cast<double>(data->*Field));
}

// One routine under two names, which reports under the first either way.
void F_LayerBackgroundSprite(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, "layer_background_sprite() - wrong number of arguments")) return;
    if (BackgroundData* data = BackgroundArg(args)) data->spriteIndex = Arg_GetInt32(args, 1);
}

// The index wraps into the sprite's frames, so that it reads back as the
// frame drawn.
void F_LayerBackgroundIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    BackgroundData* data = BackgroundArg(args);
    if (data == nullptr) return;
    data->imageIndex = FloatWrap(Arg_GetFloat(args, 1), Layer_GetSpriteFrameCount(data->spriteIndex));
}

// The background named after its layer, as rooms made in the editor name
// theirs; one made by a script has no name.
void F_LayerBackgroundGetId(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr || layer->m_name == nullptr) return;
    RValue_InitReal(&result, LayerFirstNamedOfKind(layer, layer->m_name, LAYER_ELEMENT_BACKGROUND));
}

void F_LayerBackgroundExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    RValue_InitReal(&result, LayerHoldsElementOfKind(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_BACKGROUND) ? 1 : 0);
}

void F_LayerBackgroundCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (room == nullptr || layer == nullptr) {
        RuntimeError_Report("layer_background_create() - could not find specified layer in current room");
        return;
    }
    // Read before an element is taken, so that a refused argument, which a
    // script may catch, leaves none behind.
    const int32_t sprite = Arg_GetInt32(args, 1);
    CLayerBackgroundElement* element = Layer_NewBackgroundElement();
    element->m_data = new BackgroundData();
    element->m_data->blend = static_cast<int32_t>(0xFFFFFFFF);
    element->m_data->spriteIndex = sprite;
    // Elements start with the room: one added to a room not running yet
    // starts when that room is entered.
    RValue_InitReal(&result, Layer_AddElement(room, layer, element, room == Run_Room));
}

constexpr BuiltinTableEntry BACKGROUND_BUILTINS[] = {
    {"layer_background_get_id", F_LayerBackgroundGetId, 1},
    {"layer_background_exists", F_LayerBackgroundExists, 2},
    {"layer_background_create", F_LayerBackgroundCreate, 2},
    {"layer_background_destroy", F_LayerElementDestroy, 1},
    {"layer_background_visible", SetField<bool, &BackgroundData::visible>, 2},
    {"layer_background_htiled", SetField<bool, &BackgroundData::htiled>, 2},
    {"layer_background_vtiled", SetField<bool, &BackgroundData::vtiled>, 2},
    {"layer_background_stretch", SetField<bool, &BackgroundData::stretch>, 2},
    {"layer_background_xscale", SetField<float, &BackgroundData::xscale>, 2},
    {"layer_background_yscale", SetField<float, &BackgroundData::yscale>, 2},
    {"layer_background_blend", SetField<int32_t, &BackgroundData::blend>, 2},
    {"layer_background_alpha", SetField<float, &BackgroundData::alpha>, 2},
    {"layer_background_index", F_LayerBackgroundIndex, 2},
    {"layer_background_speed", SetField<float, &BackgroundData::imageSpeed>, 2},
    {"layer_background_sprite", F_LayerBackgroundSprite, 2},
    {"layer_background_change", F_LayerBackgroundSprite, 2},
    {"layer_background_get_visible", GetField<bool, &BackgroundData::visible, 1>, 1},
    {"layer_background_get_sprite", GetField<int32_t, &BackgroundData::spriteIndex, -1>, 1},
    {"layer_background_get_htiled", GetField<bool, &BackgroundData::htiled, 0>, 1},
    {"layer_background_get_vtiled", GetField<bool, &BackgroundData::vtiled, 0>, 1},
    {"layer_background_get_stretch", GetField<bool, &BackgroundData::stretch, 0>, 1},
    {"layer_background_get_xscale", GetField<float, &BackgroundData::xscale, 1>, 1},
    {"layer_background_get_yscale", GetField<float, &BackgroundData::yscale, 1>, 1},
    {"layer_background_get_blend", GetField<int32_t, &BackgroundData::blend, 0, true>, 1},
    {"layer_background_get_alpha", GetField<float, &BackgroundData::alpha, 0>, 1},
    {"layer_background_get_index", GetField<float, &BackgroundData::imageIndex, -1>, 1},
    {"layer_background_get_speed", GetField<float, &BackgroundData::imageSpeed, 0>, 1},
};

}  // namespace

// Whatever the kind of the element of that id, it goes.
void F_LayerElementDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Arg_GetInt32(args, 0);
    if (room != nullptr) Layer_RemoveElement(room, id, true, false);
}

void LayerBackground_RegisterBuiltins() { Builtin_RegisterTable(BACKGROUND_BUILTINS); }
