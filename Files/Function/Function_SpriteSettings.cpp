// A sprite's playback speed and speed type, the cache-size built-ins that
// have nothing to size any more, and sprite_get_tpe, which hands no page
// entry to scripts.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// The sprite of argument 0, or null after the not-found line.
CSprite* SpeedSpriteOrLine(RValue* args) {
    // Read with the same flags as a strict sprite argument, so a bad index brings the getter's
    // report and then the console line. Callers only have to test for null.
    const int32_t index = Arg_GetRefBounded(args, 0, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false, false);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) g_RunnerConsole->Output("Sprite id %d not found\n", index);
    return sprite;
}

void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CSprite* sprite = SpeedSpriteOrLine(args);
    if (sprite == nullptr) return;
    // Speed and type are stored as given, with no range check. They belong together, since the
    // type says how the speed is to be read, so both are set in one call.
    sprite->playbackSpeed = Arg_GetFloat(args, 1);
    sprite->playbackSpeedType = Arg_GetInt32(args, 2);
}

void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CSprite* sprite = SpeedSpriteOrLine(args);
    // -1 stands for a missing sprite, but a stored speed of -1 reads the same.
    RValue_InitReal(&result, sprite != nullptr ? sprite->playbackSpeed : -1);
}

void F_SpriteGetSpeedType(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CSprite* sprite = SpeedSpriteOrLine(args);
    RValue_InitReal(&result, sprite != nullptr ? sprite->playbackSpeedType : -1);
}

// One handler serves three built-ins. It never touches its arguments, so their different counts do
// not matter, and the answer is 0 each time.
void F_NothingToSize(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, 0); }

void F_SpriteGetTpe(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    // The index is dropped on purpose: the call is made for the report it gives when the argument
    // is no valid sprite.
    Arg_GetRefBounded(args, 0, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false, false);
    // The second argument is checked and then ignored. It is called argument 1 in the message
    // because arguments are counted from 0. The answer stays 0 either way.
    if (RValue_Kind(&args[1]) != KIND_NUMBER)
        RuntimeError_Report("%s argument %d should be a Real!", Builtin_GetName(CurrentBuiltin), 1);
}

// The number in each row is the argument count, and it has to cover the highest index the handler
// reads: F_SpriteGetTpe looks at args[1], so its row says 2.
constexpr BuiltinTableEntry SPRITE_CACHE_BUILTINS[] = {
    {"sprite_set_cache_size", F_NothingToSize, 2},
    {"sprite_set_cache_size_ext", F_NothingToSize, 3},
    {"font_set_cache_size", F_NothingToSize, 2},
    {"sprite_get_tpe", F_SpriteGetTpe, 2},
};

// F_SpriteSetSpeed reads args 0 to 2 and so needs 3; the two getters read only the sprite.
constexpr BuiltinTableEntry SPRITE_SPEED_BUILTINS[] = {
    {"sprite_set_speed", F_SpriteSetSpeed, 3},
    {"sprite_get_speed_type", F_SpriteGetSpeedType, 1},
    {"sprite_get_speed", F_SpriteGetSpeed, 1},
};

}  // namespace

// The tables and handlers are local to this file, so scripts can reach these built-ins only after
// the two functions here have run.
void SpriteCache_RegisterBuiltins() { Builtin_RegisterTable(SPRITE_CACHE_BUILTINS); }
void SpriteSpeed_RegisterBuiltins() { Builtin_RegisterTable(SPRITE_SPEED_BUILTINS); }
