// Font textures on the back end directly, until the texture table serves
// them: ids index a small table of the textures fonts made themselves.
#include <cstddef>
#include <vector>

#include "Files/Font/FontTexture.h"
#include "Files/Graphics/Graphics.h"

namespace {
std::vector<GraphicsTexture*> s_textures;

int Keep(GraphicsTexture* texture) {
    if (texture == nullptr) return -1;
    for (size_t i = 0; i < s_textures.size(); ++i) {
        if (s_textures[i] == nullptr) {
            s_textures[i] = texture;
            return static_cast<int>(i);
        }
    }
    s_textures.push_back(texture);
    return static_cast<int>(s_textures.size() - 1);
}
}  // namespace

bool FontTexture_Get(int id, FontTextureInfo* info) {
    if (id < 0 || static_cast<size_t>(id) >= s_textures.size() || s_textures[id] == nullptr) return false;
    GraphicsTexture* t = s_textures[id];
    info->texture = t;
    info->width = t->width;
    info->height = t->height;
    info->invWidth = t->width > 0 ? 1.0f / static_cast<float>(t->width) : 1.0f;
    info->invHeight = t->height > 0 ? 1.0f / static_cast<float>(t->height) : 1.0f;
    return true;
}

int FontTexture_CreateFromPixels(int w, int h, const uint32_t* pixels) {
    if (!Graphics::IsStarted()) return -1;
    return Keep(Graphics::CreateTextureFromPixels(pixels, w * h * 4, w, h, nullptr, 6, 0));
}

int FontTexture_CreateTarget(int w, int h) {
    if (!Graphics::IsStarted()) return -1;
    return Keep(Graphics::AllocateTexture(w, h, 0, 0, 6));
}

void FontTexture_Free(int id) {
    if (id < 0 || static_cast<size_t>(id) >= s_textures.size() || s_textures[id] == nullptr) return;
    Graphics::DestroyTexture(s_textures[id]);
    s_textures[id] = nullptr;
}
