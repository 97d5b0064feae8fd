// The flex panel built-ins over whole nodes: creating and deleting, linking
// children, names and data, describing, laying out and reading the boxes.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/StructInit.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "Files/FlexPanel/FlexLayout.h"
#include "Files/FlexPanel/FlexPanel.h"
#include "Files/FlexPanel/FlexPanel_StyleBuiltins.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {

// A null node leaves result untouched, so callers can pass on a failed search or a missing owner
// without a test of their own. The handle carries the node's id and not its address, which lets a
// later call find out that the node is gone.
void SetNodeHandle(RValue& result, const FlexNode* node) {
    if (node != nullptr) RValue_InitRef(&result, REFKIND_FLEXPANEL, FlexPanel_Context(node)->id);
}

// Fills the value in by hand around an existing object. Whatever result held before is overwritten
// without being released.
void SetObjectResult(RValue& result, ZZObjectBase* object) {
    result.obj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

void F_CreateNode(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The keys must be interned before FlexPanel_BuildFromValue below can match struct members by
    // slot id.
    FlexPanel_InitStyleKeys();
    FlexNode* node = FlexPanel_CreateNode();
    if (node == nullptr) return;
    // The handle is stored before the node is filled, so the caller receives the node whatever
    // comes of the build.
    SetNodeHandle(result, node);
    if (argc >= 1 && RValue_Kind(&args[0]) != KIND_UNDEFINED) FlexPanel_BuildFromValue(node, &args[0]);
}

void F_DeleteNode(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, -1)) return;
    // The id is fetched here instead of through FlexPanel_GetNode, so that a node that no longer
    // exists can be reported with a message of its own. FlexPanel_NextId serves as the upper bound
    // for the id.
    const int32_t id = Arg_GetRefBounded(args, 0, REFKIND_FLEXPANEL, FlexPanel_NextId(), nullptr, true, false);
    FlexNode* node = FlexPanel_NodeAt(id);
    if (node == nullptr) {
        RuntimeError_Report("Flexpanel node has already been deleted");
        return;
    }
    // Without a second argument the deletion is not recursive.
    const bool recursive = argc >= 2 && Arg_GetBool(args, 1);
    FlexPanel_DeleteNode(node, recursive);
}

void F_InsertChild(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* parent = FlexPanel_GetNode(args, 0);
    if (parent == nullptr) return;
    FlexNode* child = FlexPanel_GetNode(args, 1);
    if (child == nullptr) return;
    const int32_t index = Arg_GetInt32(args, 2);
    // FlexLayout_InsertChild does the checking and returns a code; this switch only words the
    // errors. The child count is cast to int because %d in a variadic call must not be given a
    // size_t.
    switch (FlexLayout_InsertChild(parent, child, index)) {
        case FLEX_INSERT_OK: break;
        case FLEX_INSERT_HAS_OWNER:
            RuntimeError_Report("cannot insert child that is already added to another flexpanel node");
            break;
        case FLEX_INSERT_BAD_INDEX:
            RuntimeError_Report("cannot insert child at index %d, only %d children in this node", index,
                                static_cast<int>(parent->children.size()));
            break;
        case FLEX_INSERT_CYCLE:
            RuntimeError_Report("cannot insert a flexpanel node under itself or one of its descendants");
            break;
    }
}

void F_RemoveChild(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* parent = FlexPanel_GetNode(args, 0);
    if (parent == nullptr) return;
    FlexNode* child = FlexPanel_GetNode(args, 1);
    if (child == nullptr) return;
    FlexLayout_RemoveChild(parent, child);
}

void F_RemoveAllChildren(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (FlexNode* node = FlexPanel_GetNode(args, 0)) FlexLayout_RemoveAllChildren(node);
}

void F_GetNumChildren(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (FlexNode* node = FlexPanel_GetNode(args, 0)) RValue_InitReal(&result, static_cast<double>(node->children.size()));
}

