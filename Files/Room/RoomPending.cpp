// No rooms or layers exist yet.
#include "Files/Room/RoomPending.h"

void Room_FreeAll() {}
void Layer_RegisterFunctions() {}
