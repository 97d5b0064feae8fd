// Stand-ins until layers and cameras are built: an instance placed on a
// layer only carries the on-layer flag, rooms have no layers to look up,
// there are no layer built-ins and no camera to create. Delete each line here
// as its service becomes real.
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"

void Layer_PlaceInstance(CRoom*, CInstance* instance) { instance->m_Instflags |= INSTFLAG_ON_LAYER; }
void Layer_AddInstance(CRoom*, int32_t, CInstance* instance) { instance->m_Instflags |= INSTFLAG_ON_LAYER; }
void Layer_RemoveInstance(CRoom*, CInstance* instance) { instance->m_Instflags &= ~INSTFLAG_ON_LAYER; }
bool Room_HasLayer(CRoom*, int32_t) { return false; }
CLayer* Layer_FindById(CRoom*, int32_t) { return nullptr; }
CLayer* Layer_FindByName(CRoom*, const char*) { return nullptr; }
CInstance* CRoom::AddInstanceOnLayer(CLayer*, int32_t, float, float) { return nullptr; }
bool Layer_IsDynamic(int32_t) { return false; }
void Layer_RegisterFunctions() {}
void Room_CreateDefaultCamera() {}
