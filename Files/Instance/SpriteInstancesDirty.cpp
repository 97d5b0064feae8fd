#include "Files/Instance/SpriteInstancesDirty.h"

#include "Files/Instance/CInstance.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

void MarkSpriteInstances(CInstance* first, int32_t spriteIndex) {
    for (CInstance* instance = first; instance != nullptr; instance = instance->i_next) {
        if (instance->i_spriteindex != spriteIndex) continue;
        instance->m_Instflags |= INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(instance);
    }
}

}  // namespace

void Sprite_MarkInstancesDirty(int32_t spriteIndex) {
    if (Run_Room == nullptr) return;
    MarkSpriteInstances(Run_Room->m_Active.m_pFirst, spriteIndex);
    MarkSpriteInstances(Run_Room->m_Deactive.m_pFirst, spriteIndex);
}
