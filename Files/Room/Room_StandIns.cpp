// Stand-ins until the layer built-ins and cameras are built: there are no
// layer built-ins and no camera to create. Delete each line here as its
// service becomes real.
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"

void Layer_RegisterFunctions() {}
void Room_CreateDefaultCamera() {}
