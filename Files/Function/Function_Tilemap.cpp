// Tilemap built-ins: creating tilemaps on layers, reading and writing their
// cells by column and row or by room pixel, their masks and fields, and the
// tile word built-ins. Each reads its arguments and calls the tilemap code;
// a missing room counts as a missing tilemap.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Background/Background.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Function/Function_TextureQuery.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerDraw.h"
#include "Files/Room/Room.h"
#include "Files/Room/Tilemap.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite.h"
#include "Platform/MemoryManager.h"

namespace {

// A typical handler checks its argument count, finds the tilemap element that argument 0 names in
// the target room, and works on the element's fields or cells. A failure value is written to the
// result first where a handler can stop early. Handlers that touch m_cells call
// Tilemap_ExpandCells beforehand and stop when it fails; cells lie row by row, at column + row *
// m_width. A tile word is 32 bits, read from the script as a signed number and handled as
// unsigned. Near-identical handlers are templates over a field, a dimension or a bit operation,
// and the table near the end gives them their script names.
constexpr const char* kCountMessage = "%s() - wrong number of arguments";

// The same bits can answer as two numbers: 0x80000000 is 2147483648 from this function and
// -2147483648 from Signed.
void Unsigned(RValue& result, uint32_t word) { RValue_InitReal(&result, static_cast<double>(word)); }
void Signed(RValue& result, uint32_t word) { RValue_InitReal(&result, static_cast<double>(static_cast<int32_t>(word))); }

// The tilemap of argument 0 after the count check; logs `missing` (when
// given) for a missing one.
CLayerTilemapElement* Map(int argc, int count, RValue* args, bool onLayer, const char* missing,
                          const char* countMessage = kCountMessage) {
    // A wrong count also ends in null, but with countMessage instead of the missing line, so
    // callers cover both failures with one null test.
    if (!Arg_CheckCount(argc, count, count, countMessage)) return nullptr;
    CLayerTilemapElement* map = TilemapArg(Layer_GetTargetRoom(), args, 0, onLayer);
    // The text goes through %s instead of being the format, so a percent sign in it would print as
    // it stands.
    if (map == nullptr && missing != nullptr) g_RunnerConsole->Output("%s", missing);
    return map;
}

// ---- Layers and tilemaps ----

void F_LayerTilemapGetId(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Failure is a tilemap reference holding -1, not a plain -1, so the script receives the same
    // kind of value either way.
    RValue_InitRef(&result, REFKIND_TILEMAP, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // The search runs from the last element backwards, so on a layer with several tilemaps the one
    // nearest the end is answered.
    for (CLayerElement* e = layer->m_lastElement; e != nullptr; e = e->m_prev) {
        if (e->m_type == LAYER_ELEMENT_TILEMAP) {
            RValue_InitRef(&result, REFKIND_TILEMAP, e->m_id);
            return;
        }
    }
}

void F_LayerTilemapExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    const int32_t id = Arg_GetInt32(args, 1);
    for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
        // The first element with this id settles the answer: when it is not a tilemap the result
        // is 0 and the search stops. An id that is not on this layer also leaves 0.
        if (e->m_id == id) {
            RValue_InitReal(&result, e->m_type == LAYER_ELEMENT_TILEMAP ? 1 : 0);
            return;
        }
    }
}

