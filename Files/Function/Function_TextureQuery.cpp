// The sprite and texture query built-ins: a sprite frame's texture handle
// and texture coordinates, a sprite described as a struct, and the size,
// preloading and priority of the texture a handle designates.
#include <cmath>
#include <cstdint>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/DoubleTrunc.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/StructInit.h"
#include "Files/Function/Function_TextureQuery.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

// Sprite functions resolve argument 0 to a CSprite, and two of them wrap a frame number to pick
// one page entry. The address of that entry is the texture handle given to scripts, and the
// texture functions take such a handle back and pass it to the graphics code. TextureQuery_UVArray
// turns an entry into coordinates and is also called from outside for other queries. The sprite
// description is built from nested structs and arrays: each new struct is rooted while it is
// filled, stored in its parent, and then the local value is freed.
constexpr const char* kNoSprite = "Trying to get texture from non-existing sprite.";

// The sprite functions share this lookup, so they accept and refuse the same values.
int32_t SpriteArg(RValue* args) {
    return Arg_GetRefBounded(args, 0, REFKIND_SPRITE, Sprite_Count(), Sprite_Slots(), false, false);
}

// The sub-image argument truncated toward zero.
int32_t SubImageArg(RValue* args) { return Double_TruncToInt32(Arg_GetFloat(args, 1)); }

// A frame index wrapped into the frames, negative values upward.
int32_t WrapFrame(int32_t frame, int32_t count) {
    // A count of 0 answers 0 instead of dividing by it. With 4 frames, 5 gives 1, while -1 leaves
    // a remainder of -1 and becomes 3, the last frame.
    if (count <= 0) return 0;
    const int32_t r = frame % count;
    return r < 0 ? r + count : r;
}

// Page-entry fields are read as signed 16-bit numbers.
int32_t S16(uint16_t value) { return static_cast<int16_t>(value); }

