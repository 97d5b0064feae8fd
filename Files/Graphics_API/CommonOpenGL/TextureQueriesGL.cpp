// The texture facts and marks the rest of the runner reaches through the
// rendering interface, answered from the back end's texture record.
#include "Files/Graphics_API/CommonOpenGL/GraphicsGL.h"

namespace Graphics {

int TextureWidth(const GLTexture* texture) { return texture->width; }
int TextureHeight(const GLTexture* texture) { return texture->height; }
int TextureFormat(const GLTexture* texture) { return texture->format; }
uint8_t* TexturePixels(GLTexture* texture) { return texture->pixels; }
bool IsTextureResident(const GLTexture* texture) { return (texture->flags & TEXFLAG_RESIDENT) != 0; }
bool IsTexturePinned(const GLTexture* texture) { return (texture->flags & TEXFLAG_PINNED) != 0; }

bool IsRenderTargetUsable(const GLTexture* texture) {
    return texture->glName != GL_NAME_NONE && texture->framebuffer != GL_NAME_NONE;
}

void SetTexturePage(GLTexture* texture, int id) { texture->pageIndex = id; }
int TexturePageId(const GLTexture* texture) { return texture->pageIndex; }
void RequestMipmaps(GLTexture* texture) { texture->flags |= TEXFLAG_MIPS_WANTED; }
bool TextureHasMipmaps(const GLTexture* texture) {
    return (texture->flags & (TEXFLAG_MIPS_WANTED | TEXFLAG_MIPS_PRESENT)) != 0;
}
void SetTextureOwnsImage(GLTexture* texture) { texture->imageOwned = true; }

}  // namespace Graphics
