// Layer built-ins: naming the room they act on, finding layers by name,
// reading and writing a layer's offset, speed, visibility, begin and end
// scripts and shader, and forcing one draw depth.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/Function_LayerArgs.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"

namespace {

// SetField and GetField each serve several built-ins and cannot know which name they run under, so
// the message has a %s where the name goes.
constexpr const char* kCountMessage = "%s() - wrong number of arguments";

void F_LayerGetId(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The failure value is set before any check, so each early return still leaves the script a
    // layer reference, with the id -1.
    RValue_InitRef(&result, REFKIND_LAYER, -1);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    if (!Arg_CheckCount(argc, 1, 1, "layer_get_id() - takes a single argument")) return;
    // This lookup takes a name only; the other built-ins go through LayerArg, which accepts an id
    // as well.
    if (CLayer* layer = Layer_FindByName(room, Arg_GetString(args, 0))) RValue_InitRef(&result, REFKIND_LAYER, layer->m_id);
}

// The layer of argument 0, after the count check; null leaves the default.
CLayer* Layer(int argc, int count, RValue* args) {
    // The count is passed as both the minimum and the maximum, so it has to match exactly.
    if (!Arg_CheckCount(argc, count, count, kCountMessage)) return nullptr;
    // LayerArg answers null for a null room, so the room needs no test of its own here.
    return LayerArg(Layer_GetTargetRoom(), args, 0);
}

// The field is a template argument, so one body serves the offsets and the speeds; the table at
// the end picks the member for each built-in.
template <float CLayer::*Field>
void SetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The result stays -1 whether or not the layer was found, so a script cannot tell success from
    // it.
    RValue_InitReal(&result, -1);
    if (CLayer* layer = Layer(argc, 2, args)) layer->*Field = Arg_GetFloat(args, 1);
}

template <float CLayer::*Field>
void GetField(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A missing layer reads as 0, the same as a field that holds 0; layer_exists tells the two
    // apart.
    RValue_InitReal(&result, 0);
    if (CLayer* layer = Layer(argc, 1, args)) RValue_InitReal(&result, layer->*Field);
}

void F_LayerSetVisible(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        // Only a missing layer gets this message. A wrong argument count has already left through
        // the check above.
        g_RunnerConsole->Output("layer_set_visible() - could not find specified layer in current room\n");
        return;
    }
    layer->m_visible = Arg_GetBool(args, 1);
}

void F_LayerGetVisible(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // The failure result is the number 0, while a layer that was found gives a boolean.
    RValue_InitReal(&result, 0);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_get_visible() - could not find specified layer in current room\n");
        return;
    }
    RValue_InitBool(&result, layer->m_visible);
}

void F_LayerGetDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // A layer whose depth really is -1 gives the same result as a missing one; only the console
    // message marks the difference.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, kCountMessage)) return;
    CLayer* layer = LayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        g_RunnerConsole->Output("layer_get_depth() - layer not found in current room\n");
        return;
    }
    RValue_InitReal(&result, layer->m_depth);
}

void F_LayerExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    // A wrong argument count ends here as well and gives 0, just like a layer that is not there.
    if (Layer(argc, 1, args) != nullptr) RValue_InitReal(&result, 1);
}

// The setter checks the value (a script index, a method or a script
// reference) and keeps a method alive for the collector.
template <bool Begin>
void F_LayerScript(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    CLayer* layer = Layer(argc, 2, args);
    if (layer == nullptr) return;
    // Begin is fixed when the template is instantiated, so layer_script_begin and layer_script_end
    // share this body and differ only in the setter they reach.
    if (Begin) layer->SetBeginScript(&args[1]);
    else layer->SetEndScript(&args[1]);
}

template <bool Begin>
void F_LayerGetScript(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    const CLayer* layer = Layer(argc, 1, args);
    if (layer == nullptr) return;
    // The stored script is copied into the result through RValue_CopyInto, so the script receives
    // a value of its own rather than a pointer into the layer.
    RValue_CopyInto(&result, Begin ? &layer->m_beginScript : &layer->m_endScript);
}

void F_LayerShader(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (CLayer* layer = Layer(argc, 2, args)) layer->m_shader = Arg_GetInt32(args, 1);
}