void F_GetChild(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    // A string selects by name and any other value by position. In the name search the hash
    // argument is a filler 0.
    if (RValue_IsString(&args[1])) {
        SetNodeHandle(result, FlexPanel_FindNode(node, Arg_GetString(args, 1), 0));
        return;
    }
    // The cast lets one comparison reject both ends: -1 becomes 4294967295, which fails the size
    // test just as an index past the last child does. In both cases result is left alone.
    const auto index = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    if (index < node->children.size()) SetNodeHandle(result, node->children[index]);
}

void F_GetChildHash(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    if (RValue_IsString(&args[1])) {
        SetNodeHandle(result, FlexPanel_FindNode(node, Arg_GetString(args, 1), 0));
    } else {
        // A null name marks a search by hash, the reverse of the string branch, where the name is
        // given and the hash is 0.
        SetNodeHandle(result, FlexPanel_FindNode(node, nullptr, Arg_GetInt32(args, 1)));
    }
}

void F_GetParent(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // A root has a null owner, for which SetNodeHandle writes nothing.
    if (FlexNode* node = FlexPanel_GetNode(args, 0)) SetNodeHandle(result, node->owner);
}

void F_GetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const char* name = FlexPanel_Context(node)->name;
    if (name != nullptr) RValue_InitString(&result, name);
}

void F_SetName(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (FlexNode* node = FlexPanel_GetNode(args, 0)) FlexPanel_SetName(node, Arg_GetString(args, 1));
}

void F_GetData(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    FlexPanelNodeContext* context = FlexPanel_Context(node);
    // Data is created on first request. The new struct is both put in result and attached to the
    // node, so a script can fill in what it gets back and find it again on the next call.
    if (context->data == nullptr) {
        ZZObjectBase* data = Struct_NewPlain(&result);
        FlexPanel_SetData(node, data);
        return;
    }
    SetObjectResult(result, context->data);
}

void F_SetData(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    // Anything but a non-null object is ignored without an error, so this call can replace a
    // node's data but not clear it.
    if (RValue_IsObject(&args[1]) && args[1].obj != nullptr) FlexPanel_SetData(node, args[1].obj);
}

void F_GetStruct(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    if (FlexNode* node = FlexPanel_GetNode(args, 0)) FlexPanel_NodeToStruct(node, &result);
}

// An undefined argument becomes NaN, the mark for a size that is not given, and does not go
// through the number conversion.
float LayoutSizeArg(RValue* args, int index) {
    return RValue_Kind(&args[index]) == KIND_UNDEFINED ? NAN : Arg_GetFloat(args, index);
}

void F_CalculateLayout(RValue&, CInstance*, CInstance*, int, RValue* args) {
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    const float width = LayoutSizeArg(args, 1);
    const float height = LayoutSizeArg(args, 2);
    const int32_t direction = Arg_GetInt32(args, 3);
    // A direction outside the enumeration falls back to inherit instead of failing. The test is
    // made on the full int, because narrowing first would let 257 pass as 1.
    const uint8_t dir = direction >= FLEX_DIR_INHERIT && direction <= FLEX_DIR_RTL ? static_cast<uint8_t>(direction)
                                                                                   : static_cast<uint8_t>(FLEX_DIR_INHERIT);
    if (!FlexLayout_Calculate(node, width, height, dir)) {
        RuntimeError_Report("flexpanel tree is deeper than %d levels and cannot be laid out", kFlexMaxLayoutDepth);
    }
}

