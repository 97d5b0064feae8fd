// Built-in instance variables of the sprite, animation and drawing state.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"
#include "Files/Sprite/Sprite.h"

using namespace builtin_var;

namespace {
// The sprite comes back as a typed sprite reference, not a bare number; when InstanceOf finds no
// instance behind self, the read gives undefined.
bool GV_SpriteIndex(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Ref(out, REFKIND_SPRITE, i->i_spriteindex) : Undefined(out);
}
bool SV_SpriteIndex(CInstance* self, int32_t, RValue* value) {
    // The argument is converted before the instance is looked up, so the conversion runs even when
    // self is no instance and the result is then dropped.
    int32_t index = Arg_GetRefTyped(value, 0, REFKIND_SPRITE, false);
    if (CInstance* i = InstanceOf(self)) i->SetSpriteIndex(index);
    return true;
}

// A frame set by hand starts without the carry of a fractional speed.
BUILTIN_NUMBER_VARIABLE(ImageIndex, i_imageindex, i->i_imageindex = v; i->i_framecarry = 0)

bool GV_ImageSingle(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    if (!i) return Undefined(out);
    // The frame is reported only while the animation stands still. At speed 0 the result is
    // GetImageIndex(); at speed 0.5, or at a negative speed, it is -1.
    return Real(out, i->i_imagespeed == 0 ? i->GetImageIndex() : -1.0);
}
// Writing picks between two states. A negative number starts the animation at speed 1 and leaves
// the current frame alone; zero or more freezes it on that frame. A write of 2 therefore stores
// frame 2 and speed 0, while writing back the -1 read at speed 0.5 changes the speed to 1.
bool SV_ImageSingle(CInstance* self, int32_t, RValue* value) {
    CInstance* i = InstanceOf(self);
    if (!i) return true;
    double n = Number(value);
    if (n < 0) {
        i->i_imagespeed = 1;
        return true;
    }
    i->i_imageindex = static_cast<float>(n);
    // The carry is cleared for the same reason as in image_index: a leftover fraction belongs to
    // the frame that was just replaced.
    i->i_framecarry = 0;
    i->i_imagespeed = 0;
    return true;
}

bool GV_ImageNumber(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Real(out, i->GetImageNumber()) : Undefined(out);
}

// Sprite metrics scaled by the instance's scale; 0 without a sprite.
enum class Metric { Width, Height, XOffset, YOffset };
// Shared body of the four sprite size and origin getters. The scale's sign is kept, so a sprite 32
// wide at an x scale of -2 has a width of -64, and code that needs a length must take the absolute
// value itself.
bool SpriteMetric(CInstance* self, RValue* out, Metric which) {
    CInstance* i = InstanceOf(self);
    if (!i) return Undefined(out);
    float w, h, xo, yo;
    // The four locals are used only once Sprite_GetMetrics has succeeded. An instance without
    // usable metrics reads 0, whereas a self that is no instance reads undefined.
    if (!Sprite_GetMetrics(i->i_spriteindex, &w, &h, &xo, &yo)) return Real(out, 0);
    switch (which) {
    case Metric::Width: return Real(out, w * i->i_imagescalex);
    case Metric::Height: return Real(out, h * i->i_imagescaley);
    case Metric::XOffset: return Real(out, xo * i->i_imagescalex);
    case Metric::YOffset: return Real(out, yo * i->i_imagescaley);
    }
    // Every Metric value returns inside the switch; this line gives the function a result on the
    // path after it as well.
    return Real(out, 0);
}
// Width and x offset follow the x scale, height and y offset the y scale. The values are worked
// out on each read and have no field behind them, so these getters have no setters beside them.
bool GV_SpriteWidth(CInstance* self, int32_t, RValue* out) { return SpriteMetric(self, out, Metric::Width); }
bool GV_SpriteHeight(CInstance* self, int32_t, RValue* out) { return SpriteMetric(self, out, Metric::Height); }
bool GV_SpriteXoffset(CInstance* self, int32_t, RValue* out) { return SpriteMetric(self, out, Metric::XOffset); }
bool GV_SpriteYoffset(CInstance* self, int32_t, RValue* out) { return SpriteMetric(self, out, Metric::YOffset); }

// Each use supplies the GV_, SV_ and NV_ functions named in the registration below. Scale and
// angle are stored through the instance's setters; a plain assignment to the field would bypass
// whatever else those setters do.
BUILTIN_NUMBER_VARIABLE(ImageXscale, i_imagescalex, i->SetImageXScale(v))
BUILTIN_NUMBER_VARIABLE(ImageYscale, i_imagescaley, i->SetImageYScale(v))
BUILTIN_NUMBER_VARIABLE(ImageAngle, i_imageangle, i->SetImageAngle(v))

BUILTIN_NUMBER_VARIABLE(ImageAlpha, i_imagealpha, i->i_imagealpha = v; i->UpdateUntransformedFlag())

bool GV_ImageBlend(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Real(out, i->i_imageblend) : Undefined(out);
}
bool SV_ImageBlend(CInstance* self, int32_t, RValue* value) {
    uint32_t blend = Arg_GetUint32(value, 0);
    if (CInstance* i = InstanceOf(self)) {
        i->i_imageblend = blend;
        // The flag is updated after the store so that it is worked out with the new colour in
        // place; image_alpha keeps the same order.
        i->UpdateUntransformedFlag();
    }
    return true;
}

// A plain store is enough here, but the exact value 0 has a meaning of its own: it makes
// image_single report the frame instead of -1.
BUILTIN_NUMBER_VARIABLE(ImageSpeed, i_imagespeed, i->i_imagespeed = v)

bool GV_MaskIndex(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Ref(out, REFKIND_SPRITE, i->i_maskindex) : Undefined(out);
}
bool SV_MaskIndex(CInstance* self, int32_t, RValue* value) {
    int32_t index = Arg_GetRefTyped(value, 0, REFKIND_SPRITE, false);
    // As with sprite_index, the store goes through the instance's setter and not straight to
    // i_maskindex.
    if (CInstance* i = InstanceOf(self)) i->SetMaskIndex(index);
    return true;
}
}  // namespace

