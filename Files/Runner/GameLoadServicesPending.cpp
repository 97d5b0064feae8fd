// Stand-ins: the subsystems behind these do not exist yet, so there is
// nothing to reset, prepare or release; preparations succeed.
#include "Files/Runner/GameLoadServicesPending.h"

void Object_Init() {}
void Room_Init() {}
void Room_CreateDefaultCamera() {}

int InstanceIdCounter = 0;
void RoomOrder_Load(const uint8_t*, int) {}
void FrameTimer_SetFPS(double) {}

void Game_Prepare() {}
bool Object_Prepare() { return true; }
bool Room_Prepare() { return true; }
