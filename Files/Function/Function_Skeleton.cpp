// The skeleton built-ins: animations and tracks of self's player, skins by
// name, bones, bounds, drawing skeleton sprites and the name lists of a
// sprite (skin objects and custom attachments: Function_SkeletonCustom.cpp).
// Each reads its arguments and calls the player or the model.
#include <cmath>
#include <string>
#include <vector>

#include "Files/Animation/SkeletonDraw.h"
#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_SkeletonCustom.h"
#include "Files/Function/SpriteArgs.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Instance/CInstance.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"

namespace {

// Self's player; null (after the report when self is no instance) when
// there is none.
CSkeletonPlayer* SelfPlayer(CInstance* self) {
    // The report is asked for first, on each call, so even a plain getter run from something that
    // is no instance goes through it before falling back.
    Arg_RequireInstanceSelf(self);
    // Self is tested again because control can come back from the check above. Callers must expect
    // null in two cases: self is no instance, or the instance has no skeleton player.
    return Arg_SelfIsInstance(self) ? self->GetSkeletonPlayer() : nullptr;
}

// The text passes as a C string, so it would end at an embedded zero character.
void SetString(RValue& result, const std::string& text) { RValue_InitString(&result, text.c_str()); }

// A track's length in whole frames at the game speed, truncated.
double WholeTrackFrames(const CSkeletonPlayer* player, int32_t track) {
    // Only the whole part of the game speed counts, so a speed below 1 becomes 0 and is answered
    // with a length of 0 below.
    const double fps = std::trunc(FrameTimer::GetFPS());
    const std::string name = player->GetTrackAnimationName(track);
    // 0 means "no usable length": the track has no animation, or the speed truncates to nothing.
    // Both position built-ins test for it before they divide by the length or scale with it.
    if (name.empty() || fps <= 0) return 0;
    // Dividing by the exact speed and multiplying by the whole one rescales the length. At speed
    // 30.5, a duration of 61 frames gives 61 / 30.5 * 30 = 60.
    return std::trunc(player->GetTrackDurationFrames(nullptr, track) / FrameTimer::GetFPS() * fps);
}

// A false result on track 0 restarts the animation: self's image goes back
// to frame 0 with it.
void RestartOnTrack0(CInstance* self, CSkeletonPlayer* player, bool mixed, int32_t track) {
    // Tracks other than 0 never touch self's image index, so a change on an upper track leaves the
    // instance's own frame alone.
    if (mixed || track != 0) return;
    // The image index, its carry and the player's track frame are reset together. Resetting only
    // some of them would leave self and its player on different frames.
    self->SetImageIndex(0);
    self->i_framecarry = 0;
    player->SetTrackFrame(0, 0);
}

// Plays an animation on track 0, looping unless the second argument says otherwise. It answers 1
// once self has a player; the bool from SetAnimation only decides the restart and is not passed to
// the script.
void F_SkeletonAnimationSet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    // The fallback answer is written before anything can return early, so a call without a player
    // still leaves a defined result. The other handlers that begin this way rely on the same
    // order.
    RValue_InitReal(&result, 0);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const char* name = Arg_GetString(args, 0);
    const bool loop = argc > 1 ? Arg_GetBool(args, 1) : true;
    // SetAnimation runs while the arguments are evaluated, so the new animation is already in
    // place when RestartOnTrack0 rewinds the track.
    RestartOnTrack0(self, player, player->SetAnimation(name, loop, self), 0);
    RValue_InitReal(&result, 1);
}

// Same as the plain setter for a chosen track, but the answer without a player is -1 instead of 0.
// The loop flag moves to the third argument and again defaults to true.
void F_SkeletonAnimationSetExt(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const char* name = Arg_GetString(args, 0);
    const int32_t track = Arg_GetInt32(args, 1);
    const bool loop = argc > 2 ? Arg_GetBool(args, 2) : true;
    // The track goes to both calls: one changes its animation, the other rewinds only if it is
    // track 0.
    RestartOnTrack0(self, player, player->SetTrackAnimation(name, track, loop, self), track);
    RValue_InitReal(&result, 1);
}

