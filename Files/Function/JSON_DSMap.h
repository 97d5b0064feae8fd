#pragma once
// ds maps as JSON objects and back. Nested JSON objects become nested maps
// and JSON arrays become lists, held in their parent as values marked as map
// or list; writing follows those marks. The readers take strings through the
// special forms always, and give numbers and booleans as reals.
#include <cstdint>

struct json_object;
class CDS_Map;
class CDS_List;

// A new JSON object of the map's entries in its iteration order. A key that
// is not a string is named by its text form; a name met again replaces the
// earlier value in the earlier place.
json_object* JSON_FromDSMap(const CDS_Map* map);
// A new JSON array of the list's items.
json_object* JSON_FromDSList(const CDS_List* list);
// A new map filled from an object tree, stored in the map table (under the
// ds mutex); its index, -1 when no slot could be had.
int32_t DS_MapFromJSON(json_object* tree);
// Adds the members of an object tree to a map, in the tree's order.
void JSON_FillDSMap(json_object* tree, CDS_Map* map);
// Appends the elements of an array tree to a list.
void JSON_FillDSList(json_object* tree, CDS_List* list);

// The map's JSON text on one spaced line, as a new copy in *slot (the old
// text freed); nothing when the index names no live map.
void DS_MapToJSONText(int32_t index, char** slot);
// A new map from text holding a JSON object; -1 (nothing made) otherwise.
int32_t DS_MapFromJSONText(const char* text);
