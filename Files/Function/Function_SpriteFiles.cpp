// Sprites from image files and back: sprite_add, sprite_add_ext,
// sprite_replace, sprite_save and sprite_save_strip, and sprite_delete.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/SpriteArgs.h"
#include "Files/Instance/SpriteInstancesDirty.h"
#include "Files/Platform/PNGWrite.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_LoadAsync.h"
#include "Files/Sprite/Sprite_Table.h"

namespace {

// Frame count, background and smoothing flags (integers counting as true
// above 0) and origin, from the arguments at `first` on.
SpriteLoadOptions ReadLoadOptions(RValue* args, int first, int32_t collisionKind) {
    // The five arguments must follow each other in this order. sprite_add passes first = 1 and so
    // reads args 1 to 5; sprite_replace has the index in front of the path, passes first = 2 and
    // reads args 2 to 6.
    SpriteLoadOptions options;
    options.frames = Arg_GetInt32(args, first);
    options.removeBackground = Arg_GetInt32(args, first + 1) > 0;
    options.smooth = Arg_GetInt32(args, first + 2) > 0;
    options.xOrigin = Arg_GetInt32(args, first + 3);
    options.yOrigin = Arg_GetInt32(args, first + 4);
    options.collisionKind = collisionKind;
    // Alpha is kept exactly when the background is not removed, so it must be set after
    // removeBackground has been read.
    options.keepAlpha = !options.removeBackground;
    return options;
}

// Writes the bitmap as a PNG file of the size given; a bitmap whose pixels
// cannot be had writes nothing and prints `failure` instead.
void WriteBitmapPNG(TBitmap* bitmap, const char* path, int32_t width, int32_t height, const char* failure) {
    // The pixels belong to the bitmap and are only borrowed until Unlock. The width and height
    // must not exceed those of the bitmap, because the writer takes that many pixels from this
    // pointer.
    const uint8_t* pixels = bitmap != nullptr ? bitmap->Lock(0, nullptr, nullptr) : nullptr;
    if (pixels != nullptr) {
        write_png_file(path, pixels, width, height);
    } else {
        g_RunnerConsole->Output("%s", failure);
    }
    // Comes after the write, which still reads the locked pixels.
    if (bitmap != nullptr) bitmap->Unlock();
}

constexpr const char* kSaveNoBitmap = "sprite_save() failed - no bitmap data available\n";
constexpr const char* kSaveStripNoBitmap = "sprite_save_strip() failed - Missing bitmap data\n";

}  // namespace

void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // -1 stands as the answer until the loader has given an index.
    RValue_InitRef(&result, REFKIND_SPRITE, -1);
    const char* path = Arg_GetString(args, 0);
    // The last value is the collision kind: sprite_add passes 0 where sprite_replace passes 1.
    const SpriteLoadOptions options = ReadLoadOptions(args, 1, 0);
    RValue_InitRef(&result, REFKIND_SPRITE, Sprite_Add(path, options));
}

void F_SpriteAddExt(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitRef(&result, REFKIND_SPRITE, -1);
    const char* path = Arg_GetString(args, 0);
    const int32_t frames = Arg_GetInt32(args, 1);
    const int32_t xOrigin = Arg_GetInt32(args, 2), yOrigin = Arg_GetInt32(args, 3);
    // This form has no background or smoothing flags; its fifth argument is a plain boolean handed
    // to the loader.
    RValue_InitRef(&result, REFKIND_SPRITE, Sprite_AddExt(path, frames, xOrigin, yOrigin, Arg_GetBool(args, 4)));
}

void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    RValue_InitRef(&result, REFKIND_SPRITE, -1);
    // A missing sprite answers -1 before the path and options are read, and no load is tried.
    if (Sprite_Get(index) == nullptr) return;
    const char* path = Arg_GetString(args, 1);
    const SpriteLoadOptions options = ReadLoadOptions(args, 2, 1);
    // The sprite's own reference: the replaced sprite is still that index,
    // whether or not the file could be loaded.
    RValue_InitRef(&result, REFKIND_SPRITE, index);
    // Instances are marked only when the content was really replaced; after a failed load they
    // have nothing new to pick up.
    if (Sprite_Replace(index, path, options)) Sprite_MarkInstancesDirty(index);
}

