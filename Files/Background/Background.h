#pragma once
// Backgrounds: the asset behind tilesets. An image on a texture page with the
// tileset's geometry (tile size, separators, columns, tile count) and its
// tile animation (frames per tile, frame length). The BGND chunk fills the
// global table; game-file backgrounds point into the loaded game data for
// their page entry and frames table and own neither.
#include <cstdint>
#include <vector>

struct TPE;

class CBackground {
public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Resets and fills the background from a BGND record in the game image;
    // false when the record, its entry or its frames table leave the image.
    bool LoadFromChunk(const uint8_t* record);
    // Own textures are made from own pixels; game-file backgrounds have
    // none and keep drawing from their texture page.
    void InitTexture();
    // The page entry's address when there is one, else the own texture id.
    intptr_t GetTexture() const;
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    // Draws a region of the image; rotation in degrees.
    void DrawGeneral(float left, float top, float w, float h, float x, float y, float xScale, float yScale,
                     float rotation, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
    void ReleaseTexture();

    int32_t width = 0, height = 0;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t ownTexture = -1;
    TPE* entry = nullptr;  // in the game data, not owned
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t tileHorizontalSeparator = 0, tileVerticalSeparator = 0;
    int32_t tileColumns = 0;
    int32_t frameCount = 0;
    int32_t tileCount = 0;
    int32_t spriteIndex = -1;       // the sprite whose masks its tiles collide with; -1 none
    int64_t frameLength = 0;        // microseconds per animation frame
    const uint8_t* frames = nullptr;  // tileCount x frameCount u32 tile numbers, unaligned

private:
    void Reset();
};

// Deletes every background and empties the table (before the chunks are read).
void Background_Init();
// The BGND chunk reader; false (the table left empty) for a damaged chunk.
bool Background_Load(const uint8_t* data, uint32_t size);
void Tileset_InitTextures();
bool Background_Exists(int index);
CBackground* Background_Get(int index);
// "<undefined>" for an invalid index or an empty slot.
const char* Background_GetName(int index);
// The first non-empty slot with exactly that name, else -1.
int Background_Find(const char* name);
int Background_Count();
// Every used slot, ascending.
void Background_GetIds(std::vector<int32_t>& ids);
void Background_Free();