// Reads track 0 only and answers an empty string when self has no player.
void F_SkeletonAnimationGet(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    SetString(result, "");
    if (CSkeletonPlayer* player = SelfPlayer(self)) SetString(result, player->GetTrackAnimationName(0));
}

void F_SkeletonAnimationGetExt(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    SetString(result, "");
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    // The track is read only when exactly one argument was passed; with any other count the answer
    // is for track 0.
    const int32_t track = argc == 1 ? Arg_GetInt32(args, 0) : 0;
    SetString(result, player->GetTrackAnimationName(track));
}

// Hands two animation names and a mix value to the player. The answer 1 says that a player was
// there, not that either name was found.
void F_SkeletonAnimationMix(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    player->SetMix(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetFloat(args, 2));
    RValue_InitReal(&result, 1);
}

// The answer is 0 whether or not a track was cleared. Only the track is required; by default
// nothing is reset and the mix is 0.
void F_SkeletonAnimationClear(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, 0);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const int32_t track = Arg_GetInt32(args, 0);
    const bool reset = argc > 1 ? Arg_GetBool(args, 1) : false;
    const float mix = argc > 2 ? Arg_GetFloat(args, 2) : 0;
    player->ClearTrack(track, reset, mix);
}

void F_SkeletonAnimationGetDuration(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    // The name is read only once a player is known to exist, so without one the argument is never
    // looked at and the answer stays 0.
    if (CSkeletonPlayer* player = SelfPlayer(self)) RValue_InitReal(&result, player->GetAnimationDuration(Arg_GetString(args, 0)));
}

void F_SkeletonAnimationGetFrames(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    if (CSkeletonPlayer* player = SelfPlayer(self)) RValue_InitReal(&result, player->GetAnimationFrames(Arg_GetString(args, 0)));
}

void F_SkeletonAnimationGetFrame(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const int32_t track = Arg_GetInt32(args, 0);
    // The player is posed from self before the track is read, so the frame belongs to the instance
    // as it is now. Reading first would give the state left by an earlier pose.
    player->PoseFromInstance(self);
    RValue_InitReal(&result, player->GetTrackFrame(track));
}

void F_SkeletonAnimationSetFrame(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    // The frame goes through as a float with no wrapping or clamping at this level, unlike the
    // position setter below. The answer stays 0 either way.
    player->SetTrackFrame(Arg_GetInt32(args, 0), Arg_GetFloat(args, 1));
}

// Gives the track's place as a fraction from 0 to 1, or -1 when there is no player or no usable
// length.
void F_SkeletonAnimationGetPosition(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const int32_t track = Arg_GetInt32(args, 0);
    // Posing comes before both the length and the frame are taken, so the two describe the same
    // state of the track.
    player->PoseFromInstance(self);
    const double L = WholeTrackFrames(player, track);
    if (L == 0) return;
    // The frame is cut to a whole number to match the whole length. With a length of 40, frame
    // 10.7 counts as 10 and answers 0.25.
    const double f = std::trunc(player->GetTrackFrame(track));
    // The clamp keeps the answer within 0 to 1 even when the track's frame lies past the whole
    // length, which truncation can shorten.
    RValue_InitReal(&result, std::fmin(1.0, std::fmax(0.0, f / L)));
}

// Turns a fraction into a whole frame of the track. Only the fractional part counts, so positions
// wrap: 1.25 means the same as 0.25, and 1.0 goes back to the start.
void F_SkeletonAnimationSetPosition(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const int32_t track = Arg_GetInt32(args, 0);
    const double position = Arg_GetFloat(args, 1);
    // The whole part is dropped but the sign stays: 1.25 gives 0.25, while -0.25 stays -0.25 and
    // is moved into range below.
    const double p = position - std::trunc(position);
    const double L = WholeTrackFrames(player, track);
    if (L == 0) return;
    // A negative fraction counts back from the end. With a length of 40, position -0.25 becomes
    // 0.75 and so frame 30.
    const double q = p < 0 ? p + 1 : p;
    double frame = std::trunc(L * q);
    // Written as a negated test so that a NaN, which fails every comparison, also ends up at frame
    // 0.
    if (!(frame >= 0)) frame = 0;
    // A tiny negative position can round to exactly 1 when 1 is added, giving a frame equal to the
    // length. The last valid frame is one less.
    if (frame > L - 1) frame = L - 1;
    player->SetTrackFrame(track, static_cast<float>(frame));
}

