// The sprite queries and the built-ins that change a sprite's origin, box and
// collision masks. A sprite argument is read in one of three report modes:
// silent, type only (a value of the wrong kind is reported) and strict (an
// index naming no sprite is reported as well); every mode goes on with the
// index it got, which then finds no sprite.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/SpriteArgs.h"
#include "Files/Instance/SpriteInstancesDirty.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

#include <utility>

// Turns the mode into the getter's last two flags, the first silencing a bad index and the second
// a wrong type. Strict gives false and false, type only true and false, silent true and true.
int32_t SpriteArg(RValue* args, int index, SpriteArgMode mode) {
    return Arg_GetRefBounded(args, index, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), mode != SPRITE_ARG_STRICT,
                             mode == SPRITE_ARG_SILENT);
}

// The null result is the only sign of a missing sprite, and callers must test it in every mode,
// strict included.
CSprite* SpriteArgSprite(RValue* args, int index, SpriteArgMode mode) {
    return Sprite_Get(SpriteArg(args, index, mode));
}

namespace {

// A geometry getter: the field of the sprite, -1 without one.
template <typename Field>
void SpriteField(RValue& result, RValue* args, SpriteArgMode mode, Field field) {
    // `field` is called only with a sprite that exists, so the lambdas below need no null test.
    const CSprite* sprite = SpriteArgSprite(args, 0, mode);
    // The cast lets integer and floating-point fields share this one path. A script cannot tell a
    // missing sprite from a field that really holds -1, such as an x origin of -1.
    RValue_InitReal(&result, sprite != nullptr ? static_cast<double>(field(*sprite)) : -1.0);
}

}  // namespace

void F_SpriteExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    // Asking whether a sprite exists must not itself raise a report, hence the silent mode: any
    // unsuitable value simply answers 0.
    if (Sprite_Exists(SpriteArg(args, 0, SPRITE_ARG_SILENT))) RValue_InitReal(&result, 1);
}

void F_SpriteGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Passes the index on without looking the sprite up, so the answer for a missing sprite is
    // whatever name Sprite_GetName gives.
    RValue_InitString(&result, Sprite_GetName(SpriteArg(args, 0, SPRITE_ARG_TYPE_ONLY)));
}

void F_SpriteGetNumber(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // Type only, as for the width below; the other geometry getters are strict. An index that
    // names no sprite gives -1 without a report here, but with one from sprite_get_height.
    SpriteField(result, args, SPRITE_ARG_TYPE_ONLY, [](const CSprite& s) { return s.frameCount; });
}

void F_SpriteGetWidth(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_TYPE_ONLY, [](const CSprite& s) { return s.width; });
}

void F_SpriteGetHeight(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.height; });
}

void F_SpriteGetXOffset(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.xOrigin; });
}

void F_SpriteGetYOffset(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.yOrigin; });
}

void F_SpriteGetBBoxMode(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.bboxMode; });
}

// The four box getters return the stored edges as they are; nothing is recomputed on reading, so
// code that changes the box has to leave it up to date.
void F_SpriteGetBBoxLeft(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.bbox.left; });
}

void F_SpriteGetBBoxRight(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.bbox.right; });
}

void F_SpriteGetBBoxTop(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.bbox.top; });
}

void F_SpriteGetBBoxBottom(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SpriteField(result, args, SPRITE_ARG_STRICT, [](const CSprite& s) { return s.bbox.bottom; });
}

void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    sprite->xOrigin = Arg_GetInt32(args, 1);
    sprite->yOrigin = Arg_GetInt32(args, 2);
    // Called after both origin values are written, so that it works from the new origin; its
    // result is not used here.
    sprite->GetMaxRadius();
    Sprite_MarkInstancesDirty(index);
}

void F_SpriteSetBBoxMode(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    const int32_t mode = Arg_GetInt32(args, 1);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // Mode 0 is the automatic mode named in the message. The test comes before SetBBoxMode, so a
    // refused call leaves the mode as it was and marks no instances.
    if (sprite->kind == SPRITE_SKELETON && mode == 0) {
        RuntimeError_Report("sprite_set_bbox_mode: bboxmode_automatic cannot be set on Spine sprites (except via the IDE)");
        return;
    }
    sprite->SetBBoxMode(mode);
    Sprite_MarkInstancesDirty(index);
}

