#include "Files/Sprite/SpriteChangeHook.h"

namespace {

// Constant-initialised, so that an installation made while other units are
// still being initialised is kept.
constinit SpriteInstancesDirtyRoutine g_instancesDirty = nullptr;

}  // namespace

SpriteInstancesDirtyRoutine Sprite_InstallInstancesDirtyRoutine(SpriteInstancesDirtyRoutine routine) {
    const SpriteInstancesDirtyRoutine previous = g_instancesDirty;
    g_instancesDirty = routine;
    return previous;
}

void Sprite_InstancesDirty(int32_t spriteIndex) {
    if (g_instancesDirty != nullptr) g_instancesDirty(spriteIndex);
}
