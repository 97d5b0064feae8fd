// The draw_* built-ins of shapes, clears, circle precision and the script-
// built primitive: they read their arguments and call the primitive layer.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

namespace {

using Args = RValue*;

// Each built-in checks its argument count, reads its arguments through F, C, Positive or the Arg
// getters, and passes them to a GR_ function, drawing nothing if the count check fails. Scripts
// give coordinates first and colours and flags last, while the GR_ functions mostly want colours
// and flags first, so the indices are reordered in each call and need care when edited. Circle
// precision and the primitive being built are kept by the graphics layer, not here; a script
// primitive needs begin, then its vertices, then end.
float F(Args a, int i) { return Arg_GetFloat(a, i); }
// Goes through a signed 32-bit read and back, which keeps the bits: -1 becomes 0xFFFFFFFF.
uint32_t C(Args a, int i) { return static_cast<uint32_t>(Arg_GetInt32(a, i)); }
// Flags some shapes read as numbers: true above 0.
bool Positive(Args a, int i) { return Arg_GetReal(a, i) > 0; }

void F_DrawClear(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    // The top byte is forced to full alpha whatever the script passed: 0x0000FF becomes
    // 0xFF0000FF. draw_clear_alpha is the variant that lets the script choose.
    GR_Draw_Clear(C(a, 0) | 0xFF000000u);
}

void F_DrawClearAlpha(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    // The alpha travels as a separate float, so no alpha bits are set in the colour here.
    GR_Draw_ClearAlpha(C(a, 0), F(a, 1));
}

void F_DrawClearDepth(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1, 1, "draw_clear_depth() - should be passed a single parameter")) return;
    const float depth = F(a, 0);
    // Drawing still waiting in the batch must go out before the clear; otherwise it would be drawn
    // after it and be tested against the new depth.
    Graphics::Flush();
    Graphics::Clear(0, 0, 2, depth);
}

void F_DrawClearStencil(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1, 1, "draw_clear_stencil() - should be passed a single parameter")) return;
    GR_Draw_ClearStencil(Arg_GetInt32(a, 0));
}

// The count is tested before the kind, so a trailing argument that was left out is not read. An
// explicit undefined is treated the same, which lets a script clear only the stencil with
// (undefined, undefined, undefined, 1).
bool Supplied(int argc, Args a, int i) { return i < argc && (a[i].kind & KIND_MASK) != KIND_UNDEFINED; }

void F_DrawClearExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    const bool hasColour = Supplied(argc, a, 0), hasAlpha = Supplied(argc, a, 1);
    const bool hasDepth = Supplied(argc, a, 2), hasStencil = Supplied(argc, a, 3);
    // Colour and alpha are packed into one value, so one without the other is an error. Both
    // checks return before anything is cleared.
    if (hasColour && !hasAlpha) {
        RuntimeError_Report("draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
        return;
    }
    if (hasAlpha && !hasColour) {
        RuntimeError_Report("draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
        return;
    }
    // The zeros used for missing parts are only fillers; the has flags passed along tell the clear
    // which parts to apply. Testing each flag first also keeps the getters away from missing
    // arguments.
    const uint32_t colour = hasColour ? GR_ColourWithAlpha(C(a, 0), Alpha_ToByte(F(a, 1))) : 0;
    const float depth = hasDepth ? F(a, 2) : 0;
    const int stencil = hasStencil ? Arg_GetInt32(a, 3) : 0;
    // The stencil goes before the depth in this call, the reverse of the script's order.
    GR_Draw_ClearExt(hasColour, colour, hasDepth, hasStencil, stencil, depth);
}

void F_DrawPoint(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    GR_Draw_Point(F(a, 0), F(a, 1));
}

void F_DrawPointColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    GR_Draw_PointColour(C(a, 2), F(a, 0), F(a, 1));
}

