#pragma once
// The layer services that rooms and instances call. Layers are not built
// yet: an instance is only flagged as being on a layer.
#include <cstdint>

class CInstance;
class CRoom;

// Puts an instance on the layer of its layer id, else on one at its depth.
void Layer_PlaceInstance(CRoom* room, CInstance* instance);
// Takes an instance off its layer.
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
// Registers the layer and tilemap built-ins.
void Layer_RegisterFunctions();
