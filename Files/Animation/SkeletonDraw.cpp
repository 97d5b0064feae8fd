// Skeleton drawing: the sprite code's entry for skeleton sprites, and the
// triangle builder every skeleton draw ends in.
#include "Files/Animation/SkeletonDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Animation/SkelClipping.h"
#include "Files/Animation/SkeletonModel.h"
#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Graphics/GraphicsShaders.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Shader.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sprite/Sprite_Class.h"

// While this is on, Skeleton_Draw sets blend factors for each slot it draws and puts the caller's
// back at the end. While off, it leaves those render states alone.
bool g_SkeletonBlendModes = false;

// Skeleton_DrawSprite takes the player to pose from this instance. When it is null, the sprite is
// drawn through a temporary player.
CInstance* CurrentDrawInstance = nullptr;

namespace {

// Indices into the corner order BL, UL, UR, BR: two triangles that share the BL to UR diagonal.
constexpr uint16_t kRegionTriangles[6] = {0, 1, 2, 2, 3, 0};

// Source and destination factors of a slot's blend mode.
void BlendFactors(Skel::BlendMode mode, uint32_t& source, uint32_t& destination) {
    switch (mode) {
    case Skel::BLEND_ADDITIVE: source = 5, destination = 2; break;
    case Skel::BLEND_MULTIPLY: source = 9, destination = 6; break;
    case Skel::BLEND_SCREEN: source = 2, destination = 4; break;
    // The default covers normal blending and any unlisted value, so both outputs are set on every
    // path.
    default: source = 5, destination = 6; break;
    }
}

// The tint-black uniform of the program last seen: its handle (-1 when it
// has none) and the value last sent, stale after a change of program.
struct SkeletonTintBlackCache {
    const CShader* program = nullptr;
    // Tells a first call apart from a cached null program, as both have a null pointer.
    bool seen = false;
    int32_t handle = -1;
    bool stale = true;
    double value[4] = {};
};
SkeletonTintBlackCache s_tintBlack;

void SkeletonTintBlackFollowProgram() {
    const CShader* program = Shader_Pending();
    // The uniform is looked up by name only when the program pointer changes. A change also marks
    // the value stale, because what was sent to the old program says nothing about the new one.
    if (s_tintBlack.seen && program == s_tintBlack.program) return;
    s_tintBlack.seen = true;
    s_tintBlack.program = program;
    s_tintBlack.handle = program != nullptr ? Graphics::Shader_GetUniform(program, "qx_SpineTintBlackColour") : -1;
    s_tintBlack.stale = true;
}

// The slot's dark colour times the draw colour, with the draw alpha; sent
// (after a flush, so the triangles before keep theirs) only when it changed.
void SkeletonTintBlackSend(const Skel::SlotData& slot, float r, float g, float b, float alpha) {
    // A program without the uniform costs nothing here, not even a flush.
    if (s_tintBlack.handle < 0) return;
    // A slot without a dark colour sends black, but still the draw alpha, so an alpha change alone
    // causes a new send. Dark red 0.5 under a draw red of 0.5 sends 0.25.
    const double value[4] = {slot.hasDark ? slot.dark.r * r : 0.0, slot.hasDark ? slot.dark.g * g : 0.0,
                             slot.hasDark ? slot.dark.b * b : 0.0, alpha};
    if (!s_tintBlack.stale && std::equal(value, value + 4, s_tintBlack.value)) return;
    Graphics::Flush();
    std::copy(value, value + 4, s_tintBlack.value);
    Graphics::Shader_SetUniformF(s_tintBlack.handle, 4, value);
    s_tintBlack.stale = false;
}

// Clamps to 0 to 255 and drops the fraction, so 0.5 becomes 127. Without the clamp, a product
// above 1 would spill into the next channel when the bytes are packed into one colour.
uint32_t ChannelByte(float value) {
    const float scaled = 255.0f * value;
    return scaled <= 0 ? 0 : scaled >= 255 ? 255 : static_cast<uint32_t>(scaled);
}

// The scratch buffers are shared by every draw and never shrink, so a pose
// drawn again allocates nothing.
std::vector<float> s_world;
// Clipping carries over from slot to slot within a draw, so this holds state as well as buffers.
// Skeleton_Draw ends it before returning.
Skel::Clipper s_clipper;

}  // namespace

