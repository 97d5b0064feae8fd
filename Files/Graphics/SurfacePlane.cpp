// Filling a surface from decoded image planes.
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"

bool GR_Surface_WritePlane(int id, const void* rows, int width, int height, int rowLength) {
    const CSurface* surface = GR_Surface_Get(id);
    // The surface entry outlives its textures: once they are released colourTexture is -1, so
    // finding the entry does not yet prove there is a texture to fill.
    if (surface == nullptr || surface->colourTexture < 0) return false;
    GraphicsTexture* texture = GR_Texture_GetHandle(surface->colourTexture);
    if (texture == nullptr) return false;
    Graphics::WriteTexturePlane(rows, texture, width, height, rowLength);
    return true;
}
