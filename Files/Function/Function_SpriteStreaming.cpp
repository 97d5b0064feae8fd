// sprite_prefetch, sprite_flush and their array forms: the texture pages of
// sprites made resident ahead of drawing, or released until drawn again.
// Vector sprites have no pages, and skeleton sprites cannot have a model
// here, so both are refused with their console lines.
//
// A sprite that does not exist answers -1 (failure), like every other
// refusal here: the not-found line is printed as always, but the call did
// nothing and says so.
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/ResourceBuiltins.h"
#include "Files/Function/TextureStreaming.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

int32_t StreamedSpriteArgument(RValue* args) {
    return Arg_GetRefBounded(args, 0, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false, false);
}

// The texture id of every frame that has a page entry.
template <typename Visit>
void ForEachFrameTexture(const CSprite& sprite, Visit visit) {
    for (int32_t frame = 0; frame < sprite.frameCount; ++frame) {
        const TPE* tpe = sprite.pageEntries != nullptr ? sprite.pageEntries[frame] : nullptr;
        if (tpe != nullptr) visit(tpe->textureId);
    }
}

// Makes every frame's page resident; answers the group of the last one.
int32_t PrefetchFrames(const CSprite& sprite) {
    int32_t group = -1;
    ForEachFrameTexture(sprite, [&group](int32_t id) {
        const int32_t pageGroup = TextureStreaming_Prefetch(id);
        if (pageGroup != -1) group = pageGroup;
    });
    return group;
}

void FlushFrames(const CSprite& sprite) { ForEachFrameTexture(sprite, TextureStreaming_Release); }

// The refusals shared by the four built-ins: true after printing the line
// for a vector or skeleton sprite. A skeleton sprite never has a model here.
bool StreamingRefused(const CSprite& sprite, const char* prefix, int32_t index) {
    if (sprite.kind == SPRITE_VECTOR) {
        g_RunnerConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", prefix, index);
        return true;
    }
    if (sprite.kind == SPRITE_SKELETON) {
        g_RunnerConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", prefix, index);
        return true;
    }
    return false;
}

void F_SpritePrefetch(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    const int32_t index = StreamedSpriteArgument(args);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        g_RunnerConsole->Output("sprite_prefetch: Sprite id %d not found\n", index);
        return;
    }
    if (StreamingRefused(*sprite, "sprite_prefetch", index)) return;
    TextureGroup_UpdateStatus(PrefetchFrames(*sprite));
    RValue_InitReal(&result, 0);
}

void F_SpriteFlush(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    const int32_t index = StreamedSpriteArgument(args);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        g_RunnerConsole->Output("sprite_flush: Sprite id %d not found\n", index);
        return;
    }
    Graphics::Flush();
    if (StreamingRefused(*sprite, "sprite_flush", index)) return;
    FlushFrames(*sprite);
    RValue_InitReal(&result, 0);
}

// The array forms: missing sprites are passed over, a refused one ends the
// walk with -1.
template <bool Prefetch>
void WalkSprites(RValue& result, RValue* args, const char* prefix) {
    RValue_InitReal(&result, -1);
    if (args[0].kind != KIND_ARRAY) {
        g_RunnerConsole->Output("%s: parameter should be array of sprite indices\n", prefix);
        return;
    }
    RValueArray* array = args[0].arr;
    if (array == nullptr) {
        g_RunnerConsole->Output("%s: array parameter invalid\n", prefix);
        return;
    }
    if (!Prefetch) Graphics::Flush();
    for (int32_t i = 0; i < array->length; ++i) {
        const int32_t index = StreamedSpriteArgument(&array->items[i]);
        const CSprite* sprite = Sprite_Get(index);
        if (sprite == nullptr) {
            g_RunnerConsole->Output("%s: Sprite id %d not found\n", prefix, index);
            continue;
        }
        if (StreamingRefused(*sprite, prefix, index)) return;
        if (Prefetch) TextureGroup_UpdateStatus(PrefetchFrames(*sprite));
        else FlushFrames(*sprite);
    }
    RValue_InitReal(&result, 0);
}

void F_SpritePrefetchMulti(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    WalkSprites<true>(result, args, "sprite_prefetch_multi");
}

void F_SpriteFlushMulti(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    WalkSprites<false>(result, args, "sprite_flush_multi");
}

constexpr BuiltinTableEntry SPRITE_STREAMING_BUILTINS[] = {
    {"sprite_prefetch", F_SpritePrefetch, 1},
    {"sprite_prefetch_multi", F_SpritePrefetchMulti, 1},
    {"sprite_flush", F_SpriteFlush, 1},
    {"sprite_flush_multi", F_SpriteFlushMulti, 1},
};

}  // namespace

void SpriteStreaming_RegisterBuiltins() { Builtin_RegisterTable(SPRITE_STREAMING_BUILTINS); }