void F_SkeletonAnimationIsLooping(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, false);
    if (CSkeletonPlayer* player = SelfPlayer(self)) RValue_InitBool(&result, player->IsTrackLooping(Arg_GetInt32(args, 0)));
}

void F_SkeletonAnimationIsFinished(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, false);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const int32_t track = Arg_GetInt32(args, 0);
    // As in the frame getter, the pose is brought up to date first, so the finished test sees the
    // track as self has it now.
    player->PoseFromInstance(self);
    RValue_InitBool(&result, player->IsTrackFinished(track));
}

// Registered with two arguments it never reads.
void F_SkeletonSkinGet(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    SetString(result, "");
    if (CSkeletonPlayer* player = SelfPlayer(self)) SetString(result, player->GetSkinName());
}

// Registered with two arguments; the second is never read.
void F_SkeletonAttachmentGet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    SetString(result, "");
    if (CSkeletonPlayer* player = SelfPlayer(self)) SetString(result, player->GetAttachment(Arg_GetString(args, 0)));
}

void F_SkeletonCollisionDrawSet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    // The flag is stored on the player, so it applies to this instance alone and holds until
    // something sets it again.
    player->drawCollision = Arg_GetBool(args, 0);
    RValue_InitReal(&result, 1);
}

// The getter is a template argument, so the call is fixed at compile time. It must be a const
// member taking a name and an integer; the bone state getter also needs self and cannot go through
// here.
template <bool (CSkeletonPlayer::*Get)(const char*, int32_t) const>
void BoneDataGet(RValue& result, CInstance* self, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    // Three answers are possible: -1 without a player, 0 when the getter reports failure and 1
    // when it succeeds.
    RValue_InitReal(&result, (player->*Get)(Arg_GetString(args, 0), Arg_GetInt32(args, 1)) ? 1 : 0);
}

void F_SkeletonBoneDataGet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    BoneDataGet<&CSkeletonPlayer::GetBoneData>(result, self, args);
}

void F_SkeletonBoneDataSet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    RValue_InitReal(&result, player->SetBoneData(Arg_GetString(args, 0), Arg_GetInt32(args, 1)) ? 1 : 0);
}

// Unlike the bone data calls, this one passes self to the player along with the bone's name. The
// answers are the same: -1 without a player, otherwise 0 or 1.
void F_SkeletonBoneStateGet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    RValue_InitReal(&result, player->GetBoneState(self, Arg_GetString(args, 0), Arg_GetInt32(args, 1)) ? 1 : 0);
}

void F_SkeletonBoneStateSet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    RValue_InitReal(&result, player->SetBoneState(self, Arg_GetString(args, 0), Arg_GetInt32(args, 1)) ? 1 : 0);
}

void F_SkeletonSlotColourSet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSkeletonPlayer* player = SelfPlayer(self);
    if (player == nullptr) return;
    const char* slot = Arg_GetString(args, 0);
    // The colour is read as a signed integer and then cast, which keeps its bits: -1 becomes
    // 0xFFFFFFFF. Alpha is a separate argument and is set by its own call.
    player->SetSlotColour(slot, static_cast<uint32_t>(Arg_GetInt32(args, 1)));
    player->SetSlotAlpha(slot, Arg_GetFloat(args, 2));
    RValue_InitReal(&result, 1);
}

// Answers -1 without a player. Alpha is not part of this answer's arguments or call; the next
// built-in reads it.
void F_SkeletonSlotColourGet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (CSkeletonPlayer* player = SelfPlayer(self)) RValue_InitReal(&result, player->GetSlotColour(Arg_GetString(args, 0)));
}

void F_SkeletonSlotAlphaGet(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    if (CSkeletonPlayer* player = SelfPlayer(self)) RValue_InitReal(&result, player->GetSlotAlpha(Arg_GetString(args, 0)));
}

