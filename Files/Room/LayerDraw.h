#pragma once
// Drawing the elements of a layer: backgrounds, sprites, single tiles and
// tilemaps, texts and old tile blocks, each for the visible area of the view
// being drawn. The walk over the layers has already set the draw depth and
// the layer's camera. Particle systems are drawn by Layer_DrawParticleSystem
// (Files/Particle/Particle_Main.h).
#include <cstdint>

#include "Files/Room/RoomDraw.h"

struct CLayer;
struct CLayerBackgroundElement;
struct CLayerSpriteElement;
struct CLayerTileElement;
struct CLayerTilemapElement;
struct CLayerTextElement;
struct CLayerSequenceElement;
struct CLayerOldTilemapElement;
struct FontEffects;
class CInstance;
class CBackground;
struct GraphicsTexture;

// What tiles and tilemaps are culled against: the visible area given, or,
// once the world matrix moves, scales or turns what is drawn, the part of
// the world that the matrix brings into that area (the renderer's cull
// rectangle).
DrawArea Layer_CullArea(const DrawArea& area);

void Layer_DrawBackground(const DrawArea& area, const CLayer* layer, const CLayerBackgroundElement* element);
void Layer_DrawSprite(const CLayer* layer, const CLayerSpriteElement* element);
void Layer_DrawTile(const DrawArea& area, const CLayer* layer, const CLayerTileElement* element);
// Every visible tile of the blocks, block by block, culled as single tiles are.
void Layer_DrawOldTiles(const DrawArea& area, const CLayer* layer, const CLayerOldTilemapElement* element);
// At its position, scale, angle and origin in front of the world matrix; the
// layer's offset does not move texts.
void Layer_DrawText(const CLayerTextElement* element);
// An instance drawn as its layer draws it: its draw event with it as the
// drawing instance, else its sprite. True when the draw event ran (code
// that may change the room).
bool Layer_DrawInstanceItself(CInstance* instance);
// Brings the element's sequence instance up to date for drawing, then draws
// its visible tracks through their evaluation nodes.
void Layer_DrawSequence(const CLayer* layer, CLayerSequenceElement* element);
// Text laid out for its frame in the font, colour and alpha given (the draw
// font, colour and alpha are put back after), placed by the world matrix;
// with wrap on, text that does not fit its frame is clipped to it.
void Text_DrawItem(const char* text, int32_t font, uint32_t colour, int32_t alignment, bool wrap,
                   const FontEffects* effects, float alpha, int32_t frameWidth, int32_t frameHeight, float charSpacing,
                   float lineSpacing, float paragraphSpacing, bool fromTrack);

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
