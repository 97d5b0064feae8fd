#pragma once
// The layer services that rooms and instances call. Layers are not built
// yet: an instance is only flagged as being on a layer.
#include <cstdint>

class CInstance;
class CRoom;
struct CLayer;

// Puts an instance on the layer of its layer id, else on one at its depth.
void Layer_PlaceInstance(CRoom* room, CInstance* instance);
// Takes an instance off its layer.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
// Puts an instance on the layer of that id (the room has it).
void Layer_AddInstance(CRoom* room, int32_t layerId, CInstance* instance);
// Whether the room has a layer of that id.
bool Room_HasLayer(CRoom* room, int32_t layerId);
// Whether the layer of that id was made by the game while running.
bool Layer_IsDynamic(int32_t layerId);
// The room's layer with that id, null when none (or no room).
CLayer* Layer_FindById(CRoom* room, int32_t id);
// The room's first layer whose name equals the text ignoring case.
CLayer* Layer_FindByName(CRoom* room, const char* name);
// Registers the layer and tilemap built-ins.
void Layer_RegisterFunctions();
