#pragma once
// Temporary stand-ins for the room and layer services the start-up uses.

void Room_FreeAll();
void Layer_RegisterFunctions();
