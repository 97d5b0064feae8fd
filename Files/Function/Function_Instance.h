#pragma once
// The instance built-ins that create, copy, change, destroy, find, count,
// deactivate and reactivate instances, and the run-time commands beneath
// them (sequences call the commands too; the destroy commands, which layers
// call, are the instances' own, in CInstance.h). Their routines live in
// Function_Instance*.cpp; the game built-ins' table (Function_Game.cpp)
// registers them.
#include <cstdint>

struct RValue;
class CInstance;
class ZZObjectBase;

// A new instance of the object in the current room (at a depth, on a layer
// by id, on a layer by name), owned by a sequence instance when one is
// given, with the struct's variables written between its pre-create and
// create events. Null for a missing object, room or layer.
CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, ZZObjectBase* sequenceInstance,
                                       ZZObjectBase* variables, float x, float y);
CInstance* Command_CreateInstanceLayer(int32_t objectIndex, int32_t layerId, ZZObjectBase* sequenceInstance,
                                       ZZObjectBase* variables, float x, float y);
CInstance* Command_CreateInstanceLayerName(int32_t objectIndex, const char* layerName,
                                           ZZObjectBase* sequenceInstance, ZZObjectBase* variables, float x, float y);
// Writes every member of the struct into the instance; methods the struct
// bound to itself are bound to the instance instead.
void Instance_ApplyVarStruct(CInstance* instance, ZZObjectBase* variables);
void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents);
void Command_PositionChange(int32_t objectIndex, bool performEvents, float x, float y);

// The live instances of the room (active first, then those reactivated
// this frame) and the deactivated ones, as reusable lists rebuilt when
// stale; with an action the action runs on each instead.
struct InstanceSnapshot {
    CInstance** items;
    int32_t count;
};
using InstanceAction = void (*)(CInstance* instance, void* context);
const InstanceSnapshot& Instance_ActiveSnapshot(InstanceAction action, void* context);
const InstanceSnapshot& Instance_DeactivatedSnapshot(InstanceAction action, void* context);
void Instance_ActivateTarget(CInstance* self, CInstance* other, int32_t target);

// Routines of the built-ins (for the registration table).
void F_InstanceFind(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceIdGet(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_PositionDestroy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceCreateDepth(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceCreateLayer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceCopy(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceChange(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_PositionChange(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceDeactivateAll(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceDeactivateObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceDeactivateRegion(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceActivateAll(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceActivateObject(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_InstanceActivateRegion(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