void F_LayerTilemapCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitRef(&result, REFKIND_TILEMAP, -1);
    if (!Arg_CheckCount(argc, 6, 6, kCountMessage)) return;
    CRoom* room = Layer_GetTargetRoom();
    // The layer is looked up before room is tested, so LayerArg has to cope with a null room.
    CLayer* layer = LayerArg(room, args, 0);
    if (room == nullptr || layer == nullptr) {
        RuntimeError_Report("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // The element is made only after the layer is known to exist, so the failure paths above have
    // nothing to release.
    CLayerTilemapElement* map = Layer_NewTilemapElement();
    map->m_x = Arg_GetFloat(args, 1);
    map->m_y = Arg_GetFloat(args, 2);
    map->m_tilesetIndex = Arg_GetInt32(args, 3);
    // A negative size makes a map without cells, as 0 does.
    const int32_t width = Arg_GetInt32(args, 4);
    const int32_t height = Arg_GetInt32(args, 5);
    map->m_width = width;
    map->m_height = height;
    // The product is formed in 64 bits: 70000 by 70000 cells of 4 bytes is 19600000000 bytes,
    // which 32 bits could not hold. If either size is not positive both become 0, so 5 by 0 is
    // stored as 0 by 0 and the size never promises cells that were not allocated.
    if (width > 0 && height > 0)
        map->m_cells = static_cast<uint32_t*>(
            MemoryManager::Alloc(sizeof(uint32_t) * static_cast<uint64_t>(width) * height, __FILE__, __LINE__, true));
    else
        map->m_width = map->m_height = 0;
    // The fields are filled in before the element joins the layer, so the room does not meet a
    // half-built map. The last argument is true only when the target room is the one running.
    const int32_t id = Layer_AddElement(room, layer, map, room == Run_Room);
    RValue_InitRef(&result, REFKIND_TILEMAP, id);
}

void F_LayerTilemapDestroy(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // This is the answer on every path, including after a removal.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    Layer_RemoveElement(Layer_GetTargetRoom(), Arg_GetInt32(args, 0), true, true);
}

// ---- Cells ----

bool IndexFits(const CLayerTilemapElement* map, uint32_t word) {
    TilesetInfo info;
    // Without tileset information there is no tile count to compare with, so any word passes and
    // cells can be filled before a valid tileset is set.
    if (!Tileset_GetInfo(map->m_tilesetIndex, &info)) return true;
    // Only the index bits that both the global and the map's mask let through are compared. With
    // 64 tiles, index 63 passes and 64 does not, unless a mask removes the bit that makes it too
    // large.
    return static_cast<int32_t>(Tile_Mask & map->m_mask & word & TILE_INDEX_MASK) < info.tileCount;
}

void F_TilemapSet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitBool(&result, false);
    CLayerTilemapElement* map =
        Map(argc, 4, args, false, "tilemap_set() - couldn't find specified tilemap\n",
            "tilemap_set() - wrong number of arguments\n");
    if (map == nullptr) return;
    // The expansion has to come before m_cells is indexed. Failure here is only logged, and the
    // answer stays false.
    if (!Tilemap_ExpandCells(map)) {
        g_RunnerConsole->Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const int32_t column = Arg_GetInt32(args, 2);
    const int32_t row = Arg_GetInt32(args, 3);
    // A position outside the map ends the call without a message, before the word is even read.
    if (column < 0 || row < 0 || column >= map->m_width || row >= map->m_height) return;
    // The conversion keeps the bits, so a negative number from a script is a word with its top bit
    // set: -1 becomes 0xFFFFFFFF.
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    if (!IndexFits(map, word)) {
        g_RunnerConsole->Output("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // On a map 10 cells wide, column 3 of row 2 is cell 23. The word is stored whole; the masks
    // took part only in the check.
    map->m_cells[column + row * map->m_width] = word;
    RValue_InitBool(&result, true);
}

void F_TilemapGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    CLayerTilemapElement* map = Map(argc, 3, args, false, "tilemap_get() - couldn't find specified tilemap\n");
    if (map == nullptr) return;
    if (!Tilemap_ExpandCells(map)) {
        RuntimeError_Report("tilemap_get() - tilemap element corrupted");
        return;
    }
    const int32_t column = Arg_GetInt32(args, 1);
    const int32_t row = Arg_GetInt32(args, 2);
    if (column < 0 || row < 0 || column >= map->m_width || row >= map->m_height) return;
    // An unsigned answer cannot be confused with the failure value: a cell of 0xFFFFFFFF reads as
    // 4294967295, not -1.
    Unsigned(result, map->m_cells[column + row * map->m_width]);
}

// The cell under a room pixel. False (after any report) when there is none.
enum class PixelUse { SetCell, GetCell, Column, Row };

// Argument xArg holds the pixel's x and the next one its y. The column and row are written only
// when the answer is true, and name and lineFeed shape nothing but the report text.
bool CellAtPixel(CLayerTilemapElement* map, RValue* args, int xArg, const char* name, bool lineFeed, int32_t* column,
                 int32_t* row) {
    const char* end = lineFeed ? "\n" : "";
    if (!Tilemap_ExpandCells(map)) {
        RuntimeError_Report("%s() - tilemap element corrupted%s", name, end);
        return false;
    }
    TilesetInfo info;
    if (!Tileset_GetInfo(map->m_tilesetIndex, &info)) {
        RuntimeError_Report("%s() - could not find tileset for this map%s", name, end);
        return false;
    }
    // The layer is used without a null test, so the map must have been looked up with onLayer set,
    // as F_AtPixel does.
    const CLayer* layer = map->m_layer;
    // A map's position is relative to its layer, so both offsets are taken off: room x 150 with
    // the layer at 100 and the map at 10 gives 40.
    const float lx = Arg_GetFloat(args, xArg) - (map->m_x + layer->m_x);
    const float ly = Arg_GetFloat(args, xArg + 1) - (map->m_y + layer->m_y);
    // The left and top edges belong to the map, the right and bottom ones do not. With 10 columns
    // of 16 pixels, 0 is on the map and 160 is off it. A pixel outside gives no report.
    if (lx < 0 || ly >= static_cast<float>(info.tileHeight * map->m_height) ||
        lx >= static_cast<float>(info.tileWidth * map->m_width) || ly < 0)
        return false;
    // A tile size of 0 does not reach this division, because the map's extent would then be 0 and
    // the test above would have turned the pixel away. With 16-pixel tiles, 40 * 1/16 = 2.5 falls
    // in column 2.
    const float stepX = 1.0f / static_cast<float>(info.tileWidth);
    const float stepY = 1.0f / static_cast<float>(info.tileHeight);
    *column = static_cast<int32_t>(std::floor(lx * stepX));
    *row = static_cast<int32_t>(std::floor(ly * stepY));
    return true;
}

// The size must be at least 1, since a value of 0 with size 0 would give -1. A true answer from
// CellAtPixel ensures it, as a map without columns or rows has no pixel inside.
int32_t Clamp(int32_t value, int32_t size) { return value < 0 ? 0 : value >= size ? size - 1 : value; }

// The four pixel functions share this body, and Use picks the argument layout, the failure value
// and what is done with the cell once it is found.
template <PixelUse Use>
void F_AtPixel(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The names are indexed by the value of Use, so they must stay in the order of the PixelUse
    // enumerators.
    static constexpr const char* kNames[] = {"tilemap_set_at_pixel", "tilemap_get_at_pixel",
                                             "tilemap_get_cell_x_at_pixel", "tilemap_get_cell_y_at_pixel"};
    const char* name = kNames[static_cast<int>(Use)];
    if (Use == PixelUse::SetCell) RValue_InitBool(&result, false);
    else RValue_InitReal(&result, -1);
    // The comparison counts as 0 or 1: the setter takes 4 arguments, with the word between the map
    // and the pixel, and the others take 4 - 1 = 3.
    if (!Arg_CheckCount(argc, 4 - (Use != PixelUse::SetCell), 4 - (Use != PixelUse::SetCell), kCountMessage)) return;
    CLayerTilemapElement* map = TilemapArg(Layer_GetTargetRoom(), args, 0, true);
    if (map == nullptr) {
        g_RunnerConsole->Output("%s() - couldn't find specified tilemap\n", name);
        return;
    }
    int32_t column = 0, row = 0;
    const int xArg = Use == PixelUse::SetCell ? 2 : 1;
    if (!CellAtPixel(map, args, xArg, name, Use == PixelUse::SetCell, &column, &row)) return;
    if (Use == PixelUse::Column) return RValue_InitReal(&result, column);
    if (Use == PixelUse::Row) return RValue_InitReal(&result, row);
    // Multiplying by a rounded reciprocal can push a pixel just inside the far edge up to a column
    // equal to m_width, so both numbers are clamped before they index the cells. The column and
    // row answers above are given unclamped.
    uint32_t& cell = map->m_cells[Clamp(column, map->m_width) + Clamp(row, map->m_height) * map->m_width];
    if (Use == PixelUse::GetCell) return Unsigned(result, cell);
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // The word is checked after the cell has been found, so a pixel off the map ends the call
    // quietly whatever the word is.
    if (!IndexFits(map, word)) {
        g_RunnerConsole->Output("tilemap_set_at_pixel() - tile index outside tile set count\n");
        return;
    }
    // The name is a reference into m_cells, so this assignment changes the map itself.
    cell = word;
    RValue_InitBool(&result, true);
}

void F_TilemapClear(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // With onLayer true a tilemap without a layer counts as missing, and the null text means that
    // nothing is logged for it.
    CLayerTilemapElement* map = Map(argc, 2, args, true, nullptr);
    if (map == nullptr) return;
    if (!Tilemap_ExpandCells(map)) {
        RuntimeError_Report("tilemap_clear() - tilemap element corrupted");
        return;
    }
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // The cells are one block without padding between rows, so a single count covers the whole
    // map. The result stays -1 after the fill too.
    for (int32_t i = 0; i < map->m_width * map->m_height; ++i) map->m_cells[i] = word;
}

// ---- Fields ----

void F_TilemapTileset(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // The map exists only inside the condition, so a failed lookup changes nothing. Cells already
    // set are left as they are when the tileset changes.
    if (CLayerTilemapElement* map = Map(argc, 2, args, false, nullptr)) map->m_tilesetIndex = Arg_GetInt32(args, 1);
}

// Field selects m_x or m_y at compile time. The number stored is relative to the layer, whose own
// offset is added when pixels are looked up.
template <float CLayerTilemapElement::*Field>
void F_SetPosition(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (CLayerTilemapElement* map = Map(argc, 2, args, false, nullptr)) map->*Field = Arg_GetFloat(args, 1);
}

// The field's type is a parameter because sizes and the tileset index are integers while positions
// are floats; all of them reach the script as reals.
template <typename T, T CLayerTilemapElement::*Field>
void F_Get(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (CLayerTilemapElement* map = Map(argc, 1, args, false, nullptr)) RValue_InitReal(&result, map->*Field);
}

template <bool Width>
void F_SetSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    CLayerTilemapElement* map = Map(argc, 2, args, false, nullptr);
    if (map == nullptr) return;
    const int32_t value = Arg_GetInt32(args, 1);
    // The dimension not being set is passed back as it stands. The fields are not assigned here,
    // because size and cell array have to change together and Tilemap_Resize is given both sizes
    // for that.
    Tilemap_Resize(map, Width ? value : map->m_width, Width ? map->m_height : value);
}

// Tile size belongs to the tileset, not the map, so it is looked up on each call and follows a
// later tilemap_tileset.
template <bool Width>
void F_TileSize(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    CLayerTilemapElement* map = Map(argc, 1, args, false, nullptr);
    if (map == nullptr) return;
    TilesetInfo info;
    if (!Tileset_GetInfo(map->m_tilesetIndex, &info)) {
        RuntimeError_Report(Width ? "tilemap_get_tile_width() - could not find tileset for this map"
                                  : "tilemap_get_tile_height() - could not find tileset for this map");
        return;
    }
    RValue_InitReal(&result, Width ? info.tileWidth : info.tileHeight);
}

void F_TilemapGetFrame(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (CLayerTilemapElement* map = Map(argc, 1, args, false, "tilemap_get_frame() - couldn't find specified tilemap\n"))
        RValue_InitReal(&result, map->m_frame);
}

void F_TilemapSetMask(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // IndexFits combines this mask with the global one, so changing it also changes which words
    // later writes to this map accept.
    if (CLayerTilemapElement* map = Map(argc, 2, args, false, "tilemap_set_mask() - couldn't find specified tilemap\n"))
        map->m_mask = Arg_GetUint32(args, 1);
}

void F_TilemapGetMask(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (CLayerTilemapElement* map = Map(argc, 1, args, false, nullptr)) Unsigned(result, map->m_mask);
}

void F_TilemapSetGlobalMask(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    // One value is shared by all maps, so it affects the index check of each of them, on top of
    // the map's own mask.
    Tile_Mask = Arg_GetUint32(args, 0);
}

void F_TilemapGetGlobalMask(RValue& result, CInstance*, CInstance*, int, RValue*) { Unsigned(result, Tile_Mask); }

// The depth draw_tilemap and draw_tile draw at: the forced one, else the
// caller's (an instance's own depth for draw_tile), kept within the range.
float DrawDepth(const CInstance* self) {
    if (Room_ForceDrawDepth) return GR_ClampDepth(Room_ForcedDrawDepth);
    // A null self selects GR_Depth, which is how F_DrawTilemap asks for the current depth instead
    // of an instance's.
    return GR_ClampDepth(self != nullptr ? self->i_depth : GR_Depth);
}

void F_DrawTilemap(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    CLayerTilemapElement* map = Map(argc, 3, args, false, "draw_tilemap() - couldn't find specified tilemap\n");
    if (map == nullptr) return;
    if (!Tilemap_ExpandCells(map)) {
        RuntimeError_Report("draw_tilemap() - tilemap element corrupted");
        return;
    }
    // The drawing position comes from arguments 1 and 2; the map's own m_x and m_y are not read
    // here.
    Tilemap_Draw(Room_VisibleArea, nullptr, map, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), DrawDepth(nullptr));
}

