#pragma once
// Flex panels: script-visible trees of layout nodes. Each node of the layout
// engine (Files/FlexPanel/FlexLayout.h) has a record of ours as its context,
// and lives in one table under an id that is never handed out again; scripts
// hold "flexpanel" references carrying that id (plain numbers work as ids).
//
// Invariants: a live id's table entry points to a node whose context names
// that id; deleting a node, alone or with its subtree, clears the entry of
// every node it frees, so a stale handle reads as deleted. A node's data
// struct is kept alive by the collector's root container while attached.
#include <cstdint>

struct FlexNode;
struct FlexLength;
struct RValue;
class ZZObjectBase;

struct FlexPanelNodeContext {
    char* name = nullptr;  // owned copy, or null
    ZZObjectBase* data = nullptr;
    int32_t nameHash = 0;  // the name's variable hash; 0 while unnamed
    int32_t id = -1;
};

// A node of default style under the next id, or null when none can be made.
FlexNode* FlexPanel_CreateNode();
// The live node the argument names; otherwise reports (the reference
// getter's message, then "invalid flexpanel node at argument %d") and
// gives null.
FlexNode* FlexPanel_GetNode(RValue* args, int index);
FlexPanelNodeContext* FlexPanel_Context(const FlexNode* node);
// Ids handed out so far (the table's used length).
int32_t FlexPanel_NextId();
// The node under an id, null when deleted or never made.
FlexNode* FlexPanel_NodeAt(int32_t id);
// Frees the node's record and the node, alone (its children become live
// roots) or with its subtree (every freed node's entry is cleared).
void FlexPanel_DeleteNode(FlexNode* node, bool recursive);
void FlexPanel_SetName(FlexNode* node, const char* name);
// Attaches a struct as the node's data, releasing the old one.
void FlexPanel_SetData(FlexNode* node, ZZObjectBase* data);
// Pre-order search of the node and its descendants: by name when one is
// given (byte-wise), else by name hash.
FlexNode* FlexPanel_FindNode(FlexNode* node, const char* name, int32_t hash);

// Interns the style key names once (every entry point below calls it).
void FlexPanel_InitStyleKeys();
// Applies a struct's members to the node and builds its children; false when
// an unknown key was met in it or in any descendant's struct.
bool FlexPanel_BuildFromStruct(FlexNode* node, RValue* value);
// A struct or JSON text; failures are reported as runtime errors.
void FlexPanel_BuildFromValue(FlexNode* node, RValue* value);
// out (treated as empty) becomes a new struct describing the subtree.
void FlexPanel_NodeToStruct(FlexNode* node, RValue* out);
void FlexPanel_WriteLength(ZZObjectBase* target, const char* key, const FlexLength& length);
// The last unknown-key message, or "" (valid until the next build).
const char* FlexPanel_LastError();

void FlexPanel_RegisterBuiltins();
