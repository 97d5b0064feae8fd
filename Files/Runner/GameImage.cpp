/*
 * Turns file offsets into pointers after checking them against the image bounds. Offset 0 succeeds
 * with a null result, so callers must test the pointer as well as the return value.
 */
#include "Files/Runner/GameImage.h"

ByteRange GameImage_Range() { return ByteRange{GameImage, GameImage ? GameImage + GameImageSize : nullptr}; }

bool GameData_ContainsPointer(const void* pointer) {
    const auto* p = static_cast<const uint8_t*>(pointer);
    return GameImage && p >= GameImage && p < GameImageEnd;
}

bool GameImage_Pointer(uint32_t offset, uint64_t length, uint8_t** out) {
    *out = nullptr;
    if (offset == 0) return true;
    if (!GameImage_Range().Holds(offset, length)) return false;
    *out = GameImage + offset;
    return true;
}

bool Image_Text(ByteRange image, uint32_t offset, const char** out) {
    *out = nullptr;
    if (offset == 0) return true;
    if (!image.begin || offset >= image.Size()) return false;
    // The search stops at the image's end: in a 100-byte image, offset 96 leaves 4 bytes that must
    // include the NUL.
    const void* nul = std::memchr(image.begin + offset, 0, image.Size() - offset);
    if (!nul) return false;
    *out = reinterpret_cast<const char*>(image.begin + offset);
    return true;
}

bool GameImage_Text(uint32_t offset, const char** out) { return Image_Text(GameImage_Range(), offset, out); }
