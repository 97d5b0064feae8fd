// Textures made from CPU-side bitmaps (sprites and backgrounds made at run
// time).
#include "Files/Graphics/GR_Texture.h"
#include "Files/Platform/Bitmap32.h"
#include "Files/Platform/TBitmap.h"

namespace {
constexpr int kBitmapTextureFormat = 6;
}

int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap) {
    if (bitmap == nullptr || !bitmap->IsValid()) return -1;
    return GR_Texture_CreateFromData(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->Pixels(), bitmap->ByteSize(),
                                     kBitmapTextureFormat, 0);
}

int GR_Texture_CreateFromTBitmap(TBitmap* bitmap, bool removeBackground, bool smooth) {
    if (bitmap == nullptr) return -1;
    // The converted bitmap lives only until this function returns, so the texture is made from it
    // within the call. A conversion that yields an invalid bitmap ends as -1 through the check in
    // GR_Texture_CreateFromBitmap.
    const CBitmap32 converted = CBitmap32::FromTBitmap(bitmap, removeBackground, smooth);
    return GR_Texture_CreateFromBitmap(&converted);
}
