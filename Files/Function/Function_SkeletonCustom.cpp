// Skin objects, custom attachments made from sprite frames, self's slot
// listing and the frames of an animation's events. Each reads its arguments
// and calls self's player.
#include "Files/Function/Function_SkeletonCustom.h"

#include <string>
#include <vector>

#include "Files/Animation/SkeletonDraw.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Animation/SkeletonSkin.h"
#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/SpriteArgs.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"

namespace {

CSkeletonPlayer* SkinSelfPlayer(CInstance* self) {
    Arg_RequireInstanceSelf(self);
    return Arg_SelfIsInstance(self) ? self->GetSkeletonPlayer() : nullptr;
}

bool SkeletonArgIsMinusOne(const RValue& v) {
    const uint32_t kind = v.kind & KIND_MASK;
    return (kind == KIND_NUMBER && v.real == -1) || (kind == KIND_INT32 && v.v32 == -1) ||
           (kind == KIND_INT64 && v.v64 == -1);
}

// The create and replace families: the sprite and frame first; a missing
// sprite or a negative frame does nothing, a sprite that is not a bitmap
// says so.
void AttachmentFromSprite(RValue& result, CInstance* self, RValue* args, bool coloured, bool replace) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SkinSelfPlayer(self);
    if (player == nullptr) return;
    const CSprite* sprite = SpriteArgSprite(args, 1, SPRITE_ARG_TYPE_ONLY);
    const int32_t frame = Arg_GetInt32(args, 2);
    if (sprite == nullptr || frame < 0) return;
    if (sprite->kind != SPRITE_BITMAP) {
        g_RunnerConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                                sprite->name != nullptr ? sprite->name : "");
        return;
    }
    const char* name = Arg_GetString(args, 0);
    const float x = Arg_GetFloat(args, 3), y = Arg_GetFloat(args, 4);
    const float xScale = Arg_GetFloat(args, 5), yScale = Arg_GetFloat(args, 6), rotation = Arg_GetFloat(args, 7);
    const uint32_t colour = coloured ? static_cast<uint32_t>(Arg_GetInt32(args, 8)) : 0xFFFFFFFFu;
    const float alpha = coloured ? Arg_GetFloat(args, 9) : 1.0f;
    player->CreateAttachmentFromSprite(name, sprite, frame, colour, replace, x, y, xScale, yScale, rotation, alpha);
    RValue_InitReal(&result, 1);
}

}  // namespace

void F_SkeletonAnimationGetEventFrames(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    std::vector<double> frames;
    if (CSkeletonPlayer* player = SkinSelfPlayer(self))
        frames = player->GetEventFrames(Arg_GetString(args, 0), Arg_GetString(args, 1));
    if (frames.empty()) frames.push_back(-1);
    RValue_NewSizedArray(&result, static_cast<int32_t>(frames.size()));
    for (size_t i = 0; i < frames.size(); ++i) RValue_InitReal(&result.arr->items[i], frames[i]);
}

void F_SkeletonSkinSet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SkinSelfPlayer(self);
    if (player == nullptr) return;
    if (RValue_IsObject(&args[0]) && args[0].obj != nullptr && args[0].obj->objectKind == OBJKIND_SKELETONSKIN) {
        player->SetSkinObject(static_cast<CSkeletonSkin*>(args[0].obj));
        return;
    }
    player->SetSkinByName(Arg_GetString(args, 0));
    RValue_InitReal(&result, 1);
}

void F_SkeletonSkinCreate(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitUndefined(&result);
    CSkeletonPlayer* player = SkinSelfPlayer(self);
    if (player == nullptr) return;
    const char* name = Arg_GetString(args, 0);
    if ((args[1].kind & KIND_MASK) != KIND_ARRAY) {
        RuntimeError_Report("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array",
                            RValue_KindName(&args[1]));
        return;
    }
    std::vector<std::string> names;
    RValueArray* array = args[1].arr;
    for (int32_t i = 0; array != nullptr && i < array->Length(); ++i) {
        RValue* element = array->ElementAt(i);
        if ((element->kind & KIND_MASK) != KIND_STRING) {
            RuntimeError_Report("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String",
                                i, RValue_KindName(element));
            continue;
        }
        const char* text = Arg_GetString(array->ElementAt(i), 0);
        names.emplace_back(text != nullptr ? text : "");
    }
    CSkeletonSkin* skin = player->CreateSkin(name, names);
    result.obj = skin;
    result.flags = 0;
    result.kind = KIND_OBJECT;
}

