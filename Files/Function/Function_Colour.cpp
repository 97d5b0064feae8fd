// Colour built-ins: building and taking apart colours, the draw colour and
// alpha, single pixels read back from the current target and screenshots.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/View.h"
#include "Files/Platform/PNGWrite.h"
#include "Files/Support/Support_Colour.h"
#include "Linux/LinuxWindow.h"
#include "Platform/MemoryManager.h"

namespace {

using Args = RValue*;

// The int32 is reinterpreted as unsigned with all 32 bits kept, so -1 becomes 0xFFFFFFFF. Nothing
// is masked here; a caller that wants only the 24 colour bits has to do that itself.
uint32_t C(Args a, int i) { return static_cast<uint32_t>(Arg_GetInt32(a, i)); }

void F_MakeColourRGB(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    // Parts out of range are not masked: (256, 0, 0) reads back as green 1.
    const int64_t r = Arg_GetInt32(a, 0), g = Arg_GetInt32(a, 1), b = Arg_GetInt32(a, 2);
    // Red sits in the lowest byte: (10, 20, 30) gives 10 + 5120 + 1966080 = 1971210. The parts are
    // int64 because an int32 blue times 65536 can pass the int32 range; the sum still fits a
    // double exactly.
    RValue_InitReal(&result, static_cast<double>(r + g * 256 + b * 65536));
}

void F_MakeColourHSV(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    // Unlike the RGB parts above, these go through Colour_ClampHSV before they are turned into a
    // colour.
    const HSV hsv = Colour_ClampHSV(Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), Arg_GetFloat(a, 2));
    RValue_InitReal(&result, Colour_FromHSV(hsv));
}

void F_ColourGetRed(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, Colour_GetRed(C(a, 0)));
}

void F_ColourGetGreen(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, Colour_GetGreen(C(a, 0)));
}

void F_ColourGetBlue(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, Colour_GetBlue(C(a, 0)));
}

// Hue, saturation and value each convert the whole colour and keep one field, so a script that
// reads all three pays for three conversions.
void F_ColourGetHue(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, Colour_ToHSV(C(a, 0)).hue);
}

void F_ColourGetSaturation(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, Colour_ToHSV(C(a, 0)).saturation);
}

void F_ColourGetValue(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, Colour_ToHSV(C(a, 0)).value);
}

void F_MergeColour(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 3)) return;
    // The amount is passed on as the script gave it; no range is applied at this level.
    RValue_InitReal(&result, Colour_Merge(C(a, 0), C(a, 1), Arg_GetFloat(a, 2)));
}

void F_DrawSetColour(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    GR_SetDrawColour(C(a, 0));
}

void F_DrawSetAlpha(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    GR_SetDrawAlpha(Arg_GetFloat(a, 0));
}

void F_DrawGetColour(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    // The setter hands over all 32 bits, so the top byte is dropped here: a stored 0xFF0000FF
    // reads back as 255, and the result stays within 0 to 16777215.
    RValue_InitReal(&result, GR_GetDrawColour() & 0xFFFFFFu);
}

void F_DrawGetAlpha(RValue& result, CInstance*, CInstance*, int argc, Args) {
    if (!Arg_CheckCount(argc, 0)) return;
    RValue_InitReal(&result, GR_GetDrawAlpha());
}

// The pixel a room position lands on through the view being drawn; a
// position outside any drawn view is only rounded.
void ReadPixelAt(RValue& result, Args a) {
    int32_t x = 0, y = 0;
    GR_Room_ToWindowThroughView(Graphics_ViewCurrent, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), &x, &y);
    GR_ReadPixel(x, y, &result);
}

// Trims what ReadPixelAt left in the result: a number keeps its low 24 bits, and an array is set
// to three entries. A result of another kind passes through as it is.
void F_DrawGetPixel(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    ReadPixelAt(result, a);
    if (RValue_IsNumber(&result)) {
        // The step through int64 matters, because a pixel with its top byte set, such as
        // 4278190335 (0xFF0000FF), does not fit an int32. Masked, it becomes 255.
        RValue_InitReal(&result, static_cast<double>(static_cast<int64_t>(result.real) & 0xFFFFFF));
    } else if (RValue_Kind(&result) == KIND_ARRAY) {
        Array_Resize(result.arr, 3);
    }
}

// The untrimmed form: the result stays just as ReadPixelAt filled it, including what
// F_DrawGetPixel cuts off.
void F_DrawGetPixelExt(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 2)) return;
    ReadPixelAt(result, a);
}

