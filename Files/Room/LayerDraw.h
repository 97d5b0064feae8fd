#pragma once
// Drawing the elements of a layer: backgrounds, sprites, single tiles and
// tilemaps, each for the visible area of the view being drawn. The walk over
// the layers has already set the draw depth and the layer's camera. Element
// kinds without drawing here (particle systems, texts without fonts, old
// tile blocks) draw nothing.
#include <cstdint>

#include "Files/Room/RoomDraw.h"

struct CLayer;
struct CLayerBackgroundElement;
struct CLayerSpriteElement;
struct CLayerTileElement;
struct CLayerTilemapElement;
class CBackground;
struct GraphicsTexture;

void Layer_DrawBackground(const DrawArea& area, const CLayer* layer, const CLayerBackgroundElement* element);
void Layer_DrawSprite(const CLayer* layer, const CLayerSpriteElement* element);
void Layer_DrawTile(const DrawArea& area, const CLayer* layer, const CLayerTileElement* element);

// Where a tileset's tiles lie on its texture, in texture coordinates.
// Tiles step by the tile size plus both borders. A tileset that is not
// batchable (a trimmed page entry) is drawn tile by tile instead.
struct TilesetDrawInfo {
    GraphicsTexture* texture = nullptr;  // null: nothing to draw this frame
    float originU = 0, originV = 0;
    float tileU = 0, tileV = 0;
    float stepU = 0, stepV = 0;
    float scaleX = 1, scaleY = 1;  // page entry size over image size
    bool batchable = false;
};
TilesetDrawInfo Tileset_GetDrawInfo(CBackground* tileset);

// With a layer, the map sits at the layer's offset plus its own position at
// the current draw depth; without one (draw_tilemap) at (x, y, depth).
void Tilemap_Draw(const DrawArea& area, const CLayer* layer, CLayerTilemapElement* map, float x, float y, float depth);
// One tile word at (x, y) in the draw colour and alpha.
void Tileset_DrawTile(const DrawArea& area, CBackground* tileset, uint32_t word, int32_t frame, float x, float y,
                      float depth);
// The image tile a tile word shows at an animation frame; 0 for none (the
// empty tile, or an index or frame outside the tileset's table).
uint32_t Tileset_ImageTile(const CBackground* tileset, uint32_t index, int32_t frame);
