#pragma once
// The registrars of the script and object built-ins, which the resource
// registration calls at their place in its order.
void ScriptAsset_RegisterBuiltins();
void ObjectAsset_RegisterBuiltins();
