// Stand-ins for the layer system until it is built: an instance placed on a
// layer only carries the on-layer flag, and there are no layer built-ins.
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"

void Layer_PlaceInstance(CRoom*, CInstance* instance) { instance->m_Instflags |= INSTFLAG_ON_LAYER; }
void Layer_RegisterFunctions() {}
