#pragma once
// How the layer-family built-ins read a layer or a tilemap argument in the
// room they act on.
#include "Files/Code/RValue.h"

class CRoom;
struct CLayer;
struct CLayerTilemapElement;

// A string names a layer (ignoring case); anything else is a layer handle.
CLayer* LayerArg(CRoom* room, RValue* args, int index);
// The tilemap of that element id in the room; null when missing or another
// kind, and with `onLayer` also when it stands on no layer.
CLayerTilemapElement* TilemapArg(CRoom* room, RValue* args, int index, bool onLayer);
// Register the tilemap and tile word built-ins, the built-ins that create,
// destroy, list and reorder layers and elements, and those that put
// instances on layers (all with the layer ones).
void Tilemap_RegisterBuiltins();
void LayerList_RegisterBuiltins();
void LayerInstances_RegisterBuiltins();
// Register the built-ins of background, sprite, tile and text elements.
void LayerBackground_RegisterBuiltins();
void LayerSprite_RegisterBuiltins();
void LayerTile_RegisterBuiltins();
void LayerText_RegisterBuiltins();
// Register the built-ins of sequence elements.
void LayerSequence_RegisterBuiltins();