// Reads the rectangle of the current target and writes it as an opaque PNG.
void SaveScreenRect(const char* name, int x, int y, int w, int h, const char* unsupported) {
    // Passed by address, so the read-back can replace it with the format it delivers. The test
    // below depends on that value, not on this starting one.
    int format = SURFACE_FORMAT_RGBA8;
    uint8_t* pixels = Graphics::ReadBackBufferPixels(x, y, w, h, &format);
    // Without pixels there is nothing to write or free, so the call ends with no file and no
    // report.
    if (pixels == nullptr) return;
    if (format == SURFACE_FORMAT_RGBA8) {
        // Four bytes a pixel with alpha last: for i = 2 the byte set is 11. The cast puts the
        // multiplication in size_t, which relies on both callers having turned away a w or h below
        // 1.
        for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) pixels[i * 4 + 3] = 0xFF;
        write_png_file(name, pixels, w, h);
    } else {
        // The caller's text serves as the format string, so it must contain exactly one %s, filled
        // with the format's name.
        RuntimeError_Report(unsupported, GR_Surface_FormatName(format));
    }
    // Reached for both formats, so the buffer is released whether or not a file was written.
    MemoryManager::Free(pixels);
}

// The window rectangle the application surface is shown in: letterbox bars
// are not part of the game's picture.
void F_ScreenSave(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 1)) return;
    const char* name = Arg_GetString(a, 0);
    // Both corners are cut to whole pixels before the size is taken: edges at 10.6 and 100.4 would
    // give x 10 and w 90.
    const AppSurfaceRect r = GR_GetAppSurfaceDrawRect();
    const int x = static_cast<int>(r.x1), y = static_cast<int>(r.y1);
    const int w = static_cast<int>(r.x2) - x, h = static_cast<int>(r.y2) - y;
    if (w < 1 || h < 1) return;
    SaveScreenRect(name, x, y, w, h, "screen_save() trying to save screen from surface with unsupported format %s");
}

void F_ScreenSavePart(RValue&, CInstance*, CInstance*, int argc, Args a) {
    if (!Arg_CheckCount(argc, 5)) return;
    const char* name = Arg_GetString(a, 0);
    int x = Arg_GetInt32(a, 1), y = Arg_GetInt32(a, 2), w = Arg_GetInt32(a, 3), h = Arg_GetInt32(a, 4);
    // The size must shrink before the origin is reset, since it needs the negative x: x = -10 with
    // w = 50 leaves x = 0 and w = 40, the part that is on screen.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    // A window that reports no size falls back to g_ClientSize, for width and height separately.
    const int clientW = Window_GetClientWidth() > 0 ? Window_GetClientWidth() : g_ClientSize.width;
    const int clientH = Window_GetClientHeight() > 0 ? Window_GetClientHeight() : g_ClientSize.height;
    // Uses the x already moved to 0 or more. An origin past the edge turns the size negative, as
    // with x = 700 in a 640 wide window (w = -60), and the test below then ends the call.
    if (w > clientW - x) w = clientW - x;
    if (h > clientH - y) h = clientH - y;
    if (w < 1 || h < 1) return;
    SaveScreenRect(name, x, y, w, h, "screen_save_part() trying to save screen from surface with unsupported format %s");
}

// Both spellings of a name share one routine. The number is the argument count and matches the
// routine's own Arg_CheckCount, so change the two together.
constexpr BuiltinTableEntry COLOUR_BUILTINS[] = {
    {"make_colour_rgb", F_MakeColourRGB, 3},
    {"make_color_rgb", F_MakeColourRGB, 3},
    {"make_colour_hsv", F_MakeColourHSV, 3},
    {"make_color_hsv", F_MakeColourHSV, 3},
    {"colour_get_red", F_ColourGetRed, 1},
    {"color_get_red", F_ColourGetRed, 1},
    {"colour_get_green", F_ColourGetGreen, 1},
    {"color_get_green", F_ColourGetGreen, 1},
    {"colour_get_blue", F_ColourGetBlue, 1},
    {"color_get_blue", F_ColourGetBlue, 1},
    {"colour_get_hue", F_ColourGetHue, 1},
    {"color_get_hue", F_ColourGetHue, 1},
    {"colour_get_saturation", F_ColourGetSaturation, 1},
    {"color_get_saturation", F_ColourGetSaturation, 1},
    {"colour_get_value", F_ColourGetValue, 1},
    {"color_get_value", F_ColourGetValue, 1},
    {"merge_colour", F_MergeColour, 3},
    {"merge_color", F_MergeColour, 3},
    {"draw_set_colour", F_DrawSetColour, 1},
    {"draw_set_color", F_DrawSetColour, 1},
    {"draw_set_alpha", F_DrawSetAlpha, 1},
    {"draw_get_colour", F_DrawGetColour, 0},
    {"draw_get_color", F_DrawGetColour, 0},
    {"draw_get_alpha", F_DrawGetAlpha, 0},
    {"draw_getpixel", F_DrawGetPixel, 2},
    {"draw_getpixel_ext", F_DrawGetPixelExt, 2},
    {"screen_save", F_ScreenSave, 1},
    {"screen_save_part", F_ScreenSavePart, 5},
};

}  // namespace

// The one entry point of this group; the routines themselves are local and are reached through the
// table.
void Colour_RegisterBuiltins() { Builtin_RegisterTable(COLOUR_BUILTINS); }
