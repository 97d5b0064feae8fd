// The nine-slice built-ins: a sprite's "NineSlice" struct (made on first
// request), attaching or detaching one, and a free-standing new one.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

CSprite* NineSliceSpriteOrLine(RValue* args) {
    // The two false flags are the same pair that SpriteArg passes in strict mode, so a bad index
    // is reported by the getter as well as by the console line below.
    const int32_t index = Arg_GetRefBounded(args, 0, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false, false);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) g_RunnerConsole->Output("Sprite id %d not found\n", index);
    return sprite;
}

// Overwrites the -1 set earlier by filling in the value directly; the kind must say object for
// `obj` to be read as one.
void ReturnSlice(RValue& result, ZZObjectBase* object) {
    result.obj = object;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

}  // namespace

void F_SpriteGetNineSlice(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 1, 1, "Invalid number of arguments to sprite_get_nineslice() - should be 1 argument"))
        return;
    CSprite* sprite = NineSliceSpriteOrLine(args);
    if (sprite == nullptr) return;
    // Attached first and then read back from the sprite, so a second call finds the same struct
    // and makes no other.
    if (sprite->nineSlice == nullptr) sprite->SetNineSlice(new CNineSliceData());
    ReturnSlice(result, sprite->nineSlice);
}

void F_SpriteSetNineSlice(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Never replaced: -1 is the answer on every path, also after the slice was set.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 2, 2,
                        "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments"))
        return;
    CSprite* sprite = NineSliceSpriteOrLine(args);
    if (sprite == nullptr) return;
    if (!RValue_IsObject(&args[1])) {
        // The number -1 is the one non-object value accepted, and it detaches the slice. Any other
        // number falls through to the message at the end and leaves the sprite as it was.
        if (Arg_GetInt32(args, 1) == -1) {
            sprite->SetNineSlice(nullptr);
            return;
        }
    } else if (args[1].obj != nullptr && args[1].obj->objectKind == OBJKIND_NINESLICE) {
        // The cast relies on the objectKind test just made; a null object or one of another kind
        // reaches the message instead.
        sprite->SetNineSlice(static_cast<CNineSliceData*>(args[1].obj));
        return;
    }
    g_RunnerConsole->Output("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
}

void F_SpriteNineSliceCreate(RValue& result, CInstance*, CInstance*, int, RValue*) {
    // The new struct belongs to no sprite until it is passed to sprite_set_nineslice.
    ReturnSlice(result, new CNineSliceData());
}
