// Sprite element built-ins: one animated sprite placed on a layer, made and
// destroyed by scripts and its fields read and written by element id in the
// room the layer built-ins act on.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Function/Function_LayerElements.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

constexpr const char* kCountMessage = "%s() - wrong number of arguments";

CLayerSpriteElement* SpriteArg(RValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Arg_GetInt32(args, 0);
    return ElementOfKind<CLayerSpriteElement>(room, id, LAYER_ELEMENT_SPRITE);
}

// `missing` is the answer of a setter for an id that names no sprite
// element, as of a wrong count.
template <typename T, T CLayerSpriteElement::*Field, int missing = -1>
void SetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, missing);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    if (CLayerSpriteElement* element = SpriteArg(args)) element->*Field = ElementValueArg<T>(args, 1);
}

template <typename T, T CLayerSpriteElement::*Field, int missing, bool colour = false>
void GetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    const CLayerSpriteElement* element = SpriteArg(args);
    if (element == nullptr) RValue_InitReal(&result, missing);
    else if constexpr (colour) RValue_InitReal(&result, ElementColourNumber(element->*Field));
    else RValue_InitReal(&result, static_cast<double>(element->*Field));
}

void F_LayerSpriteGetId(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    RValue_InitReal(&result, LayerFirstNamedOfKind(layer, Arg_GetString(args, 1), LAYER_ELEMENT_SPRITE));
}

void F_LayerSpriteExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    const CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    RValue_InitReal(&result, LayerHoldsElementOfKind(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_SPRITE) ? 1 : 0);
}

void F_LayerSpriteCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 4, 4, kCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (room == nullptr || layer == nullptr) {
        RuntimeError_Report("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Read before an element is taken, so that a refused argument, which a
    // script may catch, leaves none behind.
    const int32_t sprite = Arg_GetInt32(args, 3);
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    CLayerSpriteElement* element = Layer_NewSpriteElement();
    element->m_spriteIndex = sprite;
    element->m_x = x;
    element->m_y = y;
    RValue_InitReal(&result, Layer_AddElement(room, layer, element, room == Run_Room));
}

void F_LayerSpriteIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    if (CLayerSpriteElement* element = SpriteArg(args)) Layer_SetSpriteElementIndex(element, Arg_GetFloat(args, 1));
}

constexpr BuiltinTableEntry SPRITE_ELEMENT_BUILTINS[] = {
    {"layer_sprite_get_id", F_LayerSpriteGetId, 2},
    {"layer_sprite_exists", F_LayerSpriteExists, 2},
    {"layer_sprite_create", F_LayerSpriteCreate, 4},
    {"layer_sprite_destroy", F_LayerElementDestroy, 1},
    {"layer_sprite_change", SetField<int32_t, &CLayerSpriteElement::m_spriteIndex>, 2},
    {"layer_sprite_index", F_LayerSpriteIndex, 2},
    {"layer_sprite_speed", SetField<float, &CLayerSpriteElement::m_imageSpeed>, 2},
    {"layer_sprite_xscale", SetField<float, &CLayerSpriteElement::m_xscale>, 2},
    {"layer_sprite_yscale", SetField<float, &CLayerSpriteElement::m_yscale>, 2},
    {"layer_sprite_angle", SetField<float, &CLayerSpriteElement::m_angle>, 2},
    {"layer_sprite_blend", SetField<int32_t, &CLayerSpriteElement::m_blend>, 2},
    {"layer_sprite_alpha", SetField<float, &CLayerSpriteElement::m_alpha>, 2},
    {"layer_sprite_x", SetField<float, &CLayerSpriteElement::m_x>, 2},
    {"layer_sprite_y", SetField<float, &CLayerSpriteElement::m_y>, 2},
    {"layer_sprite_get_sprite", GetField<int32_t, &CLayerSpriteElement::m_spriteIndex, -1>, 1},
    {"layer_sprite_get_index", GetField<float, &CLayerSpriteElement::m_imageIndex, -1>, 1},
    {"layer_sprite_get_speed", GetField<float, &CLayerSpriteElement::m_imageSpeed, 0>, 1},
    {"layer_sprite_get_xscale", GetField<float, &CLayerSpriteElement::m_xscale, 1>, 1},
    {"layer_sprite_get_yscale", GetField<float, &CLayerSpriteElement::m_yscale, 1>, 1},
    {"layer_sprite_get_angle", GetField<float, &CLayerSpriteElement::m_angle, 0>, 1},
    {"layer_sprite_get_blend", GetField<int32_t, &CLayerSpriteElement::m_blend, 0, true>, 1},
    {"layer_sprite_get_alpha", GetField<float, &CLayerSpriteElement::m_alpha, 0>, 1},
    {"layer_sprite_get_x", GetField<float, &CLayerSpriteElement::m_x, 0>, 1},
    {"layer_sprite_get_y", GetField<float, &CLayerSpriteElement::m_y, 0>, 1},
};

}  // namespace

void LayerSprite_RegisterBuiltins() { Builtin_RegisterTable(SPRITE_ELEMENT_BUILTINS); }
