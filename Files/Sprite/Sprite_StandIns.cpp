// Stand-ins until textures, sprites and fonts land: no texture, sprite, font
// or asset exists. Delete each line here as its service becomes real.
#include "Files/Sprite/Sprite.h"

#include <memory>
#include <vector>

TextureLoadManager::TextureLoadManager() = default;
void TextureLoadManager::Init() {}
TextureLoadManager* g_TextureLoadManager = nullptr;
void Texture_SetChunkRecord(int, int, int, int, int, int) {}
void TextureGroups_RemapTextures() {}
void TextureGroups_LinkTextures() {}
void Texture_FreeAll() {}
int32_t Font_TexturePageSize = 1024;
void EmbeddedImages_FindFallback() {}

// The sprite table: sprites made with Sprite_New, emptied when a game loads.
namespace {
std::vector<std::unique_ptr<CSprite>>& SpriteTable() {
    static std::vector<std::unique_ptr<CSprite>> table;
    return table;
}
}  // namespace

void Sprite_Init() { SpriteTable().clear(); }
bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }
CSprite* Sprite_Get(int32_t index) {
    auto& table = SpriteTable();
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[index].get() : nullptr;
}
int32_t Sprite_New() {
    SpriteTable().push_back(std::make_unique<CSprite>());
    return static_cast<int32_t>(SpriteTable().size() - 1);
}
bool Sprite_GetMetrics(int32_t index, float* width, float* height, float* xorigin, float* yorigin) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    *width = static_cast<float>(sprite->m_width);
    *height = static_cast<float>(sprite->m_height);
    *xorigin = static_cast<float>(sprite->m_xorigin);
    *yorigin = static_cast<float>(sprite->m_yorigin);
    return true;
}
// No masks are built yet: every mask is solid, so a test that reaches the
// mask has already found its shape inside the box.
bool CSprite::CollidePoint(int32_t, const float*, float, float, float, float, float, float, float) const { return true; }
bool CSprite::CollideRect(int32_t, const float*, float, float, float, float, float, float, float, float, float) const {
    return true;
}
bool CSprite::CollideEllipse(int32_t, const float*, int32_t, int32_t, float, float, float, float, float, float,
                             float) const {
    return true;
}
bool CSprite::CollideLine(int32_t, const float*, float, float, float, float, float, float, float, float, float) const {
    return true;
}
bool CSprite::CollideSprite(int32_t, const float*, float, float, float, float, float, const CSprite*, int32_t,
                            const float*, float, float, float, float, float) const {
    return true;
}
// Nine-slice settings are not read yet: the plain scaled box.
void CSprite::GetScaledBBox(float xscale, float yscale, float* out) const {
    float sx = xscale < 0 ? -xscale : xscale, sy = yscale < 0 ? -yscale : yscale;
    float l = (m_bbox[0] - m_xorigin) * sx, r = (m_bbox[2] + 1 - m_xorigin) * sx;
    float t = (m_bbox[1] - m_yorigin) * sy, b = (m_bbox[3] + 1 - m_yorigin) * sy;
    if (xscale < 0) l = -l, r = -r;
    if (yscale < 0) t = -t, b = -b;
    out[0] = l < r ? l : r;
    out[2] = l < r ? r : l;
    out[1] = t < b ? t : b;
    out[3] = t < b ? b : t;
}
void Background_Init() {}
void Font_Init() {}
void Sprite_InitTextures() {}
void Tileset_InitTextures() {}
void Font_InitSDFShaders() {}
void Sprite_Free() {}
void Sprite_Shutdown() {}
void Background_Free() {}
void Font_Free() {}
void Text_ResetFonts() {}

int Asset_GetIndex(const char*, int* assetKind) {
    *assetKind = 0;
    return -1;
}

void Resource_RegisterBuiltins() {}