void F_DrawTile(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 5, 5, kCountMessage)) return;
    // Argument 0 is a tileset, not a tilemap, so no room or layer is needed to draw a single tile.
    CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (tileset == nullptr) {
        g_RunnerConsole->Output("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t word = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    // Only the index bits are compared, without the global mask, and the other bits of the word do
    // not affect the test. With 64 tiles the last accepted index is 63.
    if (static_cast<int32_t>(word & TILE_INDEX_MASK) >= tileset->tileCount) {
        g_RunnerConsole->Output("draw_tile() - tile index outside tile set count\n");
        return;
    }
    Tileset_DrawTile(Room_VisibleArea, tileset, word, Arg_GetInt32(args, 2), Arg_GetFloat(args, 3),
                     Arg_GetFloat(args, 4), DrawDepth(self));
}

// ---- Tile words ----

// The tile word setters answer the word as a signed number.
template <uint32_t (*Op)(uint32_t word, RValue* args), int Count>
void F_Word(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // Op may read args[1], so an operation that does must be paired with a Count of 2, and this
    // check has to come before Op runs.
    if (!Arg_CheckCount(argc, Count, Count, kCountMessage)) return;
    // A signed answer stays in the range Arg_GetInt32 returns, so the word can be passed to the
    // next setter with its bits intact.
    Signed(result, Op(static_cast<uint32_t>(Arg_GetInt32(args, 0)), args));
}

// Bits outside the index are kept, so an emptied word need not be 0; GetEmpty agrees, since it
// looks at the index bits alone.
uint32_t SetEmpty(uint32_t w, RValue*) { return w & ~TILE_INDEX_MASK; }
// The old index is cleared first, because its bits would otherwise mix with the new ones: 5
// combined with 2 would give 7.
uint32_t SetIndex(uint32_t w, RValue* args) {
    return (w & ~TILE_INDEX_MASK) | static_cast<uint32_t>(Arg_GetInt32(args, 1));
}
// The argument counts as on above 0.5, so 1 sets the bit while 0.5 and 0 clear it. The bit is set
// or cleared, not toggled.
template <uint32_t Bit>
uint32_t SetBit(uint32_t w, RValue* args) {
    return Arg_GetFloat(args, 1) > 0.5f ? w | Bit : w & ~Bit;
}
uint32_t GetEmpty(uint32_t w, RValue*) { return (w & TILE_INDEX_MASK) == 0 ? 1 : 0; }
uint32_t GetIndex(uint32_t w, RValue*) { return w & TILE_INDEX_MASK; }
// The answer is 1 or 0 rather than the bit's own value, so scripts need not know where the bit
// lies.
template <uint32_t Bit>
uint32_t GetBit(uint32_t w, RValue*) {
    return (w & Bit) != 0 ? 1 : 0;
}

// The getters report their count under a longer name.
template <uint32_t (*Op)(uint32_t word, RValue* args)>
void F_WordGetter(RValue& result, CInstance*, CInstance*, int argc, RValue* args, const char* message) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, message)) return;
    RValue_InitReal(&result, Op(static_cast<uint32_t>(Arg_GetInt32(args, 0)), args));
}
// The extra message parameter keeps F_WordGetter from fitting the table's handler signature, so
// the macro writes a wrapper that does for each getter. LONG must be a string literal, because it
// is joined to the rest of the text at compile time.
#define QX_TILE_GETTER(NAME, OP, LONG)                                                  \
    void NAME(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) { \
        F_WordGetter<OP>(result, self, other, argc, args, LONG "() - wrong number of arguments"); \
    }
