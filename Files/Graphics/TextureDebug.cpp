#include "Files/Graphics/TextureDebug.h"

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"

namespace {

void Log(const GraphicsTexture* texture, const char* what) {
    if (texture == nullptr || texture->pageIndex == -1) return;
    const int id = texture->pageIndex;
    const TextureGroup* group = TextureGroup_Get(TextureGroup_OfTexture(id));
    if (group != nullptr) {
        g_RunnerConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what,
                                group->name != nullptr ? group->name : "", id, texture->width, texture->height);
    } else if (TextureDebugLevel >= 2) {
        g_RunnerConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what, id,
                                texture->width, texture->height);
    }
}

}  // namespace

void TextureDebug_LogUnpacked(const GraphicsTexture* texture) { Log(texture, "unpacked"); }
void TextureDebug_LogFlushed(const GraphicsTexture* texture) { Log(texture, "flushed"); }
