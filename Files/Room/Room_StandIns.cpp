// Stand-ins until cameras are built: there is no camera to create. Delete
// each line here as its service becomes real.
#include "Files/Room/Room.h"

void Room_CreateDefaultCamera() {}