void F_DrawLine(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 4)) return;
    GR_Draw_Line(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_DrawLineWidth(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    GR_Draw_LineWidth(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

void F_DrawLineColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 6)) return;
    // The colours follow the four coordinates at 4 and 5.
    GR_Draw_LineColour(C(a, 4), C(a, 5), F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_DrawLineWidthColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    // The width takes index 4 here, which moves the colours to 5 and 6, one place later than in
    // draw_line_colour.
    GR_Draw_LineWidthColour(C(a, 5), C(a, 6), F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

void F_DrawRectangle(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    // The flag is the script's last argument but the first one of the call.
    GR_Draw_Rectangle(Arg_GetBool(a, 4), F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_DrawRectangleColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 9)) return;
    // The four colours at 4 to 7 are passed on in the order the script gave them, one for each
    // corner.
    GR_Draw_RectangleColour(C(a, 4), C(a, 5), C(a, 6), C(a, 7), Arg_GetBool(a, 8), F(a, 0), F(a, 1), F(a, 2),
                            F(a, 3));
}

void F_DrawRoundRect(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    // Both corner sizes are fixed at 10; draw_roundrect_ext lets the script set them.
    GR_Draw_RoundRect(Arg_GetBool(a, 4), F(a, 0), F(a, 1), F(a, 2), F(a, 3), 10, 10);
}

void F_DrawRoundRectExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    // The flag is read by Positive, so 0.25 already counts as set. The corner sizes sit at 4 and
    // 5, which pushes the flag to 6.
    GR_Draw_RoundRect(Positive(a, 6), F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5));
}

void F_DrawRoundRectColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    // Uses the same fixed corner size of 10 as draw_roundrect, so the colours can follow the
    // coordinates directly at 4 and 5.
    GR_Draw_RoundRectColourAlpha(C(a, 4), C(a, 5), Arg_GetBool(a, 6), F(a, 0), F(a, 1), F(a, 2), F(a, 3), 10, 10);
}

void F_DrawRoundRectColourExt(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 9)) return;
    // The corner sizes at 4 and 5 come before the colours, which therefore move to 6 and 7, and
    // the flag to 8.
    GR_Draw_RoundRectColourAlpha(C(a, 6), C(a, 7), Arg_GetBool(a, 8), F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4),
                                 F(a, 5));
}

void F_DrawTriangle(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    // Like draw_roundrect_ext, this takes any flag above 0 as set, while the coloured triangle
    // reads its flag with Arg_GetBool.
    GR_Draw_Triangle(Positive(a, 6), F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5));
}

void F_DrawTriangleColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 10)) return;
    // Three points fill 0 to 5, so the colours, one for each point, start at 6.
    GR_Draw_TriangleColour(C(a, 6), C(a, 7), C(a, 8), Arg_GetBool(a, 9), F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4),
                           F(a, 5));
}

void F_DrawCircle(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 4)) return;
    GR_Draw_Circle(Arg_GetBool(a, 3), F(a, 0), F(a, 1), F(a, 2));
}

void F_DrawCircleColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 6)) return;
    // The radius is argument 2, so the two colours start at 3; the ellipse has four coordinates
    // and its colours start at 4.
    GR_Draw_CircleColour(C(a, 3), C(a, 4), Arg_GetBool(a, 5), F(a, 0), F(a, 1), F(a, 2));
}

void F_DrawEllipse(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    GR_Draw_Ellipse(Arg_GetBool(a, 4), F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_DrawEllipseColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 7)) return;
    GR_Draw_EllipseColourAlpha(C(a, 4), C(a, 5), Arg_GetBool(a, 6), F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_DrawArrow(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    GR_Draw_Arrow(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}

void F_DrawButton(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    GR_Draw_Button(Arg_GetBool(a, 4), F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_DrawHealthbar(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 11)) return;
    // The script gives only the two end colours. The call also needs one for the middle, which is
    // merged from both at weight 0.5 and passed between them.
    const uint32_t min = C(a, 6), max = C(a, 7);
    GR_Draw_Healthbar(C(a, 5), min, GR_MergeColour(min, max, 0.5f), max, Arg_GetInt32(a, 8), Arg_GetBool(a, 9),
                      F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), Arg_GetBool(a, 10));
}

// Absolute draws the path where it lies; otherwise it starts at (x, y).
void F_DrawPath(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 4)) return;
    // The reference is resolved against the current number of paths, and the null test after it
    // covers an index that has no path.
    const CPath* path = Path_Get(Arg_GetRefBounded(a, 0, REFKIND_PATH, Path_Count(), nullptr, true, true));
    if (path == nullptr) {
        RuntimeError_Report("Trying to drawn non-existing path.");
        return;
    }
    if (Arg_GetBool(a, 3)) {
        // The x and y arguments are not read in this case; the zeros only fill the call.
        path->Draw(true, 0, 0);
    } else {
        path->Draw(false, F(a, 1), F(a, 2));
    }
}

void F_DrawSetCirclePrecision(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    GR_SetCirclePrecision(Arg_GetInt32(a, 0));
}

