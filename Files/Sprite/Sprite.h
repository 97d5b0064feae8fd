#pragma once
// The texture, image, sprite, background and font services that the start-up,
// the game-file loader, the script runtime and the built-in variables call.
// Their stand-in bodies are in Sprite_StandIns.cpp until the texture and
// sprite subsystem provides them.
#include <cstdint>

// ---- Texture pages and groups ----
// Loads texture groups on request; one is created in every pass.
class TextureLoadManager {
public:
    TextureLoadManager();
    void Init();
};
extern TextureLoadManager* g_TextureLoadManager;
// Records a TXTR record's place on the texture made from it.
void Texture_SetChunkRecord(int textureId, int txtrIndex, int groupIndex, int mipCount, int width, int height);
void TextureGroups_RemapTextures();
void TextureGroups_LinkTextures();
void Texture_FreeAll();
// Remembers the embedded image named as the fallback texture (after the last chunk).
void EmbeddedImages_FindFallback();

// ---- Resource tables ----
// Reset before the main pass reads any chunk.
void Sprite_Init();
void Background_Init();
void Font_Init();
// Once the graphics exist.
void Sprite_InitTextures();
void Tileset_InitTextures();
void Font_InitSDFShaders();
void Sprite_Free();
void Sprite_Shutdown();
void Background_Free();
void Font_Free();
// `font_texture_page_size`: the size of the pages fonts are drawn into.
extern int32_t Font_TexturePageSize;
void Text_ResetFonts();
// Size and origin of a sprite; false when the index names no sprite.
bool Sprite_GetMetrics(int32_t index, float* width, float* height, float* xorigin, float* yorigin);
// How a sprite animates: its playback speed, the speed's type (0 frames per
// second, 1 frames per game frame) and its frame count; false when the index
// names no sprite.
bool Sprite_GetPlayback(int32_t index, float* speed, int32_t* speedType, int32_t* frameCount);
// The facts of a tileset that tilemaps read; false when the index names no
// tileset.
struct TilesetInfo {
    int32_t tileWidth;
    int32_t tileHeight;
    int32_t tileCount;
    int32_t frameCount;       // animation frames of each tile
    int64_t frameTimeMicros;  // time one animation frame is shown
};
bool Tileset_GetInfo(int32_t index, TilesetInfo* info);
// The asset lookup by name: the index of the first asset with that name
// (negative when none) and its AssetKind.
int Asset_GetIndex(const char* name, int* assetKind);

void Resource_RegisterBuiltins();

// ---- Sprite records, as instances read them for their shapes ----
class CInstance;
// The collision kinds of a sprite.
constexpr int32_t SPRITE_COLLISION_PRECISE = 1;
constexpr int32_t SPRITE_COLLISION_ROTATED_RECT = 2;
constexpr int32_t SPRITE_COLLISION_SKELETON = 3;
constexpr int32_t SPRITE_KIND_SKELETON = 2;

class CSprite {
public:
    int32_t m_numb = 0;  // frame count
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_xorigin = 0;
    int32_t m_yorigin = 0;
    // Left, top, right, bottom: inclusive pixel columns and rows.
    float m_bbox[4] = {0, 0, 0, 0};
    int32_t m_kind = 0;           // 0 bitmap, 1 vector, 2 skeleton
    int32_t m_collisionKind = 0;  // 0 box, 1 precise, 2 rotated rectangle, 3 skeleton
    float m_playbackSpeed = 30.0f;
    int32_t m_playbackSpeedType = 0;  // 0 frames per second, 1 frames per game frame
    bool m_nineSliceEnabled = false;

    // Mask tests of one frame placed with an instance's box and transform:
    // true when a set mask pixel meets the shape. Float forms; the integer
    // forms take lrint-ed positions.
    bool CollidePoint(int32_t frame, const float* bbox, float x, float y, float xscale, float yscale, float angle,
                      float px, float py) const;
    bool CollideRect(int32_t frame, const float* bbox, float x, float y, float xscale, float yscale, float angle,
                     float x1, float y1, float x2, float y2) const;
    bool CollideEllipse(int32_t frame, const float* bbox, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, float x1, float y1, float x2, float y2) const;
    bool CollideLine(int32_t frame, const float* bbox, float x, float y, float xscale, float yscale, float angle,
                     float x1, float y1, float x2, float y2) const;
    bool CollideSprite(int32_t frame, const float* bbox, float x, float y, float xscale, float yscale, float angle,
                       const CSprite* other, int32_t otherFrame, const float* otherBBox, float ox, float oy,
                       float oxscale, float oyscale, float oangle) const;
    // The box relative to the origin for an instance's scales (nine-slice).
    void GetScaledBBox(float xscale, float yscale, float* out) const;
};

bool Sprite_Exists(int32_t index);
// Null when the index names no sprite.
CSprite* Sprite_Get(int32_t index);
// Appends an empty sprite; returns its index.
int32_t Sprite_New();
