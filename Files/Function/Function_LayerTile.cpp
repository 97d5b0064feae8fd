// Tile element built-ins: single tiles of the older kind, one region of a
// sprite's image at a position on a layer, made and destroyed by scripts and
// their fields read and written by element id in the room the layer
// built-ins act on.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueArray.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Function/Function_LayerElements.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

constexpr const char* kCountMessage = "%s() - wrong number of arguments";
// The field built-ins name themselves in quotes.
constexpr const char* kFieldCountMessage = "\"%s\"() - wrong number of arguments";

CLayerTileElement* TileArg(RValue* args) {
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Arg_GetInt32(args, 0);
    return ElementOfKind<CLayerTileElement>(room, id, LAYER_ELEMENT_TILE);
}

// Positions, scales and alpha are read as floats, the sprite and the blend
// colour as integers.
template <typename T, T CLayerTileElement::*Field>
void SetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kFieldCountMessage)) return;
    if (CLayerTileElement* tile = TileArg(args)) tile->*Field = ElementValueArg<T>(args, 1);
}

template <typename T, T CLayerTileElement::*Field, int missing, bool colour = false>
void GetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFieldCountMessage)) return;
    const CLayerTileElement* tile = TileArg(args);
    if (tile == nullptr) RValue_InitReal(&result, missing);
    else if constexpr (colour) RValue_InitReal(&result, ElementColourNumber(tile->*Field));
    else RValue_InitReal(&result, static_cast<double>(tile->*Field));
}

// Any value but 0 shows the tile, a NaN and 0.3 too: not the boolean
// argument rule.
void F_LayerTileVisible(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kFieldCountMessage)) return;
    if (CLayerTileElement* tile = TileArg(args)) tile->m_visible = Arg_GetFloat(args, 1) != 0;
}

void F_LayerTileGetVisible(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kFieldCountMessage)) return;
    const CLayerTileElement* tile = TileArg(args);
    RValue_InitReal(&result, tile != nullptr && tile->m_visible ? 1 : 0);
}

void F_LayerTileRegion(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 5, 5, kCountMessage)) return;
    CLayerTileElement* tile = TileArg(args);
    if (tile == nullptr) return;
    tile->m_sourceX = Arg_GetInt32(args, 1);
    tile->m_sourceY = Arg_GetInt32(args, 2);
    tile->m_width = Arg_GetInt32(args, 3);
    tile->m_height = Arg_GetInt32(args, 4);
}

void F_LayerTileGetRegion(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    const CLayerTileElement* tile = TileArg(args);
    if (tile == nullptr) return;
    const int32_t region[] = {tile->m_sourceX, tile->m_sourceY, tile->m_width, tile->m_height};
    RValue_NewArray(&result);
    RValueArray* array = result.arr;
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    Array_Resize(array, 4);
    for (int32_t i = 0; i < array->length && i < 4; ++i) RValue_InitReal(&array->items[i], region[i]);
}

// With a layer, the tile must be on it; without one, any element of the id
// counts, whatever its kind.
void F_LayerTileExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 2, "layer_tile_exists() - takes one or two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (argc == 2) {
        const CLayer* layer = LayerArg(room, args, 0);
        if (layer == nullptr) return;
        RValue_InitReal(&result, LayerHoldsElementOfKind(layer, Arg_GetInt32(args, 1), LAYER_ELEMENT_TILE) ? 1 : 0);
        return;
    }
    const int32_t id = Arg_GetInt32(args, 0);
    RValue_InitReal(&result, Layer_FindElement(room, id, nullptr) != nullptr ? 1 : 0);
}

// A missing layer is only logged: the game goes on.
void F_LayerTileCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 8, 8, kCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArg(room, args, 0);
    if (room == nullptr || layer == nullptr) {
        g_RunnerConsole->Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // Read before an element is taken, so that a refused argument, which a
    // script may catch, leaves none behind.
    const int32_t sprite = Arg_GetInt32(args, 3);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    const int32_t left = Arg_GetInt32(args, 4), top = Arg_GetInt32(args, 5);
    const int32_t width = Arg_GetInt32(args, 6), height = Arg_GetInt32(args, 7);
    CLayerTileElement* tile = Layer_NewTileElement();
    tile->m_index = sprite;
    tile->m_x = x;
    tile->m_y = y;
    tile->m_sourceX = left;
    tile->m_sourceY = top;
    tile->m_width = width;
    tile->m_height = height;
    tile->m_visible = true;
    RValue_InitReal(&result, Layer_AddElement(room, layer, tile, room == Run_Room));
}

constexpr BuiltinTableEntry TILE_ELEMENT_BUILTINS[] = {
    {"layer_tile_exists", F_LayerTileExists, 2},
    {"layer_tile_create", F_LayerTileCreate, 8},
    {"layer_tile_destroy", F_LayerElementDestroy, 1},
    {"layer_tile_change", SetField<int32_t, &CLayerTileElement::m_index>, 2},
    {"layer_tile_xscale", SetField<float, &CLayerTileElement::m_xscale>, 2},
    {"layer_tile_yscale", SetField<float, &CLayerTileElement::m_yscale>, 2},
    {"layer_tile_blend", SetField<int32_t, &CLayerTileElement::m_blend>, 2},
    {"layer_tile_alpha", SetField<float, &CLayerTileElement::m_alpha>, 2},
    {"layer_tile_x", SetField<float, &CLayerTileElement::m_x>, 2},
    {"layer_tile_y", SetField<float, &CLayerTileElement::m_y>, 2},
    {"layer_tile_region", F_LayerTileRegion, 5},
    {"layer_tile_visible", F_LayerTileVisible, 2},
    {"layer_tile_get_sprite", GetField<int32_t, &CLayerTileElement::m_index, -1>, 1},
    {"layer_tile_get_xscale", GetField<float, &CLayerTileElement::m_xscale, 1>, 1},
    {"layer_tile_get_yscale", GetField<float, &CLayerTileElement::m_yscale, 1>, 1},
    {"layer_tile_get_blend", GetField<int32_t, &CLayerTileElement::m_blend, 0, true>, 1},
    {"layer_tile_get_alpha", GetField<float, &CLayerTileElement::m_alpha, 0>, 1},
    {"layer_tile_get_x", GetField<float, &CLayerTileElement::m_x, 0>, 1},
    {"layer_tile_get_y", GetField<float, &CLayerTileElement::m_y, 0>, 1},
    {"layer_tile_get_region", F_LayerTileGetRegion, 1},
    {"layer_tile_get_visible", F_LayerTileGetVisible, 1},
};

}  // namespace

void LayerTile_RegisterBuiltins() { Builtin_RegisterTable(TILE_ELEMENT_BUILTINS); }