void F_DrawGetCirclePrecision(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, GR_GetCirclePrecision());
}

void F_DrawPrimitiveBegin(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    // The -1 stands where draw_primitive_begin_texture passes a texture, so this primitive has
    // none.
    GR_Primitive_Begin(Arg_GetInt32(a, 0), -1);
}

void F_DrawPrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    // The texture may come as a pointer or as a number, so it is read by a getter that takes both.
    GR_Primitive_Begin(Arg_GetInt32(a, 0), Arg_GetPtrOrInt(a, 1));
}

void F_DrawPrimitiveEnd(RValue&, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    GR_Primitive_End();
}

void F_DrawVertex(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    GR_Primitive_Vertex(F(a, 0), F(a, 1));
}

void F_DrawVertexColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 4)) return;
    // The colour comes before the alpha in the script, at 2 and 3, but is the first argument of
    // the call while the alpha stays last.
    GR_Primitive_VertexColour(C(a, 2), F(a, 0), F(a, 1), F(a, 3));
}

void F_DrawVertexTexture(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 4)) return;
    // The first two arguments are the position and the last two the texture coordinates.
    GR_Primitive_VertexTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}

void F_DrawVertexTextureColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 6)) return;
    // The texture coordinates at 2 and 3 push the colour to 4 and the alpha to 5.
    GR_Primitive_VertexTextureColour(C(a, 4), F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 5));
}

// A fixed count here must equal the one its function passes to Arg_CheckCount. draw_clear_ext has
// -1 because each of its four arguments may be left out. The colour and color spellings are
// separate entries for the same function, so a change to one needs the same change to the other.
constexpr BuiltinTableEntry DRAW_BUILTINS[] = {
    {"draw_clear", F_DrawClear, 1},
    {"draw_clear_alpha", F_DrawClearAlpha, 2},
    {"draw_clear_depth", F_DrawClearDepth, 1},
    {"draw_clear_stencil", F_DrawClearStencil, 1},
    {"draw_clear_ext", F_DrawClearExt, -1},
    {"draw_point", F_DrawPoint, 2},
    {"draw_point_colour", F_DrawPointColour, 3},
    {"draw_point_color", F_DrawPointColour, 3},
    {"draw_line", F_DrawLine, 4},
    {"draw_line_width", F_DrawLineWidth, 5},
    {"draw_line_colour", F_DrawLineColour, 6},
    {"draw_line_color", F_DrawLineColour, 6},
    {"draw_line_width_colour", F_DrawLineWidthColour, 7},
    {"draw_line_width_color", F_DrawLineWidthColour, 7},
    {"draw_rectangle", F_DrawRectangle, 5},
    {"draw_rectangle_colour", F_DrawRectangleColour, 9},
    {"draw_rectangle_color", F_DrawRectangleColour, 9},
    {"draw_roundrect", F_DrawRoundRect, 5},
    {"draw_roundrect_ext", F_DrawRoundRectExt, 7},
    {"draw_roundrect_colour", F_DrawRoundRectColour, 7},
    {"draw_roundrect_color", F_DrawRoundRectColour, 7},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 9},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 9},
    {"draw_triangle", F_DrawTriangle, 7},
    {"draw_triangle_colour", F_DrawTriangleColour, 10},
    {"draw_triangle_color", F_DrawTriangleColour, 10},
    {"draw_circle", F_DrawCircle, 4},
    {"draw_circle_colour", F_DrawCircleColour, 6},
    {"draw_circle_color", F_DrawCircleColour, 6},
    {"draw_ellipse", F_DrawEllipse, 5},
    {"draw_ellipse_colour", F_DrawEllipseColour, 7},
    {"draw_ellipse_color", F_DrawEllipseColour, 7},
    {"draw_arrow", F_DrawArrow, 5},
    {"draw_button", F_DrawButton, 5},
    {"draw_healthbar", F_DrawHealthbar, 11},
    {"draw_path", F_DrawPath, 4},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
    {"draw_get_circle_precision", F_DrawGetCirclePrecision, 0},
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
    {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
    {"draw_vertex", F_DrawVertex, 2},
    {"draw_vertex_colour", F_DrawVertexColour, 4},
    {"draw_vertex_color", F_DrawVertexColour, 4},
    {"draw_vertex_texture", F_DrawVertexTexture, 4},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6},
};

}  // namespace

// Until this has run, scripts cannot reach these functions by name.
void Draw_RegisterBuiltins() { Builtin_RegisterTable(DRAW_BUILTINS); }
