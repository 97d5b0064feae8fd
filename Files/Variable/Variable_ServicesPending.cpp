// No rooms, layers, collision index or async events exist yet.
#include "Files/Variable/Variable_ServicesPending.h"

#include "Files/Instance/CInstance.h"

// An id of -1 stands for no map, so the three event map variables read as a map reference of -1.
int32_t Run_AsyncLoadMap() { return -1; }
int32_t Run_EventDataMap() { return -1; }
int32_t Run_IAPDataMap() { return -1; }
void Collision_MarkInstanceDirty(CInstance*) {}
void Collision_RemoveInstance(CInstance* instance) { instance->m_Instflags &= ~INSTFLAG_IN_COLLISION_TREE; }
bool Collision_KeepAll() { return false; }
bool Layer_IsDynamic(int32_t) { return false; }
bool Room_HasLayer(CRoom*, int32_t) { return false; }
// The flag is kept up to date even though no layer list exists, because the layer variable reads
// -1 while it is clear.
void Layer_RemoveInstance(CRoom*, CInstance* instance) { instance->m_Instflags &= ~INSTFLAG_ON_LAYER; }
void Layer_AddInstance(CRoom*, int32_t, CInstance* instance) { instance->m_Instflags |= INSTFLAG_ON_LAYER; }
