// The animated-GIF built-ins: open a GIF of a size, add surfaces as frames,
// save it to a buffer or a file of the save area.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/MiscRegistration.h"
#include "Files/Graphics/Surface.h"
#include "Files/Sprite/GifWriter.h"

namespace {

using Args = RValue*;

// The largest side the format can hold.
constexpr int32_t kMaxGifSide = 65535;

bool SideFits(int32_t side) { return side > 0 && side <= kMaxGifSide; }

// A GIF without two sides it can hold has no dimensions either.
void F_GifOpen(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    RValue_InitReal(&result, -1);
    const int32_t width = argc >= 2 ? Arg_GetInt32(a, 0) : 0;
    const int32_t height = argc >= 2 ? Arg_GetInt32(a, 1) : 0;
    if (!SideFits(width) || !SideFits(height)) {
        RuntimeError_Report("gif_open: must specify dimensions for gif");
        return;
    }
    const bool hasBackground = argc >= 3;
    const uint32_t background = hasBackground ? static_cast<uint32_t>(Arg_GetInt32(a, 2)) : 0;
    RValue_InitReal(&result, Gif_Open(width, height, hasBackground, background));
}

void F_GifAddSurface(RValue& result, CInstance*, CInstance*, int argc, Args a) {
    const int32_t gif = Arg_GetInt32(a, 0);
    const int32_t surface = Arg_GetRefValidated(a, 1, REFKIND_SURFACE, GR_Surface_IsValidRef, false, true);
    const int32_t delay = Arg_GetInt32(a, 2);
    const int32_t x = argc >= 5 ? Arg_GetInt32(a, 3) : 0;
    const int32_t y = argc >= 5 ? Arg_GetInt32(a, 4) : 0;
    const int32_t quality = argc >= 6 ? Arg_GetInt32(a, 5) : 1;
    RValue_InitReal(&result, Gif_AddSurface(gif, surface, delay, x, y, quality));
}

void F_GifSave(RValue& result, CInstance*, CInstance*, int, Args a) {
    const int32_t gif = Arg_GetInt32(a, 0);
    RValue_InitReal(&result, Gif_Save(gif, Arg_GetString(a, 1)));
}

void F_GifSaveBuffer(RValue& result, CInstance*, CInstance*, int, Args a) {
    RValue_InitReal(&result, Gif_SaveBuffer(Arg_GetInt32(a, 0)));
}

constexpr BuiltinTableEntry GIF_BUILTINS[] = {
    {"gif_add_surface", F_GifAddSurface, 3},
    {"gif_save", F_GifSave, 2},
    {"gif_save_buffer", F_GifSaveBuffer, 1},
    {"gif_open", F_GifOpen, -1},
};

}  // namespace

void Gif_RegisterBuiltins() { Builtin_RegisterTable(GIF_BUILTINS); }
