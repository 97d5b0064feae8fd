#pragma once
// Least of the instance, room, collision and frame-loop services the built-in
// variables call until those subsystems land.
#include <cstdint>

class CInstance;
class CRoom;

// Frame-loop globals: map ids of the async event, event data and in-app
// purchase data (-1 when none), and microseconds between the last two frames.
int32_t Run_AsyncLoadMap();
int32_t Run_EventDataMap();
int32_t Run_IAPDataMap();
int64_t Run_DeltaTime();
// Collision index.
void Collision_MarkInstanceDirty(CInstance* instance);
void Collision_RemoveInstance(CInstance* instance);
bool Collision_KeepAll();
// The frame's list of instances whose depth changed (each at most once).
void DepthChangedList_Add(CInstance* instance);
// Rooms and layers.
CRoom* Room_Current();
bool Layer_IsDynamic(int32_t layerId);
bool Room_HasLayer(CRoom* room, int32_t layerId);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance);