// The script gets an array of four numbers in every case, so it can index the result without
// checking it first. Without a player, or when the player has no box to give, all four are 0.
void F_SkeletonGetMinMax(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    float box[4] = {0, 0, 0, 0};
    if (CSkeletonPlayer* player = SelfPlayer(self))
        if (!player->GetMinMax(box[0], box[1], box[2], box[3])) box[0] = box[1] = box[2] = box[3] = 0;
    // The array must be sized before its items are written, since the loop stores straight into
    // them.
    RValue_NewSizedArray(&result, 4);
    for (int i = 0; i < 4; ++i) RValue_InitReal(&result.arr->items[i], box[i]);
}

void F_SkeletonGetNumBounds(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    RValue_InitReal(&result, 0);
    if (CSkeletonPlayer* player = SelfPlayer(self)) RValue_InitReal(&result, player->GetNumBounds());
}

// [point count, attachment name, x0, y0, x1, y1, ...]; [0, ""] without it.
void F_SkeletonGetBounds(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    std::string name;
    std::vector<float> points;
    CSkeletonPlayer* player = SelfPlayer(self);
    // The index argument is read only when a player exists. The name and points are trusted only
    // if GetBounds returns true; otherwise the points are cleared so that leftovers cannot
    // lengthen the array.
    const bool found = player != nullptr && player->GetBounds(Arg_GetInt32(args, 0), name, points);
    if (!found) points.clear();
    // Two header items come before the coordinates. Three points make six floats, so the array has
    // eight items, item 0 holds 3, and point k sits at items 2 + 2k and 3 + 2k.
    RValue_NewSizedArray(&result, static_cast<int32_t>(2 + points.size()));
    RValue_InitReal(&result.arr->items[0], static_cast<double>(points.size() / 2));
    RValue_InitString(&result.arr->items[1], found ? name.c_str() : "");
    for (size_t i = 0; i < points.size(); ++i) RValue_InitReal(&result.arr->items[2 + i], points[i]);
}

// The slots under a point, front-most first, into the list; the result stays
// undefined (the list carries the answer).
void F_SkeletonFindSlot(RValue&, CInstance* self, CInstance*, int, RValue* args) {
    // Self is checked here directly instead of through SelfPlayer, because the list and the sprite
    // have to be examined before the player is fetched.
    Arg_RequireInstanceSelf(self);
    if (!Arg_SelfIsInstance(self)) return;
    const float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
    CDS_List* list = DS_GetList(Arg_GetInt32(args, 2));
    if (list == nullptr) return;
    CSprite* sprite = Sprite_Get(self->i_spriteindex);
    if (sprite == nullptr || sprite->kind != SPRITE_SKELETON) return;
    // Clearing waits until the list is live and the sprite is a skeleton. An earlier return leaves
    // the old contents alone, while a missing player or skeleton after this point leaves the list
    // empty.
    list->Clear();
    CSkeletonPlayer* player = self->GetSkeletonPlayer();
    if (player == nullptr || player->skeleton() == nullptr) return;
    double frame = self->GetImageIndex();
    const double L = player->GetTrackDurationFrames(sprite, 0);
    // The image index is wrapped into the track's length, and the second fmod handles negatives.
    // With a length of 10, frame 23 becomes 3, and -3 becomes -3 + 10 = 7. A length of 0 skips
    // this, so fmod never divides by zero.
    if (L > 0 && (frame < 0 || frame >= L)) frame = std::fmod(std::fmod(frame, L) + L, L);
    // Self stands in as the current draw instance while the pose is applied, and the earlier value
    // is put back straight after so that drawing already under way keeps its own.
    CInstance* previous = CurrentDrawInstance;
    CurrentDrawInstance = self;
    player->ApplyPose(self, nullptr, static_cast<float>(frame), self->i_x, self->i_y, self->i_imagescalex,
                      self->i_imagescaley, self->i_imageangle);
    CurrentDrawInstance = previous;
    std::vector<std::string> names;
    // The search must follow ApplyPose, which places the skeleton at self's position, scale and
    // angle; otherwise the point would be tested against an older pose.
    player->FindSlotsAt(px, py, names);
    for (const std::string& name : names) {
        RValue v;
        RValue_InitString(&v, name.c_str());
        list->Add(&v);
        // Each pass makes its own string value, so it is released before the next name.
        RValue_Free(&v);
    }
}