QX_TILE_GETTER(F_TileGetEmpty, GetEmpty, "tilemap_tile_get_empty")
QX_TILE_GETTER(F_TileGetIndex, GetIndex, "tilemap_tile_get_index")
QX_TILE_GETTER(F_TileGetFlip, GetBit<TILE_FLIP>, "tilemap_tile_get_flip")
QX_TILE_GETTER(F_TileGetMirror, GetBit<TILE_MIRROR>, "tilemap_tile_get_mirror")
QX_TILE_GETTER(F_TileGetRotate, GetBit<TILE_ROTATE>, "tilemap_tile_get_rotate")
#undef QX_TILE_GETTER

constexpr BuiltinTableEntry TILEMAP_BUILTINS[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2},
    {"layer_tilemap_create", F_LayerTilemapCreate, 6},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy, 1},
    {"tilemap_tileset", F_TilemapTileset, 2},
    {"tilemap_x", F_SetPosition<&CLayerTilemapElement::m_x>, 2},
    {"tilemap_y", F_SetPosition<&CLayerTilemapElement::m_y>, 2},
    {"tilemap_set", F_TilemapSet, 4},
    {"tilemap_set_at_pixel", F_AtPixel<PixelUse::SetCell>, 4},
    {"tilemap_get_tileset", F_Get<int32_t, &CLayerTilemapElement::m_tilesetIndex>, 1},
    {"tilemap_get_tile_width", F_TileSize<true>, 1},
    {"tilemap_get_tile_height", F_TileSize<false>, 1},
    {"tilemap_get_width", F_Get<int32_t, &CLayerTilemapElement::m_width>, 1},
    {"tilemap_get_height", F_Get<int32_t, &CLayerTilemapElement::m_height>, 1},
    {"tilemap_set_width", F_SetSize<true>, 2},
    {"tilemap_set_height", F_SetSize<false>, 2},
    {"tilemap_get_x", F_Get<float, &CLayerTilemapElement::m_x>, 1},
    {"tilemap_get_y", F_Get<float, &CLayerTilemapElement::m_y>, 1},
    {"tilemap_get", F_TilemapGet, 3},
    {"tilemap_get_at_pixel", F_AtPixel<PixelUse::GetCell>, 3},
    {"tilemap_get_cell_x_at_pixel", F_AtPixel<PixelUse::Column>, 3},
    {"tilemap_get_cell_y_at_pixel", F_AtPixel<PixelUse::Row>, 3},
    {"tilemap_clear", F_TilemapClear, 2},
    {"draw_tilemap", F_DrawTilemap, 3},
    {"draw_tile", F_DrawTile, 5},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0},
    {"tilemap_set_mask", F_TilemapSetMask, 2},
    {"tilemap_get_mask", F_TilemapGetMask, 1},
    {"tilemap_get_frame", F_TilemapGetFrame, 1},
    {"tile_set_empty", F_Word<SetEmpty, 1>, 1},
    {"tile_set_index", F_Word<SetIndex, 2>, 2},
    {"tile_set_flip", F_Word<SetBit<TILE_FLIP>, 2>, 2},
    {"tile_set_mirror", F_Word<SetBit<TILE_MIRROR>, 2>, 2},
    {"tile_set_rotate", F_Word<SetBit<TILE_ROTATE>, 2>, 2},
    {"tile_get_empty", F_TileGetEmpty, 1},
    {"tile_get_index", F_TileGetIndex, 1},
    {"tile_get_flip", F_TileGetFlip, 1},
    {"tile_get_mirror", F_TileGetMirror, 1},
    {"tile_get_rotate", F_TileGetRotate, 1},
};

}  // namespace

// Null covers a missing room, an unknown id, an element of another type and, with onLayer, an
// element that is on no layer; the caller cannot tell these apart.
CLayerTilemapElement* TilemapArg(CRoom* room, RValue* args, int index, bool onLayer) {
    if (room == nullptr) return nullptr;
    CLayerElement* element = Layer_FindElement(room, Arg_GetInt32(args, index), nullptr);
    // The type test must come before the cast at the end, which does no checking of its own.
    if (element == nullptr || element->m_type != LAYER_ELEMENT_TILEMAP) return nullptr;
    if (onLayer && element->m_layer == nullptr) return nullptr;
    return static_cast<CLayerTilemapElement*>(element);
}

// The tileset queries are registered from here as well, so one call makes both sets available.
void Tilemap_RegisterBuiltins() {
    Builtin_RegisterTable(TILEMAP_BUILTINS);
    TilesetQuery_RegisterBuiltins();
}