// Expects a posed skeleton: bone world transforms are read, not computed. Slots are walked in draw
// order, and each visible one goes from world vertices through optional clipping to vertices
// turned about the pivot.
void Skeleton_Draw(const Skel::Skeleton& skeleton, uint32_t colour, float alpha, float angle, float pivotX,
                   float pivotY) {
    const int saved[4] = {rs::SRCBLEND, rs::DESTBLEND, rs::SRCBLENDALPHA, rs::DESTBLENDALPHA};
    uint32_t savedValues[4] = {};
    // Read before the loop, which overwrites all four states.
    if (g_SkeletonBlendModes)
        for (int i = 0; i < 4; ++i) savedValues[i] = g_RenderStateManager.GetRenderState(saved[i]);
    SkeletonTintBlackFollowProgram();
    // The sign is flipped, so a positive angle turns counterclockwise on a y-down screen. At 90
    // degrees c is 0 and s is -1, which takes a point 10 right of the pivot to 10 above it.
    const double theta = static_cast<double>(angle) * static_cast<double>(3.1415927f) / -180.0;
    const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
    // Red is the lowest byte: 0x0000FF gives r = 1, g = 0, b = 0.
    const float r = (colour & 0xFF) / 255.0f, g = ((colour >> 8) & 0xFF) / 255.0f, b = ((colour >> 16) & 0xFF) / 255.0f;
    const Skel::SkeletonData& data = *skeleton.data;
    // Slots mostly share a page: its entry is looked up once per change.
    int lastTexture = -2;
    // The starting id of -2 differs from the -1 that stands for no record, so a first slot without
    // a texture still goes through the lookup.
    TexturePage* page = nullptr;
    for (int slotIndex : skeleton.drawOrder) {
        const Skel::Slot& slot = skeleton.slots[slotIndex];
        const Skel::Attachment* a = slot.attachment;
        if (a == nullptr) {
            // An empty slot can be the one a clip ends at, so the clipper is told about it too.
            // Skipping this would let the clip run on over later slots.
            s_clipper.EndSlot(slotIndex);
            continue;
        }
        if (g_SkeletonBlendModes) {
            uint32_t source, destination;
            BlendFactors(data.slots[slotIndex].blend, source, destination);
            g_RenderStateManager.SetRenderState(rs::SRCBLEND, source);
            g_RenderStateManager.SetRenderState(rs::DESTBLEND, destination);
            g_RenderStateManager.SetRenderState(rs::SRCBLENDALPHA, source);
            g_RenderStateManager.SetRenderState(rs::DESTBLENDALPHA, destination);
        }
        SkeletonTintBlackSend(data.slots[slotIndex], r, g, b, alpha);
        const float* uvs = nullptr;
        const uint16_t* triangles = nullptr;
        size_t indexCount = 0;
        if (a->kind == Skel::ATTACH_REGION) {
            skeleton.ComputeWorldVertices(slotIndex, *a, s_world);
            uvs = a->uvs;
            triangles = kRegionTriangles;
            indexCount = 6;
        } else if (a->kind == Skel::ATTACH_MESH) {
            skeleton.ComputeWorldVertices(slotIndex, *a, s_world);
            uvs = a->meshUVs.data();
            triangles = a->triangles.data();
            indexCount = a->triangles.size();
        } else if (a->kind == Skel::ATTACH_CLIPPING) {
            skeleton.ComputeWorldVertices(slotIndex, *a, s_world);
            // A clipping attachment draws nothing itself. It opens a clip that applies to the
            // slots after it in draw order, up to its end slot.
            s_clipper.Start(s_world, a->clipEndSlot);
            continue;
        } else {
            // Bounding boxes and unknown kinds have no triangles to draw, but may still close a
            // clip.
            s_clipper.EndSlot(slotIndex);
            continue;
        }
        const float* vertices = s_world.data();
        if (s_clipper.IsClipping()) {
            // The clipper's output replaces vertices, uvs and triangles together, since the new
            // indices fit only the new arrays. Nothing may be left after clipping, which the
            // indexCount test below handles.
            s_clipper.ClipTriangles(vertices, uvs, triangles, indexCount);
            vertices = s_clipper.clippedVertices.data();
            uvs = s_clipper.clippedUVs.data();
            triangles = s_clipper.clippedTriangles.data();
            indexCount = s_clipper.clippedTriangles.size();
        }
        // A custom attachment's own page must be tried first: its region's page number counts
        // within its own atlas and would pick a wrong page in the skeleton's.
        const auto* record = a->ownPage != nullptr ? static_cast<const SkeletonPageTexture*>(a->ownPage)
                             : a->region != nullptr && data.atlas != nullptr
                                 ? static_cast<const SkeletonPageTexture*>(data.atlas->pages[a->region->page].rendererObject)
                                 : nullptr;
        const int textureId = record != nullptr ? record->Texture() : -1;
        if (textureId != lastTexture) {
            page = GR_Texture_Get(textureId, false, false, false, false);
            lastTexture = textureId;
        }
        if (page != nullptr && indexCount > 0) {
            // Attachment, slot and draw colours multiply. Factors 0.5, 1 and 0.5 give 0.25, which
            // is stored as byte 63.
            const float tr = a->colour.r * slot.colour.r * r, tg = a->colour.g * slot.colour.g * g;
            const float tb = a->colour.b * slot.colour.b * b, ta = a->colour.a * slot.colour.a * alpha;
            const uint32_t vertexColour =
                ChannelByte(tr) | ChannelByte(tg) << 8 | ChannelByte(tb) << 16 | ChannelByte(ta) << 24;
            // Textures padded past the image keep the image's corners.
            const float us = page->textureWidth > 0 ? static_cast<float>(page->imageWidth) / page->textureWidth : 1;
            // An image 100 high in a texture 128 high gives 0.78125, so a v of 1 lands on the
            // image's last row and not in the padding.
            const float vs = page->textureHeight > 0 ? static_cast<float>(page->imageHeight) / page->textureHeight : 1;
            // Vertices are written out unindexed, one per triangle index, so a region takes six
            // although it has four corners.
            auto* out = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, page->texture, sizeof(SplashVertex),
                                                                        static_cast<int>(indexCount)));
            if (out != nullptr) {
                for (size_t i = 0; i < indexCount; ++i) {
                    const uint16_t v = triangles[i];
                    const float dx = vertices[v * 2] - pivotX, dy = vertices[v * 2 + 1] - pivotY;
                    // Moves the point to the pivot, turns it and moves it back. The uvs are scaled
                    // by the image's share of the texture.
                    out[i] = {uvs[v * 2] * us, uvs[v * 2 + 1] * vs, vertexColour, pivotX + c * dx - s * dy,
                              pivotY + s * dx + c * dy, GR_Depth};
                }
            }
        }
        // Comes after the triangles are built, so the end slot itself is still clipped.
        s_clipper.EndSlot(slotIndex);
    }
    // Closes a clip whose end slot never came up in the draw order. The clipper is shared, so an
    // open clip would otherwise cut the next skeleton drawn.
    s_clipper.End();
    if (g_SkeletonBlendModes)
        for (int i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(saved[i], savedValues[i]);
}