// Answers a plain number, not a reference: -1 when no such sprite exists, 1 when it was deleted
// and 0 when Sprite_Delete refused.
void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    if (Sprite_Get(index) == nullptr) {
        RValue_InitReal(&result, -1);
        return;
    }
    RValue_InitReal(&result, Sprite_Delete(index) ? 1 : 0);
}

void F_SpriteSave(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    const int32_t frame = Arg_GetInt32(args, 1);
    const char* path = Arg_GetString(args, 2);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    if (sprite->kind != SPRITE_BITMAP) {
        RuntimeError_Report("sprite_save: not supported for vector sprites");
        return;
    }
    // The frame bitmap is owned here and freed on return. It may be null, in which case the sizes
    // below become 0 and WriteBitmapPNG prints the message instead of writing.
    const std::unique_ptr<TBitmap> bitmap(sprite->GetFrameBitmap(frame));
    // The bitmap's own size: a frame bitmap smaller than the sprite must not
    // be read past its end.
    WriteBitmapPNG(bitmap.get(), path, bitmap != nullptr ? bitmap->GetWidth() : 0,
                   bitmap != nullptr ? bitmap->GetHeight() : 0, kSaveNoBitmap);
}

void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SpriteArg(args, 0, SPRITE_ARG_STRICT);
    const char* path = Arg_GetString(args, 1);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    if (sprite->kind != SPRITE_BITMAP) {
        RuntimeError_Report("sprite_save_strip: not supported for vector sprites");
        return;
    }
    // A sprite without frames ends the call quietly: no file and no console line.
    if (sprite->frameCount <= 0) return;
    // Multiplied in 64 bits so that a huge strip cannot wrap round. 40000 frames of 60000 pixels
    // make 2400000000, above the 32-bit limit of 2147483647; the strip is then asked for with
    // width 0, fails the size test below and is reported.
    const int64_t stripWidth = int64_t{sprite->frameCount} * sprite->width;
    CBitmap32 strip(stripWidth > INT32_MAX ? 0 : static_cast<int32_t>(stripWidth), sprite->height, 0);
    // The strip must have exactly the size asked for, since the row copies compute their offsets
    // from it.
    const bool sized = strip.IsValid() && strip.GetWidth() == stripWidth && strip.GetHeight() == sprite->height;
    for (int32_t i = 0; sized && i < sprite->frameCount; ++i) {
        // frameCount and the list of bitmaps can differ in length, so the index is checked against
        // the list before it is used.
        const CBitmap32* frame =
            static_cast<size_t>(i) < sprite->frameBitmaps.size() ? &sprite->frameBitmaps[static_cast<size_t>(i)] : nullptr;
        // One frame without pixels gives up the whole strip; the file is written only after the
        // loop, so no partial image appears.
        if (frame == nullptr || !frame->IsValid()) {
            g_RunnerConsole->Output("%s", kSaveStripNoBitmap);
            return;
        }
        // The smaller size wins. A frame 40 wide in a sprite 32 wide gives 32 pixels per row and
        // cannot spill into its neighbour's cell; a smaller frame fills only part of its cell.
        const int32_t rowPixels = std::min(frame->GetWidth(), sprite->width);
        const int32_t rows = std::min(frame->GetHeight(), sprite->height);
        // Copied row by row because strip and frame have different row lengths. With four frames
        // of width 32 the strip is 128 wide: row 3 of frame 2 goes to pixel 3 * 128 + 2 * 32 = 448
        // and comes from pixel 3 * 32 = 96, 32 * 4 = 128 bytes long.
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(strip.Pixels() + static_cast<int64_t>(y) * strip.GetWidth() + int64_t{i} * sprite->width,
                        frame->Pixels() + static_cast<int64_t>(y) * frame->GetWidth(),
                        static_cast<size_t>(rowPixels) * 4);
    }
    // A strip too large to hold, or without pixels to write, is reported
    // rather than dropped; nothing is written.
    if (!sized) {
        g_RunnerConsole->Output("%s", kSaveStripNoBitmap);
        return;
    }
    // A failed conversion needs no test here, as WriteBitmapPNG takes null and prints the message.
    const std::unique_ptr<TBitmap> bitmap(strip.ToTBitmap());
    WriteBitmapPNG(bitmap.get(), path, strip.GetWidth(), strip.GetHeight(), kSaveStripNoBitmap);
}
