#pragma once
// The registrars of the script, object and room built-ins, which the
// resource registration calls at their place in its order.
void ScriptAsset_RegisterBuiltins();
void ObjectAsset_RegisterBuiltins();
void RoomAsset_RegisterBuiltins();
