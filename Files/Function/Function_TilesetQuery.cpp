// The tileset query built-ins: a tileset's texture handle, texture
// coordinates and name, and a struct of its tiles and their animation.
#include <cstdio>
#include <cstdint>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Background/Background.h"
#include "Files/Function/Function_TextureQuery.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

// Answers script queries about a tileset by looking up the background whose index is argument 0
// and writing into the result value. The texture and coordinate queries share one lookup that
// reports a missing tileset and still returns null, so both test the pointer and leave the result
// alone when it is null. The info query does its own lookup, gives up without a report, and
// otherwise builds a struct holding a nested struct of animation arrays keyed by tile number.
CBackground* TilesetWithTexture(RValue* args) {
    CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (tileset == nullptr) RuntimeError_Report("Trying to get texture from non-existing tileset.");
    return tileset;
}

void F_TilesetGetTexture(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (const CBackground* tileset = TilesetWithTexture(args))
        RValue_InitPtr(&result, reinterpret_cast<void*>(tileset->GetTexture()));
}

void F_TilesetGetUVs(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (const CBackground* tileset = TilesetWithTexture(args)) TextureQuery_UVArray(&result, tileset->entry);
}

void F_TilesetGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitString(&result, Background_GetName(Arg_GetInt32(args, 0)));
}

// The animation of tile t: the row's frames up to its first 0, when they
// show anything but the tile itself.
void AddAnimatedTile(ZZObjectBase* frames, const CBackground& tileset, int32_t t) {
    // Rows lie one after another, frameCount entries of four bytes per tile. With frameCount 4,
    // tile 3 starts at byte 4 * 3 * 4 = 48. The ull factor keeps the product in 64 bits.
    const uint8_t* row = tileset.frames + 4ull * t * tileset.frameCount;
    int32_t length = 0;
    bool showsOthers = false;
    // The bound ends a row that has no 0. A row 5, 6, 7, 0 for tile 5 gives length 3 and is
    // stored; 5, 5, 0, 0 gives length 2 but shows only tile 5, so no entry is added.
    while (length < tileset.frameCount) {
        const uint32_t tile = ReadU32LE(row + 4ull * length);
        if (tile == 0) break;
        if (tile != static_cast<uint32_t>(t)) showsOthers = true;
        ++length;
    }
    if (length == 0 || !showsOthers) return;
    RValue array;
    RValue_NewArray(&array);
    for (int32_t i = length - 1; i >= 0; --i) {
        RValue item;
        RValue_InitReal(&item, ReadU32LE(row + 4ull * i));
        Array_WriteSlot(&array, &item, nullptr, i);
    }
    char key[16];
    // The longest int32_t text, -2147483648, takes 11 characters plus the terminator, so 16 bytes
    // are enough.
    std::snprintf(key, sizeof key, "%d", t);
    frames->AddValue(key, &array);
    RValue_Free(&array);
}

void F_TilesetGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (tileset == nullptr) return;
    RValue info;
    ZZObjectBase* s = Struct_NewPlain(&info);
    // Until it is returned, the new struct is held only by this function while further structs and
    // arrays are allocated, hence the temporary root.
    GCTempRoot root(s);
    s->AddReal("width", tileset->width);
    s->AddReal("height", tileset->height);
    s->AddReal("texture", tileset->entry != nullptr ? tileset->entry->textureId : tileset->ownTexture);
    s->AddReal("tile_width", tileset->tileWidth);
    s->AddReal("tile_height", tileset->tileHeight);
    s->AddReal("tile_horizontal_separator", tileset->tileHorizontalSeparator);
    s->AddReal("tile_vertical_separator", tileset->tileVerticalSeparator);
    s->AddReal("tile_columns", tileset->tileColumns);
    s->AddReal("tile_count", tileset->tileCount);
    s->AddReal("frame_count", tileset->frameCount);
    // The stored length is a thousand times the reported one: 33333 becomes 33.333.
    s->AddReal("frame_length_ms", static_cast<double>(tileset->frameLength) / 1000.0);
    RValue frames;
    Struct_NewPlain(&frames);
    GCTempRoot framesRoot(frames.obj);
    // Without frames per tile the table holds nothing to read.
    if (tileset->frames != nullptr && tileset->frameCount > 0)
        for (int32_t t = 0; t < tileset->tileCount; ++t) AddAnimatedTile(frames.obj, *tileset, t);
    s->AddValue("frames", &frames);
    RValue_Free(&frames);
    RValue_Free(&result);
    // A plain assignment hands the struct over with its reference, so info is not freed here,
    // while the old result had to be released first.
    result = info;
}

constexpr BuiltinTableEntry TILESET_QUERY_BUILTINS[] = {
    {"tileset_get_texture", F_TilesetGetTexture, 1},
    {"tileset_get_uvs", F_TilesetGetUVs, 1},
    {"tileset_get_name", F_TilesetGetName, 1},
    {"tileset_get_info", F_TilesetGetInfo, 1},
};

}  // namespace

void TilesetQuery_RegisterBuiltins() { Builtin_RegisterTable(TILESET_QUERY_BUILTINS); }
