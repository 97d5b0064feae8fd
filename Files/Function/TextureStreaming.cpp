/*
 * Looks up the page of a texture id and touches the GPU copy only when HasOwnTexture accepts the
 * page, which also covers a null lookup.
 */
#include "Files/Function/TextureStreaming.h"

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"

namespace {

bool HasOwnTexture(const TexturePage* page) {
    return page != nullptr && !page->usesPlaceholder && page->texture != nullptr;
}

}  // namespace

int TextureStreaming_Prefetch(int id) {
    // Prefetch fetches the page through GR_Texture_Get, while release and the resident test only
    // look the entry up.
    TexturePage* page = GR_Texture_Get(id, false, true, true, false);
    if (!HasOwnTexture(page)) return -1;
    Graphics::EnsureTextureUploaded(page->texture);
    return page->group;
}

void TextureStreaming_Release(int id) {
    TexturePage* page = GR_Texture_GetEntry(id);
    if (HasOwnTexture(page)) Graphics::ReleaseTextureGL(page->texture);
}

bool TextureStreaming_IsResident(int id) {
    const TexturePage* page = GR_Texture_GetEntry(id);
    return HasOwnTexture(page) && Graphics::IsTextureResident(page->texture);
}
