// The resource group of the built-in registration: sprites, fonts, scripts,
// paths, timelines, objects, rooms, asset lookup, texture groups, sequences
// and curves, effects and asset tags, in the order that fixes their ids.
// Rows whose routines have not landed are registered on their subsystem's
// stand-ins, so that every id is already final.
#include "Files/Code/Builtin.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Function_ResourceAssets.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Path/Path_Main.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sprite/Sprite.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

// Each row gives the name scripts use, the routine that answers it and the declared argument
// count. The file fixes ids by order, so a row inserted or moved here shifts the id of every
// built-in registered after it, including those in the tables further down.
constexpr BuiltinTableEntry SPRITE_QUERY_BUILTINS[] = {
    {"sprite_exists", F_SpriteExists, 1},
    {"sprite_get_name", F_SpriteGetName, 1},
    {"sprite_get_number", F_SpriteGetNumber, 1},
    {"sprite_get_width", F_SpriteGetWidth, 1},
    {"sprite_get_height", F_SpriteGetHeight, 1},
    {"sprite_get_xoffset", F_SpriteGetXOffset, 1},
    {"sprite_get_yoffset", F_SpriteGetYOffset, 1},
    {"sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1},
    {"sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1},
    {"sprite_get_bbox_right", F_SpriteGetBBoxRight, 1},
    {"sprite_get_bbox_top", F_SpriteGetBBoxTop, 1},
    {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1},
    {"sprite_collision_mask", F_SpriteCollisionMask, 9},
};

// The routines that create, alter, save or delete sprites stand apart from the queries because the
// sprite cache's own built-ins are registered between the two tables. Joining the tables would
// move those built-ins and change their ids.
constexpr BuiltinTableEntry SPRITE_CHANGE_BUILTINS[] = {
    {"sprite_set_offset", F_SpriteSetOffset, 3},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
    {"sprite_set_bbox", F_SpriteSetBBox, 5},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
    {"sprite_add", F_SpriteAdd, 6},
    {"sprite_add_ext", F_SpriteAddExt, 5},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
    {"sprite_replace", F_SpriteReplace, 7},
    {"sprite_save_strip", F_SpriteSaveStrip, 2},
    {"sprite_delete", F_SpriteDelete, 1},
    {"sprite_duplicate", F_SpriteDuplicate, 1},
    {"sprite_assign", F_SpriteAssign, 2},
    {"sprite_merge", F_SpriteMerge, 2},
    {"sprite_save", F_SpriteSave, 3},
};

// A table of its own, since the streaming and speed registrars run between the sprite changes and
// these three rows.
constexpr BuiltinTableEntry NINESLICE_BUILTINS[] = {
    {"sprite_get_nineslice", F_SpriteGetNineSlice, 1},
    {"sprite_set_nineslice", F_SpriteSetNineSlice, 2},
    {"sprite_nineslice_create", F_SpriteNineSliceCreate, 0},
};

// Curve and sequence rows alternate: four curve rows, four sequence rows, then curves again.
// Sorting them by name would renumber them, so the order must stay as it is.
constexpr BuiltinTableEntry SEQUENCE_BUILTINS[] = {
    {"animcurve_get", F_AnimCurveGet, 1},
    {"animcurve_get_channel", F_AnimCurveGetChannel, 2},
    {"animcurve_get_channel_index", F_AnimCurveGetChannelIndex, 2},
    {"animcurve_channel_evaluate", F_AnimCurveChannelEvaluate, 2},
    {"sequence_create", F_SequenceCreate, 0},
    {"sequence_destroy", F_SequenceDestroy, 1},
    {"sequence_get", F_SequenceGet, 1},
    {"sequence_exists", F_SequenceExists, 1},
    {"animcurve_create", F_AnimCurveCreate, 0},
    {"animcurve_destroy", F_AnimCurveDestroy, 1},
    {"animcurve_exists", F_AnimCurveExists, 1},
    {"animcurve_channel_new", F_AnimCurveChannelNew, 0},
    {"animcurve_point_new", F_AnimCurvePointNew, 0},
    {"sequence_keyframe_new", F_SequenceKeyframeNew, 1},
    {"sequence_keyframedata_new", F_SequenceKeyframeDataNew, 1},
    {"sequence_track_new", F_SequenceTrackNew, 1},
    {"sequence_get_objects", F_SequenceGetObjects, 1},
    {"sequence_instance_override_object", F_SequenceInstanceOverrideObject, 3},
};


}  // namespace

// Local tables and the registrars of other subsystems are called in one fixed sequence. The first
// table holds 13 rows, so whatever the sprite cache registers follows those 13 in the order, and
// one more query row would push everything later down by one.
void Resource_RegisterBuiltins() {
    Builtin_RegisterTable(SPRITE_QUERY_BUILTINS);
    SpriteCache_RegisterBuiltins();
    Builtin_RegisterTable(SPRITE_CHANGE_BUILTINS);
    SpriteStreaming_RegisterBuiltins();
    SpriteSpeed_RegisterBuiltins();
    Builtin_RegisterTable(NINESLICE_BUILTINS);
    TextureGroup_RegisterBuiltins();
    Font_RegisterBuiltins();
    // Scripts, objects and rooms come from separate registrars, and paths and timelines fall
    // between scripts and objects, so the three calls cannot be merged into one.
    ScriptAsset_RegisterBuiltins();
    Path_RegisterBuiltins();
    TimeLine_RegisterBuiltins();
    ObjectAsset_RegisterBuiltins();
    RoomAsset_RegisterBuiltins();
    AssetLookup_RegisterBuiltins();
    // Sequences and curves wait until asset lookup has been registered, although their table sits
    // beside the sprite tables above.
    Builtin_RegisterTable(SEQUENCE_BUILTINS);
    Effect_RegisterBuiltins();
    AssetTags_RegisterBuiltins();
}