// The order of these calls is part of the table's layout. Moving, adding or dropping one shifts
// the position, and with it the slot id, of the variables registered after it.
void Variable_RegisterInstanceImage() {
    Variable_BuiltIn_Register("sprite_index", GV_SpriteIndex, SV_SpriteIndex);
    // Number variables also hand over the pointer to their CInstance member and a numeric
    // function; variables that hold references or computed values use the plain Register call.
    Variable_BuiltIn_RegisterNumber("image_index", GV_ImageIndex, SV_ImageIndex, &CInstance::i_imageindex, NV_ImageIndex);
    Variable_BuiltIn_Register("image_single", GV_ImageSingle, SV_ImageSingle);
    Variable_BuiltIn_Register("image_number", GV_ImageNumber, nullptr);
    Variable_BuiltIn_Register("sprite_width", GV_SpriteWidth, nullptr);
    Variable_BuiltIn_Register("sprite_height", GV_SpriteHeight, nullptr);
    Variable_BuiltIn_Register("sprite_xoffset", GV_SpriteXoffset, nullptr);
    Variable_BuiltIn_Register("sprite_yoffset", GV_SpriteYoffset, nullptr);
    Variable_BuiltIn_RegisterNumber("image_xscale", GV_ImageXscale, SV_ImageXscale, &CInstance::i_imagescalex, NV_ImageXscale);
    Variable_BuiltIn_RegisterNumber("image_yscale", GV_ImageYscale, SV_ImageYscale, &CInstance::i_imagescaley, NV_ImageYscale);
    Variable_BuiltIn_RegisterNumber("image_angle", GV_ImageAngle, SV_ImageAngle, &CInstance::i_imageangle, NV_ImageAngle);
    Variable_BuiltIn_RegisterNumber("image_alpha", GV_ImageAlpha, SV_ImageAlpha, &CInstance::i_imagealpha, NV_ImageAlpha);
    Variable_BuiltIn_Register("image_blend", GV_ImageBlend, SV_ImageBlend);
    Variable_BuiltIn_RegisterNumber("image_speed", GV_ImageSpeed, SV_ImageSpeed, &CInstance::i_imagespeed, NV_ImageSpeed);
    Variable_BuiltIn_Register("mask_index", GV_MaskIndex, SV_MaskIndex);
}
