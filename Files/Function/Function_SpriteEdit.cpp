// Sprites made and changed from surfaces and other sprites:
// sprite_create_from_surface, sprite_add_from_surface, sprite_duplicate,
// sprite_assign, sprite_merge and sprite_set_alpha_from_sprite. Sprite
// arguments are strict: an index naming no sprite is reported.
#include <memory>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/SpriteArgs.h"
#include "Files/Graphics/Surface.h"
#include "Files/Instance/SpriteInstancesDirty.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// The region of the surface argument read back, or null.
std::unique_ptr<TBitmap> SurfaceRegion(RValue* args, int first) {
    // A surface that cannot be resolved is left to the getter to report. The region takes five
    // arguments in a row from `first`: surface, then the four numbers passed on. With first = 0
    // that is args 0 to 4, with first = 1 it is args 1 to 5, so the flags of
    // sprite_add_from_surface start at 6.
    const int32_t surface = Arg_GetRefValidated(args, first, REFKIND_SURFACE, nullptr, true, false);
    // The screenshot is a new bitmap owned by the caller from here on. Both callers must test it
    // for null before use, and lend it to the sprite with get(), so it is freed when they return.
    return std::unique_ptr<TBitmap>(GR_Surface_Screenshot_Part(surface, Arg_GetInt32(args, first + 1),
                                                               Arg_GetInt32(args, first + 2),
                                                               Arg_GetInt32(args, first + 3),
                                                               Arg_GetInt32(args, first + 4)));
}

// The messages of sprite_assign and sprite_merge, in the order they are tested.
struct PairMessages {
    // Used when either of the two sprites is null, without saying which one.
    const char* missing;
    const char* vectorDestination;
    const char* vectorSource;
    const char* skeletonDestination;
    const char* skeletonSource;
};

// Both sprites when they suit, else null after the first message that applies.
bool BitmapPair(RValue* args, const PairMessages& m, CSprite** destination, CSprite** source) {
    *destination = SpriteArgSprite(args, 0, SPRITE_ARG_STRICT);
    *source = SpriteArgSprite(args, 1, SPRITE_ARG_STRICT);
    // Stays null while the pair suits. The chain picks the first message that fits: a skeleton
    // destination with a vector source gets the vectorSource line, because both vector tests come
    // before both skeleton tests.
    const char* refusal = nullptr;
    // The null test has to lead the chain, since every later branch reads `kind` through one of
    // the two pointers.
    if (*destination == nullptr || *source == nullptr) refusal = m.missing;
    else if ((*destination)->kind == SPRITE_VECTOR) refusal = m.vectorDestination;
    else if ((*source)->kind == SPRITE_VECTOR) refusal = m.vectorSource;
    else if ((*destination)->kind == SPRITE_SKELETON) refusal = m.skeletonDestination;
    else if ((*source)->kind == SPRITE_SKELETON) refusal = m.skeletonSource;
    // The message goes through "%s" so that its text is never read as a format string.
    if (refusal != nullptr) RuntimeError_Report("%s", refusal);
    // Both out pointers have been written even when this answers false, and either may then be
    // null. Callers may use them only after true.
    return refusal == nullptr;
}

}  // namespace

void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // -1 is the answer for an empty region. It is replaced once a table slot has been made.
    RValue_InitRef(&result, REFKIND_SPRITE, -1);
    // Args 3 and 4 are the last two numbers of the region. Zero or less in either ends the call
    // before a sprite is created, so no empty slot is left behind.
    if (Arg_GetInt32(args, 3) <= 0 || Arg_GetInt32(args, 4) <= 0) return;
    const int32_t index = Sprite_New();
    // From here on the script receives the new index, whatever the steps below manage to put into
    // the sprite.
    RValue_InitRef(&result, REFKIND_SPRITE, index);
    const std::unique_ptr<TBitmap> bitmap = SurfaceRegion(args, 0);
    // The sprite is looked up by index after the region has been read, and both results are tested
    // together, because the fill needs the bitmap and the sprite alike.
    CSprite* sprite = Sprite_Get(index);
    if (bitmap == nullptr || sprite == nullptr) return;
    const bool removeBackground = Arg_GetInt32(args, 5) > 0;
    const bool smooth = Arg_GetInt32(args, 6) > 0;
    const int32_t xOrigin = Arg_GetInt32(args, 7), yOrigin = Arg_GetInt32(args, 8);
    // The last argument is the inverse of the background flag, so exactly one of the two is true:
    // arg 5 = 1 passes true and false, arg 5 = 0 passes false and true.
    sprite->AddFromSurface(bitmap.get(), COLLISION_PRECISE, removeBackground, smooth, false, xOrigin, yOrigin,
                           !removeBackground);
}