void F_SpriteGetTexture(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CSprite* sprite = Sprite_Get(SpriteArg(args));
    const int32_t frame = SubImageArg(args);
    if (sprite == nullptr) {
        RuntimeError_Report(kNoSprite);
        return;
    }
    // The result is set before the report, so -1 is already in place when the error is raised. A
    // kind that is neither bitmap nor vector gets the skeleton wording.
    if (sprite->kind != SPRITE_BITMAP) {
        RValue_InitReal(&result, -1);
        RuntimeError_Report(sprite->kind == SPRITE_VECTOR ? "sprite_get_texture: not supported for vector sprites"
                                                          : "sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    // Once the array is known to exist and frameCount is positive, WrapFrame answers 0 to
    // frameCount - 1, so the index is in range whatever the script passed.
    const TPE* entry = sprite->pageEntries != nullptr && sprite->frameCount > 0
                           ? sprite->pageEntries[WrapFrame(frame, sprite->frameCount)]
                           : nullptr;
    // The handle is the address of the entry itself, not a texture id, or -1 in pointer form when
    // there is no entry.
    RValue_InitPtr(&result, entry != nullptr ? const_cast<TPE*>(entry) : reinterpret_cast<void*>(intptr_t{-1}));
}

void F_SpriteGetUVs(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    const CSprite* sprite = Sprite_Get(SpriteArg(args));
    int32_t frame = SubImageArg(args);
    // A negative sub-image means the calling instance's current frame, floored: an image index of
    // 2.7 gives 2. The argument was truncated toward zero before this test, so -0.5 has become 0
    // and selects frame 0. When self is not an instance the negative number goes on to WrapFrame,
    // and -1 picks the last frame.
    if (frame < 0 && Arg_SelfIsInstance(self)) frame = Double_TruncToInt32(std::floor(self->GetImageIndex()));
    if (sprite == nullptr) {
        RuntimeError_Report(kNoSprite);
        return;
    }
    if (sprite->kind != SPRITE_BITMAP) {
        RuntimeError_Report("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    const TPE* entry = sprite->pageEntries != nullptr && sprite->frameCount > 0
                           ? sprite->pageEntries[WrapFrame(frame, sprite->frameCount)]
                           : nullptr;
    // A null entry needs no branch of its own here, because TextureQuery_UVArray accepts one and
    // answers with its defaults.
    TextureQuery_UVArray(&result, entry);
}

// One frame's page entry as a struct.
void AddFrame(RValue* frames, int32_t index, const TPE* e) {
    RValue item;
    ZZObjectBase* s = Struct_NewPlain(&item);
    // Until the slot is written only the local item refers to the struct, so the root keeps it
    // from being collected while members are added.
    GCTempRoot root(s);
    // A missing entry still gives a struct with every member, the numbers 0 and the texture -1, so
    // scripts find the same shape for each frame.
    s->AddReal("x", e != nullptr ? S16(e->x) : 0);
    s->AddReal("y", e != nullptr ? S16(e->y) : 0);
    s->AddReal("w", e != nullptr ? S16(e->width) : 0);
    s->AddReal("h", e != nullptr ? S16(e->height) : 0);
    s->AddReal("x_offset", e != nullptr ? S16(e->xOffset) : 0);
    s->AddReal("y_offset", e != nullptr ? S16(e->yOffset) : 0);
    s->AddReal("crop_width", e != nullptr ? S16(e->cropWidth) : 0);
    s->AddReal("crop_height", e != nullptr ? S16(e->cropHeight) : 0);
    s->AddReal("original_width", e != nullptr ? S16(e->untrimmedWidth) : 0);
    s->AddReal("original_height", e != nullptr ? S16(e->untrimmedHeight) : 0);
    s->AddReal("texture", e != nullptr ? e->textureId : -1);
    Array_WriteSlot(frames, &item, nullptr, index);
    RValue_Free(&item);
}

// "messages" (every message of the sequence's message keyframes, keyframe
// by keyframe) and "frame_info" (the keyframes of its sprite-frames track,
// the first track), each undefined when there are none.
void AddSequenceMembers(ZZObjectBase* info, const CSequence* sequence) {
    RValue none;
    RValue_InitUndefined(&none);
    const CKeyFrameStore* events = sequence->messageEvents;
    if (events && events->count > 0) {
        RValue list;
        RValue_NewArray(&list);
        // The write position runs on across keyframes and channels, so skipped channels leave no
        // gaps in the list.
        int32_t at = 0;
        for (int32_t k = 0; k < events->count; ++k) {
            const KeyChannelMap* map = events->keys[k]->channels;
            for (int32_t e = 0; e < map->capacity; ++e) {
                // The map is walked by capacity, so unused slots turn up and are skipped by their
                // hash of 0. The key kind must be checked before the cast, which checks nothing
                // itself.
                if (map->entries[e].hash == 0 || !map->entries[e].value || map->entries[e].value->keyKind != KEY_MESSAGE)
                    continue;
                const auto* key = static_cast<const CMessageEventKey*>(map->entries[e].value);
                for (int32_t m = 0; m < key->messageCount; ++m) {
                    RValue item;
                    ZZObjectBase* s = Struct_NewPlain(&item);
                    GCTempRoot root(s);
                    // Messages of one keyframe share its frame number: two messages at frame 10
                    // give two items that both say 10.
                    s->AddReal("frame", events->keys[k]->frame);
                    s->AddString("message", key->messages[m] ? key->messages[m] : "");
                    Array_WriteSlot(&list, &item, nullptr, at++);
                    RValue_Free(&item);
                }
            }
        }
        // This is reached as soon as there is one keyframe, so keyframes without message keys give
        // a list with no items rather than undefined.
        info->AddValue("messages", &list);
        RValue_Free(&list);
    } else {
        info->AddValue("messages", &none);
    }
    CSequenceBaseTrack* first = sequence->firstTrack;
    // A first track of another type counts as having no frames, even when a sprite-frames track
    // comes after it.
    const CKeyFrameStore* frames =
        first && first->type == TRACK_SPRITEFRAMES ? CSequenceBaseTrack_GetFinalKeyframeStore(first) : nullptr;
    if (!frames || frames->count == 0) {
        info->AddValue("frame_info", &none);
        return;
    }
    RValue list;
    RValue_NewArray(&list);
    // Going down from the last keyframe lets the first write size the array, while writing to slot
    // k keeps the keyframes in order. With 3 keyframes the writes go to 2, 1 and 0.
    for (int32_t k = frames->count - 1; k >= 0; --k) {
        const Keyframe* keyframe = frames->keys[k];
        int32_t image = -1;
        // The image number also stops the scan: the first sprite-frame key with an index of 0 or
        // more ends it, and -1 remains when there is none.
        for (int32_t e = 0; e < keyframe->channels->capacity && image < 0; ++e) {
            const CTrackKeyBase* key = keyframe->channels->entries[e].value;
            if (keyframe->channels->entries[e].hash != 0 && key && key->keyKind == KEY_SPRITEFRAMES)
                image = static_cast<const CIndexTrackKey*>(key)->index;
        }
        RValue item;
        ZZObjectBase* s = Struct_NewPlain(&item);
        GCTempRoot root(s);
        s->AddReal("frame", keyframe->frame);
        s->AddReal("duration", keyframe->length);
        s->AddReal("image_index", image);
        Array_WriteSlot(&list, &item, nullptr, k);
        RValue_Free(&item);
    }
    info->AddValue("frame_info", &list);
    RValue_Free(&list);
}

void F_SpriteGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CSprite* sprite = Sprite_Get(SpriteArg(args));
    // An unknown sprite leaves the result untouched and raises no error, unlike in the two
    // functions above.
    if (sprite == nullptr) return;
    RValue info;
    ZZObjectBase* s = Struct_NewPlain(&info);
    GCTempRoot root(s);
    s->AddReal("width", sprite->width);
    s->AddReal("height", sprite->height);
    s->AddReal("xoffset", sprite->xOrigin);
    s->AddReal("yoffset", sprite->yOrigin);
    s->AddBool("transparent", sprite->transparent);
    s->AddBool("smooth", sprite->smooth);
    s->AddBool("preload", sprite->preload);
    s->AddReal("type", sprite->kind);
    s->AddReal("bbox_left", sprite->bbox.left);
    s->AddReal("bbox_top", sprite->bbox.top);
    s->AddReal("bbox_right", sprite->bbox.right);
    s->AddReal("bbox_bottom", sprite->bbox.bottom);
    s->AddString("name", sprite->name != nullptr ? sprite->name : "");
    // Only entry 0 decides whether the sprite has frames; a null entry further on is handled by
    // AddFrame.
    const bool hasFrames =
        sprite->kind == SPRITE_BITMAP && sprite->pageEntries != nullptr && sprite->frameCount > 0 &&
        sprite->pageEntries[0] != nullptr;
    // The condition groups as (not a bitmap, or hasFrames), so other kinds report frameCount as it
    // is and a bitmap without usable frames reports 0.
    s->AddReal("num_subimages", sprite->kind != SPRITE_BITMAP || hasFrames ? sprite->frameCount : 0);
    // A sprite whose frames come from a sequence plays at the sequence's speed.
    const CSequence* sequence = sprite->sequence;
    s->AddReal("frame_speed", sequence ? sequence->playbackSpeed : sprite->playbackSpeed);
    s->AddReal("frame_type", sequence ? sequence->playbackSpeedType : sprite->playbackSpeedType);
    s->AddBool("use_mask", sprite->collisionKind == COLLISION_PRECISE);
    s->AddBool("rotated_bounds", sprite->collisionKind == COLLISION_ROTATED_RECT);
    // The number of masks is kept in one of two fields, and masksBuiltHere tells which one
    // applies.
    s->AddReal("num_masks", sprite->masksBuiltHere ? sprite->maskCount : sprite->blockCount);
    // Other kinds get no frames member at all. A bitmap without frames gets an array with no
    // items, because the loop then starts at -1 and does not run.
    if (sprite->kind == SPRITE_BITMAP) {
        RValue frames;
        RValue_NewArray(&frames);
        // From the last frame, so that the first write sizes the array.
        for (int32_t i = hasFrames ? sprite->frameCount - 1 : -1; i >= 0; --i)
            AddFrame(&frames, i, sprite->pageEntries[i]);
        s->AddValue("frames", &frames);
        RValue_Free(&frames);
    }
    // The sprite's own nine-slice struct, shared: changes made through it
    // change the sprite.
    RValue none;
    RValue_InitUndefined(&none);
    if (sprite->nineSlice != nullptr) s->AddObject("nineslice", sprite->nineSlice);
    else s->AddValue("nineslice", &none);
    // Skeletons are not built, so their members read as a sprite without
    // them has them.
    if (sequence) {
        // Both branches define frame_info and messages, so a script can compare them with
        // undefined without first asking whether they exist.
        AddSequenceMembers(s, sequence);
    } else {
        s->AddValue("frame_info", &none);
        s->AddValue("messages", &none);
    }
    // The old result is freed before it is overwritten. Afterwards info is not freed, because
    // result has taken over its value.
    RValue_Free(&result);
    result = info;
}

void F_TextureGetWidth(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, GR_Texture_GetUVWidth(static_cast<intptr_t>(Arg_GetPtrOrInt(args, 0))));
}

void F_TextureGetHeight(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, GR_Texture_GetUVHeight(static_cast<intptr_t>(Arg_GetPtrOrInt(args, 0))));
}

// A page-entry handle names its entry's texture, not the low bits of its address.
void F_TexturePreload(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int id = GR_Texture_HandleId(static_cast<intptr_t>(Arg_GetPtrOrInt(args, 0)));
    // A handle that yields no texture id, seen as a negative number, is ignored without a report.
    if (id >= 0) GR_Texture_Preload(id);
}

void F_TextureSetPriority(RValue&, CInstance*, CInstance*, int, RValue* args) {
    const int id = GR_Texture_HandleId(static_cast<intptr_t>(Arg_GetPtrOrInt(args, 0)));
    // The priority is read as a whole number and only then made a float, so a fraction passed by
    // the script does not survive.
    const int32_t priority = Arg_GetInt32(args, 1);
    if (id >= 0) GR_Texture_SetPriority(id, static_cast<float>(priority));
}

// The counts are fixed, and the handlers depend on that: they read their arguments without looking
// at argc.
constexpr BuiltinTableEntry TEXTURE_QUERY_BUILTINS[] = {
    {"sprite_get_uvs", F_SpriteGetUVs, 2},
    {"sprite_get_texture", F_SpriteGetTexture, 2},
    {"sprite_get_info", F_SpriteGetInfo, 1},
    {"texture_get_width", F_TextureGetWidth, 1},
    {"texture_get_height", F_TextureGetHeight, 1},
    {"texture_preload", F_TexturePreload, 1},
    {"texture_set_priority", F_TextureSetPriority, 2},
};

}  // namespace