// The sprite argument when it is a skeleton sprite with a model, else null.
CSprite* SkeletonSprite(RValue* args, int index) {
    // A sprite of another kind gives null with no report from this function, whereas ListOfSprite
    // reports it. The draw built-ins need no model check of their own after this.
    CSprite* sprite = SpriteArgSprite(args, index, SPRITE_ARG_TYPE_ONLY);
    return sprite != nullptr && sprite->kind == SPRITE_SKELETON && sprite->skeletonModel != nullptr ? sprite : nullptr;
}

// Draws a skeleton sprite in one of two ways: through self's own player when the sprite is self's,
// or else with a given animation and skin. The answer is -1 even after a successful draw.
void F_DrawSkeleton(RValue& result, CInstance* self, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSprite* sprite = SkeletonSprite(args, 0);
    if (sprite == nullptr) return;
    const char* animation = Arg_GetString(args, 1);
    const char* skin = Arg_GetString(args, 2);
    const float frame = Arg_GetFloat(args, 3), x = Arg_GetFloat(args, 4), y = Arg_GetFloat(args, 5);
    const float xScale = Arg_GetFloat(args, 6), yScale = Arg_GetFloat(args, 7), angle = Arg_GetFloat(args, 8);
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt32(args, 9));
    const float alpha = Arg_GetFloat(args, 10);
    // An instance drawing its own sprite poses its own player.
    if (Arg_SelfIsInstance(self) && Sprite_Get(self->i_spriteindex) == sprite) {
        // Once the sprite is known to be self's, a missing player or skeleton ends the call; it
        // does not fall through to the general draw below.
        CSkeletonPlayer* player = self->GetSkeletonPlayer();
        if (player == nullptr || player->skeleton() == nullptr) return;
        // The animation is set only when a name is given and differs from the one on track 0, so
        // drawing the same animation each step does not set it again. The change is made on self's
        // player and outlasts this draw.
        if (animation != nullptr && *animation != '\0' && player->GetTrackAnimationName(0) != animation)
            player->SetAnimation(animation, true, nullptr);
        // An empty skin name keeps the player's present skin. A given one is applied on each call,
        // with no comparison first.
        if (skin != nullptr && *skin != '\0') player->SetSkinByName(skin);
        // The same swap as in the slot search: self is the current draw instance only while the
        // pose is made, and is already swapped out when Skeleton_Draw runs.
        CInstance* previous = CurrentDrawInstance;
        CurrentDrawInstance = self;
        player->ApplyPose(nullptr, sprite, frame, x, y, xScale, yScale, angle);
        CurrentDrawInstance = previous;
        Skeleton_Draw(*player->skeleton(), colour, alpha, angle, x, y);
        return;
    }
    // Empty names become null here, so the general draw sees a single form of "not given". Colour
    // comes before the frame in this call and alpha comes last, unlike the script's argument
    // order.
    Skeleton_DrawWithAnimation(sprite, animation != nullptr && *animation != '\0' ? animation : nullptr,
                               skin != nullptr && *skin != '\0' ? skin : nullptr, colour, frame, x, y, xScale,
                               yScale, angle, alpha);
}

// Takes the same eleven arguments as the frame version but with a time in seconds in the fourth
// place. It never looks at self, so a player's animation and skin are left unchanged.
void F_DrawSkeletonTime(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSprite* sprite = SkeletonSprite(args, 0);
    if (sprite == nullptr) return;
    const char* animation = Arg_GetString(args, 1);
    const char* skin = Arg_GetString(args, 2);
    const float seconds = Arg_GetFloat(args, 3), x = Arg_GetFloat(args, 4), y = Arg_GetFloat(args, 5);
    const float xScale = Arg_GetFloat(args, 6), yScale = Arg_GetFloat(args, 7), angle = Arg_GetFloat(args, 8);
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt32(args, 9));
    Skeleton_DrawAtTime(sprite, animation, skin, colour, seconds, x, y, xScale, yScale, angle, Arg_GetFloat(args, 10));
}

