#pragma once
// The texture table: one entry per texture id for every texture the runner
// draws with (game-file pages, surfaces, glyph caches, textures made at run
// time), and the textured-quad operations that draw a texture (by id) or a
// texture-page region (by TPE) into the vertex batch.
//
// Entries are allocated one by one and never move, so pointers to them stay
// valid while the table grows. A slot whose `exists` is 0 is reused by the
// next creation. Everything here runs on the main thread.
#include <cstdint>

struct GraphicsTexture;
struct TPE;
class CBitmap32;
class TBitmap;

struct TexturePage {
    // The back-end texture; null while not loaded. With usesPlaceholder it is
    // borrowed from another entry and never destroyed through this one.
    GraphicsTexture* texture;
    uint16_t imageWidth, imageHeight;      // the size the texture was made for
    float invTextureWidth, invTextureHeight;
    uint16_t textureWidth, textureHeight;  // the back end's actual size
    int32_t mipSetting;                    // 0 for run-time textures
    int32_t fileIndex;                     // TXTR position (names the external file); -1: made at run time
    int32_t pageInGroup;
    int32_t group;                         // texture group, -1 for none
    int32_t loadFailed;                    // -1 once a load of this page failed
    uint8_t exists;
    uint8_t usesPlaceholder;
    uint8_t internalGroup;                 // the group's name begins with "__ZZ__"
};

// The table: entries (pointers), how many are in use and the array's length.
extern TexturePage** g_Textures;
extern int32_t g_TextureCount;
extern int32_t g_TextureCapacity;
// The sampler stage GR_Texture_Bind binds on (the video player changes it).
extern int32_t g_TextureBindStage;

// ---- Creation: each answers the new id ----
int GR_Texture_FindFreeSlot();
int GR_Texture_CreateTarget(int width, int height, bool renderTarget, bool option, int format);
int GR_Texture_CreateFromFileData(const void* data, int size);
int GR_Texture_Register(GraphicsTexture* texture, int width, int height);
int GR_Texture_CreateFromData(int width, int height, const void* data, int size, int format, int flags);
// A TXTR record's page: with data a texture made from the encoded image;
// without (an external page) a 1 x 1 entry without texture.
int GR_Texture_CreateFromChunk(const void* data, uint32_t length, int kind, bool flag);
// A texture of a 32-bit bitmap's pixels; -1 for none or an invalid bitmap.
int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
// The same through a 32-bit bitmap converted from a platform bitmap with
// background removal and smoothing as asked.
int GR_Texture_CreateFromTBitmap(TBitmap* bitmap, bool removeBackground, bool smooth);
// White with the coverage as alpha (font pages); -1 when it cannot be made.
int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha);
// Records what the TXTR reader knows of a page: its TXTR position, page in
// group, mip setting and, for an external page, the size it will have.
void Texture_SetChunkRecord(int textureId, int txtrIndex, int pageInGroup, int mipSetting, int width, int height);

// ---- Lookup ----
// The entry with its page resident (or lent a substitute texture while it
// loads); null for a missing entry or when nothing can stand in.
TexturePage* GR_Texture_Get(int id, bool existsIsEnough, bool force, bool noQueue, bool wholeGroup);
TexturePage* GR_Texture_GetEntry(int id);
// Starts or checks the load of a page; true when it is resident (or exists,
// with existsIsEnough).
bool GR_Texture_EnsureLoaded(int id, bool existsIsEnough, bool force, bool noQueue, bool wholeGroup);
bool GR_Texture_IsFormatSupported(int format);
GraphicsTexture* GR_Texture_GetHandle(int id);
// A script texture handle: -1, a texture id or the address of a TPE.
// The texture id it designates, -1 for none.
int GR_Texture_HandleId(intptr_t handle);
float GR_Texture_GetUVWidth(intptr_t handle);
float GR_Texture_GetUVHeight(intptr_t handle);
void GR_Texture_Preload(int id);
void GR_Texture_SetPriority(int id, float priority);
void GR_Texture_Bind(int id);
// Copies a {i32 size; pixels} block into the page.
struct TextureBufferBlock {
    int32_t size;
    const void* pixels;
};
bool GR_Texture_CopyBuffer(int id, const TextureBufferBlock* block, int format);

// ---- Release ----
void GR_Texture_Free(int id);
void GR_Texture_FreeTable();
void GR_Texture_FreeAll();
// Drops the GPU copies (all, or all but the textures the back end keeps);
// they are uploaded again when next bound.
void GR_Texture_FlushAll(bool all);
// The back end tells the table that a texture's GPU copy came or went.
void GR_Texture_OnReleased(int id);

// ---- Textured quads (angles in radians) ----
// Return true when something was or could have been drawn.
bool GR_Texture_DrawQuad(GraphicsTexture* texture, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x1,
                         float y1, float x2, float y2, float x3, float y3, float x4, float y4, float uLeft, float vTop,
                         float uRight, float vBottom);
bool GR_Texture_DrawSimple(int id, float x, float y);
bool GR_Texture_DrawSimpleTPE(TPE* tpe, float x, float y);
bool GR_Texture_DrawStretched(int id, uint32_t colour, float x, float y, float width, float height, float alpha);
bool GR_Texture_DrawPosTPE(const TPE* tpe, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, float alpha);
bool GR_Texture_Draw(int id, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                     float yScale, float angle, float alpha);
bool GR_Texture_DrawTPE(TPE* tpe, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                        float yScale, float angle, float alpha);
bool GR_Texture_DrawPart(int id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, float alpha);
bool GR_Texture_DrawPartTPE(const TPE* tpe, uint32_t colour, float left, float top, float width, float height,
                            float x, float y, float xScale, float yScale, float angle, float alpha);
bool GR_Texture_DrawGeneral(int id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            float alpha);
bool GR_Texture_DrawGeneralTPE(const TPE* tpe, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left,
                               float top, float width, float height, float x, float y, float xScale, float yScale,
                               float angle, float alpha);
bool GR_Texture_DrawTiled(int id, bool tileX, bool tileY, uint32_t colour, float xOrigin, float yOrigin, float x,
                          float y, float xScale, float yScale, float viewLeft, float viewTop, float viewWidth,
                          float viewHeight, float alpha);
bool GR_Texture_DrawTiledTPE(const TPE* tpe, bool tileX, bool tileY, uint32_t colour, float xOrigin, float yOrigin,
                             float x, float y, float xScale, float yScale, float unusedA, float unusedB, float alpha);