void F_LayoutGetPosition(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1, -1)) return;
    FlexNode* node = FlexPanel_GetNode(args, 0);
    if (node == nullptr) return;
    double x = 0, y = 0;
    // Positions are relative to the owner unless the second argument is given, defined and false.
    // Leaving it out or passing undefined therefore means relative.
    if (argc >= 2 && RValue_Kind(&args[1]) != KIND_UNDEFINED && !Arg_GetBool(args, 1)) {
        // The walk starts at the owner because the node's own offset is added further down. With a
        // node at left 10, its owner at 5 and the root at 20, x becomes 25 and left is reported as
        // 35.
        for (const FlexNode* up = node->owner; up != nullptr; up = up->owner) {
            x += up->layout.position[FLEX_LEFT];
            y += up->layout.position[FLEX_TOP];
        }
    }
    const FlexComputed& l = node->layout;
    ZZObjectBase* s = Struct_NewPlain(&result);
    // Keeps the struct reachable through the long run of additions that follows.
    GCTempRoot keep(s);
    s->AddReal("left", l.position[FLEX_LEFT] + x);
    s->AddReal("top", l.position[FLEX_TOP] + y);
    s->AddReal("width", l.width);
    s->AddReal("height", l.height);
    s->AddReal("bottom", l.position[FLEX_BOTTOM] + y);
    s->AddReal("right", l.position[FLEX_RIGHT] + x);
    s->AddBool("hadOverflow", l.hadOverflow);
    s->AddReal("direction", l.direction);
    s->AddReal("paddingLeft", l.padding[FLEX_LEFT]);
    s->AddReal("paddingRight", l.padding[FLEX_RIGHT]);
    s->AddReal("paddingTop", l.padding[FLEX_TOP]);
    s->AddReal("paddingBottom", l.padding[FLEX_BOTTOM]);
    s->AddReal("marginLeft", l.margin[FLEX_LEFT]);
    s->AddReal("marginRight", l.margin[FLEX_RIGHT]);
    s->AddReal("marginTop", l.margin[FLEX_TOP]);
    s->AddReal("marginBottom", l.margin[FLEX_BOTTOM]);
}

// The entries with -1 are the ones whose handlers examine argc themselves. The other handlers
// index args directly and depend on the count given here.
constexpr BuiltinTableEntry kFlexPanelTreeBuiltins[] = {
    {"flexpanel_create_node", F_CreateNode, -1},
    {"flexpanel_delete_node", F_DeleteNode, -1},
    {"flexpanel_node_insert_child", F_InsertChild, 3},
    {"flexpanel_node_remove_child", F_RemoveChild, 2},
    {"flexpanel_node_remove_all_children", F_RemoveAllChildren, 1},
    {"flexpanel_node_get_num_children", F_GetNumChildren, 1},
    {"flexpanel_node_get_child", F_GetChild, 2},
    {"flexpanel_node_get_child_hash", F_GetChildHash, 2},
    {"flexpanel_node_get_parent", F_GetParent, 1},
    {"flexpanel_node_get_name", F_GetName, 1},
    {"flexpanel_node_set_name", F_SetName, 2},
    {"flexpanel_node_get_data", F_GetData, 1},
    {"flexpanel_node_set_data", F_SetData, 2},
    {"flexpanel_node_get_struct", F_GetStruct, 1},
    {"flexpanel_calculate_layout", F_CalculateLayout, 4},
    {"flexpanel_node_layout_get_position", F_LayoutGetPosition, -1},
};

}  // namespace

// Registers both built-in tables and then fills the debug overlay's hooks, whose entries are
// matched by position and so must follow the order of the hook struct's members.
void FlexPanel_RegisterBuiltins() {
    Builtin_RegisterTable(kFlexPanelTreeBuiltins);
    FlexPanel_RegisterStyleBuiltins();
    // The overlay's FlexPanel window builds its layouts through these.
    g_DebugFlexPanelHooks = {
        [] {
            // The overlay works with ids, so a failed creation is passed on as -1. The deleting
            // hook at the end is recursive and takes the children along.
            FlexNode* node = FlexPanel_CreateNode();
            return node != nullptr ? FlexPanel_Context(node)->id : -1;
        },
        FlexPanel_NodeAt, FlexPanel_BuildFromStruct, FlexPanel_LastError,
        [](FlexNode* node) { FlexPanel_DeleteNode(node, true); }};
}
