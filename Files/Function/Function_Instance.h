#pragma once
// Creating and destroying instances from scripts, and the run-time commands
// beneath the built-ins.
#include <cstdint>

class CInstance;

// A new instance of the object at a depth in the current room, after its
// pre-create and create events; null without a room or for a missing object.
CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, float x, float y);
// Destroy with events: the destroy event, then the clean-up event; the
// instance is marked and leaves the room with the deferred removal.
void Command_Destroy(CInstance* instance);
// One instance: with the destroy event through Command_Destroy, else only
// the clean-up event; nothing for a marked or deactivated instance.
void Instance_Destroy(CInstance* instance, bool withDestroyEvent, bool force);

void Function_Instance_Register();
