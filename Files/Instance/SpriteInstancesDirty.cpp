#include "Files/Instance/SpriteInstancesDirty.h"

#include "Files/Instance/CInstance.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/SpriteChangeHook.h"

namespace {

void MarkSpriteInstances(CInstance* first, int32_t spriteIndex) {
    for (CInstance* instance = first; instance != nullptr; instance = instance->i_next) {
        if (instance->i_spriteindex != spriteIndex) continue;
        instance->m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(instance);
    }
}

// The sprite code's own changes (loads that complete later) mark the same
// instances, from the start of the process on.
[[maybe_unused]] const bool g_spriteChangesMarkInstances =
    (Sprite_InstallInstancesDirtyRoutine(Sprite_MarkInstancesDirty), true);

}  // namespace

void Sprite_MarkInstancesDirty(int32_t spriteIndex) {
    if (Run_Room == nullptr) return;
    MarkSpriteInstances(Run_Room->m_Active.m_pFirst, spriteIndex);
    MarkSpriteInstances(Run_Room->m_Deactive.m_pFirst, spriteIndex);
}
