#pragma once
// Temporary stand-ins for the instance, object and room services that
// loading, preparing and releasing the game file call; each owner replaces
// its lines when its subsystem lands.
#include <cstdint>

// Resource tables reset before the main pass reads any chunk.
void Object_Init();
void Room_Init();
void Room_CreateDefaultCamera();

// Header values handed on by GEN8_Load.
extern int InstanceIdCounter;
void RoomOrder_Load(const uint8_t* header, int bytecodeVersion);
// FrameTimer::SetFPS on the frame timer.
void FrameTimer_SetFPS(double fps);

// Game preparation.
void Game_Prepare();
bool Object_Prepare();
bool Room_Prepare();