// The outline goes in the given colour; the draw colour is put back after.
void F_DrawSkeletonCollision(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    CSprite* sprite = SkeletonSprite(args, 0);
    if (sprite == nullptr) return;
    const char* animation = Arg_GetString(args, 1);
    // There is no skin argument, so the frame and everything after it sit one place earlier than
    // in the other draw calls, and no alpha is read.
    const float frame = Arg_GetFloat(args, 2), x = Arg_GetFloat(args, 3), y = Arg_GetFloat(args, 4);
    const float xScale = Arg_GetFloat(args, 5), yScale = Arg_GetFloat(args, 6), angle = Arg_GetFloat(args, 7);
    const uint32_t colour = static_cast<uint32_t>(Arg_GetInt32(args, 8));
    const uint32_t previous = GR_GetDrawColour();
    GR_SetDrawColour(colour);
    Skeleton_DrawCollisionBounds(sprite, animation, frame, x, y, xScale, yScale, angle);
    GR_SetDrawColour(previous);
}

void F_DrawEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, -1);
    // The switch is global, not per instance or sprite, so it holds for later skeleton drawing
    // until it is changed.
    g_SkeletonBlendModes = Arg_GetBool(args, 0);
}

void F_DrawGetEnableSkeletonBlendmodes(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitReal(&result, g_SkeletonBlendModes ? 1 : 0);
}

// A sprite's name list: the sprite must be a skeleton sprite, the list live.
void ListOfSprite(RValue& result, RValue* args, const char* notSkeleton,
                  void (CSkeletonModel::*fill)(CDS_List*) const, double done) {
    // -1 stands for every early exit: no sprite, a sprite of the wrong kind, or no such list. Only
    // the wrong kind is reported from here.
    RValue_InitReal(&result, -1);
    CSprite* sprite = SpriteArgSprite(args, 0, SPRITE_ARG_TYPE_ONLY);
    if (sprite == nullptr) return;
    if (sprite->kind != SPRITE_SKELETON || sprite->skeletonModel == nullptr) {
        // The message is passed as data to a fixed format, so a percent sign in it would print as
        // it stands.
        RuntimeError_Report("%s", notSkeleton);
        return;
    }
    CDS_List* list = DS_GetList(Arg_GetInt32(args, 1));
    if (list == nullptr) return;
    (sprite->skeletonModel->*fill)(list);
    // The value for success comes from the caller. The four name lists pass -1, the same as
    // failure, so a script has to look at the list itself; only the slot data call passes 1.
    RValue_InitReal(&result, done);
}

// This wrapper and those after it differ only in the message, the model method that fills the list
// and the value answered on success.
void F_SkeletonAnimationList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ListOfSprite(result, args, "skeleton_animation_list: Sprite is not a Skeleton", &CSkeletonModel::ListAnimations, -1);
}
void F_SkeletonSkinList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ListOfSprite(result, args, "skeleton_skin_list: Sprite is not a Skeleton", &CSkeletonModel::ListSkins, -1);
}
void F_SkeletonBoneList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ListOfSprite(result, args, "skeleton_bone_list: Sprite is not a Skeleton", &CSkeletonModel::ListBones, -1);
}
void F_SkeletonSlotList(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ListOfSprite(result, args, "skeleton_slot_list: Sprite is not a Skeleton", &CSkeletonModel::ListSlots, -1);
}
// The one list call whose answer tells success from failure: 1 when the list was filled, -1
// otherwise.
void F_SkeletonSlotData(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    ListOfSprite(result, args, "skeleton_slot_map: Sprite is not a Skeleton", &CSkeletonModel::ListSlotData, 1);
}

