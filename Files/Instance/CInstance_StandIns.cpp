// Stand-ins until the collision index is built: nothing is indexed, so an
// instance taken out of it only loses the in-tree flag. Delete each line here
// as its service becomes real.
#include "Files/Instance/CInstance.h"

void Collision_MarkInstanceDirty(CInstance*) {}
void Collision_RemoveInstance(CInstance* instance) { instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE; }
bool Collision_KeepAll() { return false; }
