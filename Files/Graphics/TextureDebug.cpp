/*
 * Writes one console line when a texture is unpacked or flushed. Both entry points hand their word
 * to one helper, which skips textures without a page id and looks the page up in the group table.
 * A grouped page is logged without a look at the level, so callers must check that themselves.
 */
#include "Files/Graphics/TextureDebug.h"

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"

namespace {

void Log(const GraphicsTexture* texture, const char* what) {
    if (texture == nullptr) return;
    const int id = Graphics::TexturePageId(texture);
    if (id == -1) return;
    const int width = Graphics::TextureWidth(texture);
    const int height = Graphics::TextureHeight(texture);
    // A page in no group gives index -1, which TextureGroup_Get turns into null.
    const TextureGroup* group = TextureGroup_Get(TextureGroup_OfTexture(id));
    if (group != nullptr) {
        g_RunnerConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                                group->name != nullptr ? group->name : "", id, width, height);
    } else if (TextureDebugLevel >= 2) {
        g_RunnerConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, id, width,
                                height);
    }
}

}  // namespace

void TextureDebug_LogUnpacked(const GraphicsTexture* texture) { Log(texture, "unpacked"); }
void TextureDebug_LogFlushed(const GraphicsTexture* texture) { Log(texture, "flushed"); }