void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CSprite* sprite = SpriteArgSprite(args, 0, SPRITE_ARG_STRICT);
    if (sprite == nullptr) return;
    // Any kind but bitmap stops here, before the frame list is looked at.
    if (sprite->kind != SPRITE_BITMAP) {
        RuntimeError_Report("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // Frames are appended to the bitmaps held in memory, so a sprite that holds none has nothing
    // to extend. The message points the script to sprite_duplicate as the way to get one that
    // does.
    if (sprite->frameBitmaps.empty()) {
        RuntimeError_Report("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    // Read only after the sprite has passed its checks, so a refused call never pays for the
    // surface readback.
    const std::unique_ptr<TBitmap> bitmap = SurfaceRegion(args, 1);
    if (bitmap == nullptr) return;
    const bool removeBackground = Arg_GetInt32(args, 6) > 0;
    sprite->AppendFromSurface(bitmap.get(), removeBackground, Arg_GetInt32(args, 7) > 0, !removeBackground);
    // Runs after the frame is in, so that instances showing the sprite pick up the changed state
    // and not the earlier one.
    Sprite_MarkInstancesDirty(sprite->index);
}

void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    // The pointer serves only the checks here; the copy itself is made from the index.
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        RValue_InitRef(&result, REFKIND_SPRITE, -1);
        return;
    }
    // Skeleton and vector sprites are turned away one by one so that each gets its own message.
    if (sprite->kind == SPRITE_SKELETON) {
        RuntimeError_Report("sprite_duplicate: not supported for skeleton based sprites");
        return;
    }
    if (sprite->kind == SPRITE_VECTOR) {
        RuntimeError_Report("sprite_duplicate: not supported for vector sprites");
        return;
    }
    RValue_InitRef(&result, REFKIND_SPRITE, Sprite_Duplicate(index));
}

void F_SpriteAssign(RValue&, CInstance*, CInstance*, int, RValue* args) {
    static constexpr PairMessages kMessages = {
        "Cannot assign to or from non-existing sprite",
        "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite",
    };
    CSprite *destination, *source;
    // BitmapPair has already reported the reason when it answers false, so nothing more is said
    // here.
    if (!BitmapPair(args, kMessages, &destination, &source)) return;
    // Works on the two indices instead of the pointers. The destination keeps its index, so
    // instances that refer to it show the new content without being changed themselves.
    if (!Sprite_AssignIndex(destination->index, source->index)) {
        RuntimeError_Report("Error assigning a sprite.");
        return;
    }
    // Reached only after a successful assignment; a failed one returns above without marking
    // instances.
    Sprite_MarkInstancesDirty(destination->index);
}

void F_SpriteMerge(RValue&, CInstance*, CInstance*, int, RValue* args) {
    static constexpr PairMessages kMessages = {
        "Cannot merge to or from non-existing sprite",
        "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_merge: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite",
    };
    CSprite *destination, *source;
    if (!BitmapPair(args, kMessages, &destination, &source)) return;
    // Only the destination is changed, so only its instances are marked on the next line.
    destination->AddFromSprite(source);
    Sprite_MarkInstancesDirty(destination->index);
}

void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CSprite* destination = SpriteArgSprite(args, 0, SPRITE_ARG_STRICT);
    const CSprite* source = SpriteArgSprite(args, 1, SPRITE_ARG_STRICT);
    // No message is needed here: the strict argument mode has already reported an index that names
    // no sprite.
    if (destination == nullptr || source == nullptr) return;
    // The destination is judged before the source, so a call with two unsuitable sprites reports
    // the one to change.
    if (destination->kind != SPRITE_BITMAP) {
        RuntimeError_Report(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
        return;
    }
    if (source->kind != SPRITE_BITMAP) {
        RuntimeError_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                            "transparency from is a vector sprite");
        return;
    }
    // The source is const and only lends its pixels; both sprites are known to be bitmap sprites
    // by now.
    destination->SetAlphaFromSprite(source);
    Sprite_MarkInstancesDirty(destination->index);
}