void F_LayerGetShader(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    // The result is -1 when the layer is not found, so a shader field holding -1 looks the same to
    // the script.
    if (const CLayer* layer = Layer(argc, 1, args)) RValue_InitReal(&result, layer->m_shader);
}

void F_LayerForceDrawDepth(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2, 2, "layer_force_draw_depth() - takes two parameters")) return;
    // Both values are stored on each call, even when forcing is turned off, so
    // layer_get_forced_depth goes on returning the depth given last.
    Room_ForceDrawDepth = Arg_GetBool(args, 0);
    // The depth is read as a whole number and then clamped, so layer_get_forced_depth can return
    // something other than what the script passed.
    Room_ForcedDrawDepth = GR_ClampDepth(static_cast<float>(Arg_GetInt32(args, 1)));
}

void F_LayerIsDrawDepthForced(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Room_ForceDrawDepth ? 1 : 0);
}

void F_LayerGetForcedDepth(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, Room_ForcedDrawDepth);
}

void F_LayerGetTargetRoom(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // This is the stored index itself, so it is -1 after a reset and not the number of whichever
    // room is then used.
    RValue_InitReal(&result, Layer_TargetRoomIndex);
}

void F_LayerSetTargetRoom(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Called without an argument it leaves the target as it was; going back to the default takes
    // layer_reset_target_room.
    if (argc >= 1) Layer_TargetRoomIndex = Arg_GetInt32(args, 0);
}

void F_LayerResetTargetRoom(RValue&, CInstance*, CInstance*, int, RValue*) { Layer_TargetRoomIndex = -1; }

// The number in each entry goes with the argument count its handler works with, so a handler that
// gains or loses an argument needs both changed.
constexpr BuiltinTableEntry LAYER_BUILTINS[] = {
    {"layer_get_id", F_LayerGetId, 1},
    {"layer_set_visible", F_LayerSetVisible, 2},
    {"layer_get_visible", F_LayerGetVisible, 1},
    {"layer_x", SetField<&CLayer::m_x>, 2},
    {"layer_y", SetField<&CLayer::m_y>, 2},
    {"layer_get_x", GetField<&CLayer::m_x>, 1},
    {"layer_get_y", GetField<&CLayer::m_y>, 1},
    {"layer_hspeed", SetField<&CLayer::m_hspeed>, 2},
    {"layer_vspeed", SetField<&CLayer::m_vspeed>, 2},
    {"layer_get_hspeed", GetField<&CLayer::m_hspeed>, 1},
    {"layer_get_vspeed", GetField<&CLayer::m_vspeed>, 1},
    {"layer_get_depth", F_LayerGetDepth, 1},
    {"layer_exists", F_LayerExists, 1},
    {"layer_script_begin", F_LayerScript<true>, 2},
    {"layer_script_end", F_LayerScript<false>, 2},
    {"layer_get_script_begin", F_LayerGetScript<true>, 1},
    {"layer_get_script_end", F_LayerGetScript<false>, 1},
    {"layer_shader", F_LayerShader, 2},
    {"layer_get_shader", F_LayerGetShader, 1},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0},
};

}  // namespace

CLayer* LayerArg(CRoom* room, RValue* args, int index) {
    // Callers pass the target room on without testing it, and rely on null coming back when there
    // is none.
    if (room == nullptr) return nullptr;
    // The kind of the value decides the lookup: the text "12" is searched for as a name, the
    // number 12 as an id. In both cases null means no such layer.
    if (RValue_Kind(&args[index]) == KIND_STRING) return Layer_FindByName(room, Arg_GetString(args, index));
    return Layer_FindById(room, Arg_GetRefTyped(args, index, REFKIND_LAYER, false));
}

void Layer_RegisterFunctions() {
    // Registers the table above, then has the other layer groups register theirs, so this single
    // call covers them all.
    Builtin_RegisterTable(LAYER_BUILTINS);
    LayerList_RegisterBuiltins();
    LayerInstances_RegisterBuiltins();
    Tilemap_RegisterBuiltins();
    LayerBackground_RegisterBuiltins();
    LayerSprite_RegisterBuiltins();
    LayerTile_RegisterBuiltins();
    LayerText_RegisterBuiltins();
    LayerSequence_RegisterBuiltins();
}
