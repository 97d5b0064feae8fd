// The sprite drawing built-ins: draw_self and the draw_sprite family. Each
// reads its arguments, picks defaults, refuses the sprite kinds it cannot
// draw and hands the work to the sprite's drawing operations.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// A missing argument reads as undefined (the getter reports it) rather than
// past the end of the call.
float Float(int argc, RValue* args, int i) { return Arg_GetFloat(Arg_Optional(argc, args, i), 0); }
// Read as a signed integer and cast, which keeps the bits: -1 becomes 0xFFFFFFFF.
uint32_t Colour(int argc, RValue* args, int i) {
    return static_cast<uint32_t>(Arg_GetInt32(Arg_Optional(argc, args, i), 0));
}

// Arg_Optional returns the argument itself, so the getter after it uses index 0 whatever the
// argument's place in the call. The table's count and slots are passed so the index can be
// bounded.
int32_t SpriteIndex(int argc, RValue* args) {
    return Arg_GetRefBounded(Arg_Optional(argc, args, 0), 0, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false,
                             false);
}

// The sprite to draw, or null after the report.
CSprite* SpriteToDraw(int argc, RValue* args) {
    const int32_t index = SpriteIndex(argc, args);
    CSprite* sprite = Sprite_Get(index);
    // Reports the index that was looked up and still returns null, so callers have to stop on null
    // themselves.
    if (sprite == nullptr) RuntimeError_Report("Unable to render sprite %d\n", index);
    return sprite;
}

// A negative sub-image drawn by an instance is the instance's own image index.
float SubImage(CInstance* self, int argc, RValue* args) {
    const float index = Float(argc, args, 1);
    // With image index 3, a sub-image of -1 draws frame 3. When self is not an instance, the
    // negative number is passed on unchanged.
    return index < 0 && Arg_SelfIsInstance(self) ? self->GetImageIndex() : index;
}

// False (after the report) for a kind the built-in refuses.
bool KindAllowed(const CSprite* sprite, const char* name, bool vectorRefused) {
    // Skeleton sprites are refused whatever vectorRefused says. The sprite is dereferenced here,
    // so callers test for null first.
    if (sprite->kind == SPRITE_SKELETON) {
        RuntimeError_Report("%s: not supported for skeleton based sprites", name);
        return false;
    }
    // The stretched and tiled forms pass false and so accept vector sprites; the pos, part and
    // general forms pass true.
    if (vectorRefused && sprite->kind == SPRITE_VECTOR) {
        RuntimeError_Report("%s: not supported for vector sprites", name);
        return false;
    }
    return true;
}

void F_DrawSelf(RValue&, CInstance* self, CInstance*, int, RValue*) {
    if (!Arg_SelfIsInstance(self)) return;
    CSprite* sprite = Sprite_Get(self->i_spriteindex);
    // A missing sprite ends the call without a report, unlike draw_sprite, which names the index
    // it could not draw.
    if (sprite == nullptr) return;
    // The carry is added to one draw and then cleared. With image index 2 and carry 0.5 this draws
    // frame 2.5, and a second call before the carry is set again draws frame 2.
    const float frame = self->GetImageIndex() + self->i_framecarry;
    self->i_framecarry = 0;
    // Names the drawing instance for the length of the Draw call, so it has to be set before that
    // call and cleared after it.
    CurrentDrawInstance = self;
    sprite->Draw(self->i_imageblend, frame, self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley,
                 self->i_imageangle, self->i_imagealpha);
    CurrentDrawInstance = nullptr;
}

void F_DrawSprite(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    CSprite* sprite = SpriteToDraw(argc, args);
    if (sprite == nullptr) return;
    sprite->DrawSimple(SubImage(self, argc, args), Float(argc, args, 2), Float(argc, args, 3));
}

void F_DrawSpriteExt(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    // Looks the sprite up here rather than through SpriteToDraw because the index is needed again
    // below, to compare with the instance's own sprite.
    const int32_t index = SpriteIndex(argc, args);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        RuntimeError_Report("Unable to render sprite %d\n", index);
        return;
    }
    // All arguments are read before CurrentDrawInstance changes, so a report from a getter happens
    // with the old value still in place.
    const float frame = SubImage(self, argc, args);
    const float x = Float(argc, args, 2), y = Float(argc, args, 3);
    const float xScale = Float(argc, args, 4), yScale = Float(argc, args, 5), angle = Float(argc, args, 6);
    const uint32_t colour = Colour(argc, args, 7);
    const float alpha = Float(argc, args, 8);
    CInstance* previous = CurrentDrawInstance;
    // The instance is named only when it draws the sprite it currently has; for another sprite, or
    // a self that is not an instance, this is null during the draw.
    CurrentDrawInstance = Arg_SelfIsInstance(self) && self->i_spriteindex == index ? self : nullptr;
    sprite->Draw(colour, frame, x, y, xScale, yScale, angle, alpha);
    // Puts back what was there before, so a draw made while another instance is current does not
    // lose that instance.
    CurrentDrawInstance = previous;
}

