#pragma once
// Least of the instance, room, collision and frame-loop services the built-in
// variables call until those subsystems land.
#include <cstdint>

class CInstance;
class CRoom;

// Frame-loop globals: map ids of the async event, event data and in-app
// purchase data (-1 when none).
int32_t Run_AsyncLoadMap();
int32_t Run_EventDataMap();
int32_t Run_IAPDataMap();
// Collision index.
void Collision_MarkInstanceDirty(CInstance* instance);
void Collision_RemoveInstance(CInstance* instance);
bool Collision_KeepAll();
// Rooms and layers.
bool Layer_IsDynamic(int32_t layerId);
bool Room_HasLayer(CRoom* room, int32_t layerId);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance);
