/*
 * Tries a script's number as a loadable id first, then as an id that means no texture, and last as
 * the address of an entry whose textureId is loaded the same way.
 */
#include "Files/Function/TextureHandle.h"

#include "Files/Graphics/Graphics.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/TexturePageEntry.h"

TexturePage* TextureHandle_Resolve(int64_t handle, bool* none) {
    *none = false;
    const auto id = static_cast<int32_t>(handle);
    // Without the round trip through int32_t, 4294967297 would narrow to id 1.
    if (handle == static_cast<int64_t>(id) && GR_Texture_EnsureLoaded(id, false, false, false, true))
        return GR_Texture_Get(id, false, false, false, true);
    if (handle == -1 || (handle >= 0 && handle < g_TextureCount)) {
        *none = true;
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<intptr_t>(handle));
    // The end test refuses an entry that starts inside but runs past the data.
    if (!GameData_ContainsPointer(bytes) || bytes + sizeof(TPE) > GameImageEnd) return nullptr;
    const int32_t pageId = reinterpret_cast<const TPE*>(bytes)->textureId;
    if (!GR_Texture_EnsureLoaded(pageId, false, false, false, true)) return nullptr;
    return GR_Texture_Get(pageId, false, false, false, true);
}