void F_DrawSpritePos(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    CSprite* sprite = Sprite_Get(SpriteIndex(argc, args));
    if (sprite == nullptr) {
        RuntimeError_Report("Trying to draw non-existing sprite.");
        return;
    }
    if (!KindAllowed(sprite, "draw_sprite_pos", true)) return;
    float v[8];
    // Takes arguments 2 to 9 in order; the remaining value, argument 10, is read in the call
    // below.
    for (int i = 0; i < 8; ++i) v[i] = Float(argc, args, 2 + i);
    sprite->DrawPos(0xFFFFFFFFu, SubImage(self, argc, args), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                    Float(argc, args, 10));
}

template <bool Ext>
void F_DrawSpritePart(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    CSprite* sprite = SpriteToDraw(argc, args);
    // The null test must stay first: the short circuit keeps KindAllowed from reading through a
    // null sprite.
    if (sprite == nullptr || !KindAllowed(sprite, Ext ? "draw_sprite_part_ext" : "draw_sprite_part", true)) return;
    const float frame = SubImage(self, argc, args);
    float v[6];
    for (int i = 0; i < 6; ++i) v[i] = Float(argc, args, 2 + i);
    if (Ext) {
        // The values do not follow script order: colour is argument 10 but goes first, and the
        // scales are arguments 8 and 9.
        sprite->DrawPart(Colour(argc, args, 10), frame, v[0], v[1], v[2], v[3], v[4], v[5], Float(argc, args, 8),
                         Float(argc, args, 9), Float(argc, args, 11));
    } else {
        // The short form has no arguments for these, so it draws at scale 1 with a fixed colour
        // and the current draw alpha.
        sprite->DrawPart(0xFFFFFF, frame, v[0], v[1], v[2], v[3], v[4], v[5], 1, 1, GR_GetDrawAlpha());
    }
}

void F_DrawSpriteGeneral(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    CSprite* sprite = SpriteToDraw(argc, args);
    if (sprite == nullptr || !KindAllowed(sprite, "draw_sprite_general", true)) return;
    const float frame = SubImage(self, argc, args);
    float v[9];
    // Arguments 2 to 10 land in v, the four colours follow as 11 to 14, and alpha is 15, which
    // makes 16 in all.
    for (int i = 0; i < 9; ++i) v[i] = Float(argc, args, 2 + i);
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) c[i] = Colour(argc, args, 11 + i);
    sprite->DrawGeneral(c[0], c[1], c[2], c[3], frame, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                        Float(argc, args, 15));
}

template <bool Ext>
void F_DrawSpriteStretched(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    CSprite* sprite = SpriteToDraw(argc, args);
    if (sprite == nullptr || !KindAllowed(sprite, Ext ? "draw_sprite_stretched_ext" : "draw_sprite_stretched", false))
        return;
    const float frame = SubImage(self, argc, args);
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = Float(argc, args, 2 + i);
    // Only the chosen side of the conditional is evaluated, so the six-argument form never reads
    // arguments 6 and 7 and cannot cause a report about them.
    const uint32_t colour = Ext ? Colour(argc, args, 6) : 0xFFFFFFu;
    const float alpha = Ext ? Float(argc, args, 7) : GR_GetDrawAlpha();
    sprite->DrawStretched(colour, frame, v[0], v[1], v[2], v[3], alpha);
}

template <bool Ext>
void F_DrawSpriteTiled(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    CRoom* room = Run_Room;
    // Tested before any argument is read, so without a room the call does nothing and reports
    // nothing, even for a bad sprite. The room's size is needed for the draw below.
    if (room == nullptr) return;
    CSprite* sprite = SpriteToDraw(argc, args);
    if (sprite == nullptr || !KindAllowed(sprite, Ext ? "draw_sprite_tiled_ext" : "draw_sprite_tiled", false)) return;
    const float frame = SubImage(self, argc, args);
    const float x = Float(argc, args, 2), y = Float(argc, args, 3);
    const float xScale = Ext ? Float(argc, args, 4) : 1.0f, yScale = Ext ? Float(argc, args, 5) : 1.0f;
    const uint32_t colour = Ext ? Colour(argc, args, 6) : 0xFFFFFFu;
    const float alpha = Ext ? Float(argc, args, 7) : GR_GetDrawAlpha();
    sprite->DrawTiled(true, true, colour, frame, x, y, xScale, yScale, 0, 0, static_cast<float>(room->m_width),
                      static_cast<float>(room->m_height), alpha);
}

// The number in each row is one more than the highest argument index its function reads:
// draw_sprite_ext reads up to 8 and has 9. Reading a further argument means raising it too.
constexpr BuiltinTableEntry SPRITE_DRAW_BUILTINS[] = {
    {"draw_self", F_DrawSelf, 0},
    {"draw_sprite", F_DrawSprite, 4},
    {"draw_sprite_ext", F_DrawSpriteExt, 9},
    {"draw_sprite_pos", F_DrawSpritePos, 11},
    {"draw_sprite_stretched", F_DrawSpriteStretched<false>, 6},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretched<true>, 8},
    {"draw_sprite_part", F_DrawSpritePart<false>, 8},
    {"draw_sprite_part_ext", F_DrawSpritePart<true>, 12},
    {"draw_sprite_general", F_DrawSpriteGeneral, 16},
    {"draw_sprite_tiled", F_DrawSpriteTiled<false>, 4},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiled<true>, 8},
};

}  // namespace

// The functions and the table are local to this namespace, so scripts can reach them by name only
// once this has run.
void SpriteDraw_RegisterBuiltins() { Builtin_RegisterTable(SPRITE_DRAW_BUILTINS); }
