#pragma once
// Temporary stand-ins for the instance, object and room services that
// loading, preparing and releasing the game file call; each owner replaces
// its lines when its subsystem lands.
#include <cstdint>

// Resource tables reset before the main pass reads any chunk.
void Room_CreateDefaultCamera();


// Game preparation.