// A name, -1 for none, or a sprite: the sprite's frame 0 made into a custom
// attachment named after the sprite the first time the slot asks for it.
void F_SkeletonAttachmentSet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SkinSelfPlayer(self);
    if (player == nullptr) return;
    const char* slot = Arg_GetString(args, 0);
    if ((args[1].kind & KIND_MASK) == KIND_STRING) {
        player->SetAttachment(slot, Arg_GetString(args, 1));
    } else if (SkeletonArgIsMinusOne(args[1])) {
        player->SetAttachment(slot, nullptr);
    } else {
        const CSprite* sprite = SpriteArgSprite(args, 1, SPRITE_ARG_TYPE_ONLY);
        if (sprite == nullptr) return;
        const std::string name = sprite->name != nullptr ? sprite->name : "";
        if (!player->FindAttachment(slot, name.c_str(), false))
            player->CreateAttachmentFromSprite(name.c_str(), sprite, 0, 0xFFFFFFFFu, false,
                                               static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin),
                                               1, 1, 0, 1);
        player->SetAttachment(slot, name.c_str());
    }
    RValue_InitReal(&result, 1);
}

void F_SkeletonAttachmentCreate(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    AttachmentFromSprite(result, self, args, false, false);
}
void F_SkeletonAttachmentCreateColour(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    AttachmentFromSprite(result, self, args, true, false);
}
void F_SkeletonAttachmentReplace(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    AttachmentFromSprite(result, self, args, false, true);
}
void F_SkeletonAttachmentReplaceColour(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    AttachmentFromSprite(result, self, args, true, true);
}

void F_SkeletonAttachmentDestroy(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitUndefined(&result);
    CSkeletonPlayer* player = SkinSelfPlayer(self);
    if (player == nullptr) return;
    const char* name = Arg_GetString(args, 0);
    if (!player->DestroyCustomAttachment(name))
        g_RunnerConsole->Output("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n",
                                name != nullptr ? name : "");
}

void F_SkeletonAttachmentExists(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitUndefined(&result);
    if (CSkeletonPlayer* player = SkinSelfPlayer(self))
        RValue_InitBool(&result, player->FindAttachment(nullptr, Arg_GetString(args, 0), true));
}

void F_SkeletonSlotDataInstance(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (!Arg_SelfIsInstance(self)) return;
    CDS_List* list = DS_GetList(Arg_GetInt32(args, 0));
    if (list == nullptr) return;
    if (CSkeletonPlayer* player = self->GetSkeletonPlayer()) player->ListSlotDataInstance(list);
    RValue_InitReal(&result, 1);
}

// Registered with 4 arguments while it reads 11: each one past the count
// given takes its default (no name, frame 0, at the origin, unscaled,
// unturned, white, opaque).
void F_DrawSkeletonInstance(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    auto number = [&](int i, double fallback) { return i < argc ? Arg_GetFloat(args, i) : static_cast<float>(fallback); };
    const int32_t id = argc > 0 ? Arg_GetInt32(args, 0) : -1;
    CInstance* instance = id >= 0 ? InstanceIdMap_Find(id) : nullptr;
    if (instance == nullptr) {
        g_RunnerConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonPlayer* player = instance->GetSkeletonPlayer();
    if (player == nullptr) {
        g_RunnerConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (sprite == nullptr || sprite->kind != SPRITE_SKELETON) return;
    const char* animation = argc > 1 ? Arg_GetString(args, 1) : nullptr;
    const char* skin = argc > 2 ? Arg_GetString(args, 2) : nullptr;
    const uint32_t colour = argc > 9 ? static_cast<uint32_t>(Arg_GetInt32(args, 9)) : 0xFFFFFFu;
    Skeleton_DrawInstanceCopy(sprite, *player, animation, skin, colour, number(3, 0), number(4, 0), number(5, 0),
                              number(6, 1), number(7, 1), number(8, 0), number(10, 1));
}