// Each row gives the script name, the handler and an argument count. Where a handler has optional
// arguments the count covers only the required ones: skeleton_animation_clear is listed with 1 but
// reads up to 3. The colour and color spellings share one handler, so a change to it reaches both
// names.
constexpr BuiltinTableEntry SKELETON_BUILTINS[] = {
    {"skeleton_animation_set", F_SkeletonAnimationSet, 1},
    {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2},
    {"skeleton_animation_get", F_SkeletonAnimationGet, 0},
    {"skeleton_animation_get_ext", F_SkeletonAnimationGetExt, 1},
    {"skeleton_animation_mix", F_SkeletonAnimationMix, 3},
    {"skeleton_animation_clear", F_SkeletonAnimationClear, 1},
    {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1},
    {"skeleton_animation_get_frames", F_SkeletonAnimationGetFrames, 1},
    {"skeleton_animation_get_frame", F_SkeletonAnimationGetFrame, 1},
    {"skeleton_animation_set_frame", F_SkeletonAnimationSetFrame, 2},
    {"skeleton_animation_get_position", F_SkeletonAnimationGetPosition, 1},
    {"skeleton_animation_set_position", F_SkeletonAnimationSetPosition, 2},
    {"skeleton_animation_is_looping", F_SkeletonAnimationIsLooping, 1},
    {"skeleton_animation_is_finished", F_SkeletonAnimationIsFinished, 1},
    {"skeleton_animation_get_event_frames", F_SkeletonAnimationGetEventFrames, 2},
    {"skeleton_skin_set", F_SkeletonSkinSet, 2},
    {"skeleton_skin_get", F_SkeletonSkinGet, 2},
    {"skeleton_skin_create", F_SkeletonSkinCreate, 2},
    {"skeleton_attachment_set", F_SkeletonAttachmentSet, 2},
    {"skeleton_attachment_get", F_SkeletonAttachmentGet, 2},
    {"skeleton_attachment_create", F_SkeletonAttachmentCreate, 8},
    {"skeleton_attachment_create_colour", F_SkeletonAttachmentCreateColour, 10},
    {"skeleton_attachment_create_color", F_SkeletonAttachmentCreateColour, 10},
    {"skeleton_attachment_replace", F_SkeletonAttachmentReplace, 8},
    {"skeleton_attachment_replace_colour", F_SkeletonAttachmentReplaceColour, 10},
    {"skeleton_attachment_replace_color", F_SkeletonAttachmentReplaceColour, 10},
    {"skeleton_attachment_destroy", F_SkeletonAttachmentDestroy, 1},
    {"skeleton_attachment_exists", F_SkeletonAttachmentExists, 1},
    {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1},
    {"skeleton_bone_data_get", F_SkeletonBoneDataGet, 2},
    {"skeleton_bone_data_set", F_SkeletonBoneDataSet, 2},
    {"skeleton_bone_state_get", F_SkeletonBoneStateGet, 2},
    {"skeleton_bone_state_set", F_SkeletonBoneStateSet, 2},
    {"skeleton_slot_colour_set", F_SkeletonSlotColourSet, 3},
    {"skeleton_slot_color_set", F_SkeletonSlotColourSet, 3},
    {"skeleton_slot_colour_get", F_SkeletonSlotColourGet, 1},
    {"skeleton_slot_color_get", F_SkeletonSlotColourGet, 1},
    {"skeleton_slot_alpha_get", F_SkeletonSlotAlphaGet, 1},
    {"skeleton_slot_data_instance", F_SkeletonSlotDataInstance, 1},
    {"skeleton_get_minmax", F_SkeletonGetMinMax, 0},
    {"skeleton_get_num_bounds", F_SkeletonGetNumBounds, 0},
    {"skeleton_get_bounds", F_SkeletonGetBounds, 1},
    {"skeleton_find_slot", F_SkeletonFindSlot, 3},
    {"draw_skeleton", F_DrawSkeleton, 11},
    {"draw_skeleton_time", F_DrawSkeletonTime, 11},
    {"draw_skeleton_instance", F_DrawSkeletonInstance, 4},
    {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
    {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendmodes, 1},
    {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes, 0},
    {"skeleton_animation_list", F_SkeletonAnimationList, 2},
    {"skeleton_skin_list", F_SkeletonSkinList, 2},
    {"skeleton_bone_list", F_SkeletonBoneList, 2},
    {"skeleton_slot_list", F_SkeletonSlotList, 2},
    {"skeleton_slot_data", F_SkeletonSlotData, 2},
};

}  // namespace

// The table and the handlers defined above are local to this source file, so this call is how
// scripts come to reach them. A new built-in needs a row in the table as well as its function.
void Skeleton_RegisterBuiltins() { Builtin_RegisterTable(SKELETON_BUILTINS); }