// Poses a player that lives for this call only, so no instance's animation state is touched. A
// null animation or skin leaves the new player's own choice in place.
void Skeleton_DrawWithAnimation(CSprite* sprite, const char* animation, const char* skin, uint32_t colour,
                                float frame, float x, float y, float xScale, float yScale, float angle, float alpha) {
    if (sprite == nullptr || sprite->skeletonModel == nullptr) return;
    CSkeletonPlayer player(sprite->skeletonModel);
    if (player.skeleton() == nullptr) return;
    if (animation != nullptr) player.SetAnimation(animation, true, nullptr);
    if (skin != nullptr) player.SetSkinByName(skin);
    player.ApplyPose(nullptr, sprite, frame, x, y, xScale, yScale, angle);
    Skeleton_Draw(*player.skeleton(), colour, alpha, angle, x, y);
}

void Skeleton_DrawAtTime(CSprite* sprite, const char* animation, const char* skin, uint32_t colour, float seconds,
                         float x, float y, float xScale, float yScale, float angle, float alpha) {
    if (sprite == nullptr || sprite->skeletonModel == nullptr) return;
    CSkeletonPlayer player(sprite->skeletonModel);
    if (player.skeleton() == nullptr) return;
    player.SetAnimation(animation, true, nullptr);
    player.SetSkinByName(skin);
    const float L = player.GetTrackDurationFrames(nullptr, 0);
    // Must follow SetAnimation: the duration is looked up under the name track 0 reports.
    const float d = player.GetAnimationDurationQuiet(player.GetTrackAnimationName(0).c_str());
    // Turns seconds into the nearest frame. With a duration of 2 seconds and 60 frames, 0.51
    // seconds gives 15.3 and so frame 15. A zero duration gives frame 0 and avoids the division.
    const float frame = d > 0 ? std::floor(seconds / d * L + 0.5f) : 0;
    player.ApplyPose(nullptr, nullptr, frame, x, y, xScale, yScale, angle);
    Skeleton_Draw(*player.skeleton(), colour, alpha, angle, x, y);
}