// The defaults stay unless both the entry and its texture page are found. With x 64, width 32 and
// an invTextureWidth of 1/256, left is 0.25 and right is 96/256 = 0.375. A crop width of 32 out of
// an untrimmed 40 gives a share of 0.8.
void TextureQuery_UVArray(RValue* result, const TPE* e) {
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    const TexturePage* page = e != nullptr ? GR_Texture_Get(e->textureId, false, false, false, true) : nullptr;
    if (page != nullptr) {
        // Single precision, as the texture coordinates of a draw are.
        uvs[0] = static_cast<float>(S16(e->x)) * page->invTextureWidth;
        uvs[1] = static_cast<float>(S16(e->y)) * page->invTextureHeight;
        // The sum is made in 32 bits before the conversion, so a far edge beyond the 16-bit range
        // is kept: 30000 + 10000 gives 40000.
        uvs[2] = static_cast<float>(S16(e->x) + S16(e->width)) * page->invTextureWidth;
        uvs[3] = static_cast<float>(S16(e->y) + S16(e->height)) * page->invTextureHeight;
        // The offsets stay in the entry's own units; unlike the four edges they are not scaled by
        // the texture size.
        uvs[4] = S16(e->xOffset);
        uvs[5] = S16(e->yOffset);
        // An entry without an untrimmed size is taken as untrimmed.
        const int32_t fullW = S16(e->untrimmedWidth), fullH = S16(e->untrimmedHeight);
        uvs[6] = fullW != 0 ? static_cast<double>(S16(e->cropWidth)) / fullW : 1.0;
        uvs[7] = fullH != 0 ? static_cast<double>(S16(e->cropHeight)) / fullH : 1.0;
    }
    // Eight numbers are written on every path, so users of the array can index it without checking
    // its length.
    CreateRealArray(result, 8, uvs);
}

void TextureQuery_RegisterBuiltins() { Builtin_RegisterTable(TEXTURE_QUERY_BUILTINS); }