void F_SpriteSetBBox(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // The four edges go in as given. Unlike sprite_collision_mask, this built-in does not swap a
    // reversed pair.
    sprite->SetBBoxManual(
        SpriteRect{Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3), Arg_GetFloat(args, 4)});
    Sprite_MarkInstancesDirty(index);
}

void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int, RValue* args) {
    // The mask kind that scripts know as bboxkind_spine. It is accepted for skeleton sprites and
    // refused for bitmap sprites.
    constexpr int32_t kSkeletonKind = 4;
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    const int32_t separate = Arg_GetInt32(args, 1);
    const int32_t mode = Arg_GetInt32(args, 2);
    SpriteRect box{Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6)};
    const int32_t maskKind = Arg_GetInt32(args, 7);
    // Later shifted into the top byte of a 32-bit value: 1 becomes 0x01000000 and 128 becomes
    // 0x80000000. It is made unsigned first so the top bit can be set, and only its low eight bits
    // survive, so 256 becomes 0.
    const int32_t tolerance = Arg_GetInt32(args, 8);
    // Puts each pair in order before any use, so the code below can count on left <= right and top
    // <= bottom. Edges given as left 40 and right 10 become 10 and 40.
    if (box.top > box.bottom) std::swap(box.top, box.bottom);
    if (box.left > box.right) std::swap(box.left, box.right);
    CSprite* sprite = Sprite_Get(index);
    // A sprite without frames has nothing to build masks for and is left unchanged, without a
    // message.
    if (sprite == nullptr || sprite->frameCount <= 0) return;
    if (sprite->kind == SPRITE_SKELETON) {
        // 1 is the full image and 2 the manual box. Both this check and the one on the kind run
        // before the first change, so a refused call leaves the sprite as it was.
        if (mode != 1 && mode != 2) {
            RuntimeError_Report(
                "sprite_collision_mask: bboxmode must be bboxmode_fullimage or bboxmode_manual for Spine sprites");
            return;
        }
        if (maskKind != MASK_RECTANGLE && maskKind != kSkeletonKind) {
            RuntimeError_Report(
                "sprite_collision_mask: kind must be bboxkind_rectangular or bboxkind_spine for Spine sprites");
            return;
        }
        sprite->SetBBoxMode(mode);
        sprite->SetBBoxManual(box);
        // Runs last of the three so that it sees both the new mode and the new box.
        sprite->ComputeBBox();
        // Only two kinds get this far: the skeleton kind tests against the skeleton, the rectangle
        // against the box alone. No pixel masks are built on this path, and `separate` and the
        // tolerance play no part in it.
        sprite->collisionKind = maskKind == kSkeletonKind ? COLLISION_SKELETON : COLLISION_BBOX;
        Sprite_MarkInstancesDirty(index);
        return;
    }
    // Skeleton sprites have returned above, so this turns away the vector sprites and anything
    // else without bitmaps.
    if (sprite->kind != SPRITE_BITMAP) {
        RuntimeError_Report("sprite_collision_mask: not supported for this sprite type");
        return;
    }
    if (maskKind == kSkeletonKind) {
        RuntimeError_Report("sprite_collision_mask: kind cannot be bboxkind_spine for bitmap sprites");
        return;
    }
    // A rectangle needs only the box test; every other kind is tested against its masks. The call
    // below then builds them, one per frame or shared depending on `separate`, from the ordered
    // box and the shifted tolerance.
    sprite->collisionKind = maskKind == MASK_RECTANGLE ? COLLISION_BBOX : COLLISION_PRECISE;
    // Kinds past the diamond build no shape: their masks stay clear.
    sprite->CollisionMask(separate > 0, mode, box, static_cast<MaskShape>(maskKind),
                          static_cast<uint32_t>(tolerance) << 24);
    // The box may have changed: instances showing the sprite must not test
    // collisions against the old one.
    Sprite_MarkInstancesDirty(index);
}