void Skeleton_DrawSprite(CSprite* sprite, uint32_t colour, float imageIndex, float x, float y, float xScale,
                         float yScale, float angle, float alpha) {
    CInstance* instance = CurrentDrawInstance;
    CSkeletonPlayer* player = instance != nullptr ? instance->GetSkeletonPlayer() : nullptr;
    // Without a player there is no running animation to show, so the sprite is drawn with its
    // defaults at this image index.
    if (player == nullptr) {
        Skeleton_DrawWithAnimation(sprite, nullptr, nullptr, colour, imageIndex, x, y, xScale, yScale, angle, alpha);
        return;
    }
    if (player->skeleton() == nullptr) return;
    player->ApplyPose(instance, sprite, imageIndex, x, y, xScale, yScale, angle);
    // The pivot is read from the skeleton after ApplyPose, so the turn is about the origin it was
    // actually posed at.
    Skeleton_Draw(*player->skeleton(), colour, alpha, angle, player->skeleton()->x, player->skeleton()->y);
    if (player->drawCollision) Skeleton_DrawBounds(*player);
}

void Skeleton_DrawInstanceCopy(CSprite* sprite, const CSkeletonPlayer& player, const char* animation, const char* skin,
                                uint32_t colour, float frame, float x, float y, float xScale, float yScale,
                                float angle, float alpha) {
    if (sprite == nullptr || sprite->skeletonModel == nullptr || player.skeleton() == nullptr) return;
    // Work is done on a copy because the animation, skin and pose set below would otherwise change
    // the instance's own player, which is const here.
    CSkeletonPlayer copy(nullptr);
    copy.CopyFrom(player);
    if (copy.skeleton() == nullptr) return;
    copy.SetAnimation(animation, true, nullptr);
    copy.SetSkinByName(skin);
    copy.ApplyPose(nullptr, nullptr, frame, x, y, xScale, yScale, angle);
    // What the instance shows in each slot, custom attachments included; an
    // empty slot is emptied.
    const Skel::Skeleton& shown = *player.skeleton();
    // This runs last, since setting the skin or the pose can change what slots show and would undo
    // it.
    for (size_t i = 0; i < shown.slots.size(); ++i) {
        const Skel::Attachment* a = shown.slots[i].attachment;
        copy.SetAttachment(shown.data->slots[i].name.c_str(), a != nullptr ? a->name.c_str() : nullptr, true);
    }
    Skeleton_Draw(*copy.skeleton(), colour, alpha, angle, copy.skeleton()->x, copy.skeleton()->y);
}

// Draws the box around all bounds, then each polygon's outline. It reads the bounds of the last
// pose, so the player must be posed first. Without a box nothing is drawn.
void Skeleton_DrawBounds(const CSkeletonPlayer& player) {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!player.PosedBoundsBox(minX, minY, maxX, maxY)) return;
    GR_Draw_Line(minX, minY, maxX, minY);
    GR_Draw_Line(maxX, minY, maxX, maxY);
    GR_Draw_Line(maxX, maxY, minX, maxY);
    GR_Draw_Line(minX, maxY, minX, minY);
    for (size_t n = 0; n < player.BoundsCount(); ++n) {
        const std::vector<float>& p = player.BoundsPoints(n);
        const size_t count = p.size() / 2;
        if (count < 2) continue;
        for (size_t k = 0; k < count; ++k) {
            // Wraps round to close the outline: with four points, the line from point 3 goes back
            // to point 0.
            const size_t next = (k + 1) % count;
            GR_Draw_Line(p[k * 2], p[k * 2 + 1], p[next * 2], p[next * 2 + 1]);
        }
    }
}

// Poses a temporary player just to get its bounds and draws only the lines, not the skeleton.
void Skeleton_DrawCollisionBounds(CSprite* sprite, const char* animation, float frame, float x, float y, float xScale,
                                  float yScale, float angle) {
    if (sprite == nullptr || sprite->skeletonModel == nullptr) return;
    CSkeletonPlayer player(sprite->skeletonModel);
    if (player.skeleton() == nullptr) return;
    player.SetAnimation(animation, true, nullptr);
    player.ApplyPose(nullptr, sprite, frame, x, y, xScale, yScale, angle);
    Skeleton_DrawBounds(player);
}

int32_t Skeleton_DefaultAnimationFrames(CSprite* sprite) {
    if (sprite == nullptr || sprite->skeletonModel == nullptr) return 0;
    const Skel::SkeletonData* data = sprite->skeletonModel->skeletonData;
    if (data == nullptr || data->animations.empty()) return 0;
    // Uses the first animation in the data. The fraction is cut off, not rounded: 1.55 seconds at
    // a playback speed of 30 is 46.5 and returns 46.
    return static_cast<int32_t>(data->animations.front().duration * CSkeletonPlayer::PlaybackSpeed(sprite));
}
