// The text built-ins: the text drawing state, the string measures and the
// draw_text family. Every drawing built-in reads its text first, then the
// other arguments in order.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"

namespace {

// The measures read separation and width as doubles, clamped to int32 and
// rounded half away from zero (the drawing built-ins truncate instead).
int32_t RoundedInt(RValue* args, int index) {
    double v = Arg_GetReal(args, index);
    if (std::isnan(v)) return 0;
    if (v < -2147483648.0) v = -2147483648.0;
    if (v > 2147483647.0) v = 2147483647.0;
    return static_cast<int32_t>(std::round(v));
}

uint32_t Colour(RValue* args, int index) { return static_cast<uint32_t>(Arg_GetInt32(args, index)); }

void F_DrawSetFont(RValue&, CInstance*, CInstance*, int, RValue* args) {
    GR_Text_SetFont(Arg_GetRefBounded(args, 0, REFKIND_FONT, Font_Count(), nullptr, true, true));
}
void F_DrawGetFont(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitRef(&result, REFKIND_FONT, GR_Text_GetFont());
}
void F_DrawSetHAlign(RValue&, CInstance*, CInstance*, int, RValue* args) { GR_Text_SetHAlign(Arg_GetInt32(args, 0)); }
void F_DrawGetHAlign(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, GR_Text_GetHAlign());
}
void F_DrawSetVAlign(RValue&, CInstance*, CInstance*, int, RValue* args) { GR_Text_SetVAlign(Arg_GetInt32(args, 0)); }
void F_DrawGetVAlign(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, GR_Text_GetVAlign());
}

void F_StringWidth(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, GR_Text_Width(Arg_GetString(args, 0), -1));
}
void F_StringHeight(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, GR_Text_Height(Arg_GetString(args, 0), -1, -1));
}
void F_StringWidthExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    RoundedInt(args, 1);  // the separation does not change a width
    RValue_InitReal(&result, GR_Text_Width(text, RoundedInt(args, 2)));
}
void F_StringHeightExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 0);
    const int32_t separation = RoundedInt(args, 1);
    RValue_InitReal(&result, GR_Text_Height(text, separation, RoundedInt(args, 2)));
}

void F_DrawText(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    GR_Text_Draw(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), text, -1, -1);
}
void F_DrawTextExt(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t separation = Arg_GetInt32(args, 3);
    GR_Text_Draw(x, y, text, separation, Arg_GetInt32(args, 4));
}
void F_DrawTextTransformed(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const float xscale = Arg_GetFloat(args, 3), yscale = Arg_GetFloat(args, 4);
    GR_Text_DrawTransformed(x, y, text, -1, -1, xscale, yscale, Arg_GetFloat(args, 5));
}
void F_DrawTextExtTransformed(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t separation = Arg_GetInt32(args, 3), width = Arg_GetInt32(args, 4);
    const float xscale = Arg_GetFloat(args, 5), yscale = Arg_GetFloat(args, 6);
    GR_Text_DrawTransformed(x, y, text, separation, width, xscale, yscale, Arg_GetFloat(args, 7));
}
void F_DrawTextColour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const uint32_t c1 = Colour(args, 3), c2 = Colour(args, 4), c3 = Colour(args, 5), c4 = Colour(args, 6);
    GR_Text_DrawColour(x, y, text, -1, -1, c1, c2, c3, c4, Arg_GetFloat(args, 7));
}
void F_DrawTextExtColour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t separation = Arg_GetInt32(args, 3), width = Arg_GetInt32(args, 4);
    const uint32_t c1 = Colour(args, 5), c2 = Colour(args, 6), c3 = Colour(args, 7), c4 = Colour(args, 8);
    GR_Text_DrawColour(x, y, text, separation, width, c1, c2, c3, c4, Arg_GetFloat(args, 9));
}
void F_DrawTextTransformedColour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const float xscale = Arg_GetFloat(args, 3), yscale = Arg_GetFloat(args, 4), angle = Arg_GetFloat(args, 5);
    const uint32_t c1 = Colour(args, 6), c2 = Colour(args, 7), c3 = Colour(args, 8), c4 = Colour(args, 9);
    GR_Text_DrawTransformedColour(x, y, text, -1, -1, xscale, yscale, angle, c1, c2, c3, c4, Arg_GetFloat(args, 10));
}
void F_DrawTextExtTransformedColour(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const char* text = Arg_GetString(args, 2);
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t separation = Arg_GetInt32(args, 3), width = Arg_GetInt32(args, 4);
    const float xscale = Arg_GetFloat(args, 5), yscale = Arg_GetFloat(args, 6), angle = Arg_GetFloat(args, 7);
    const uint32_t c1 = Colour(args, 8), c2 = Colour(args, 9), c3 = Colour(args, 10), c4 = Colour(args, 11);
    GR_Text_DrawTransformedColour(x, y, text, separation, width, xscale, yscale, angle, c1, c2, c3, c4,
                                  Arg_GetFloat(args, 12));
}

constexpr BuiltinTableEntry kTextBuiltins[] = {
    {"draw_set_font", F_DrawSetFont, 1},
    {"draw_get_font", F_DrawGetFont, 0},
    {"draw_set_halign", F_DrawSetHAlign, 1},
    {"draw_get_halign", F_DrawGetHAlign, 0},
    {"draw_set_valign", F_DrawSetVAlign, 1},
    {"draw_get_valign", F_DrawGetVAlign, 0},
    {"string_width", F_StringWidth, 1},
    {"string_height", F_StringHeight, 1},
    {"string_width_ext", F_StringWidthExt, 3},
    {"string_height_ext", F_StringHeightExt, 3},
    {"draw_text", F_DrawText, 3},
    {"draw_text_ext", F_DrawTextExt, 5},
    {"draw_text_transformed", F_DrawTextTransformed, 6},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8},
    {"draw_text_colour", F_DrawTextColour, 8},
    {"draw_text_color", F_DrawTextColour, 8},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour, 11},
    {"draw_text_transformed_color", F_DrawTextTransformedColour, 11},
    {"draw_text_ext_colour", F_DrawTextExtColour, 10},
    {"draw_text_ext_color", F_DrawTextExtColour, 10},
    {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13},
};

}  // namespace

void Text_RegisterBuiltins() { Builtin_RegisterTable(kTextBuiltins); }
