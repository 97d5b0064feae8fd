// Skin objects (made from named skins, applied by reference, refused across
// skeleton data), custom attachments (placed like a skin's region, a name in
// use an error, replaced and destroyed in the slots that show them), self's
// slot listing and the frames of an animation's events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Animation/SkeletonSkin.h"
#include "Files/Base/Console.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Run/Run.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"
#include "tests/unit/animation/SkelFixture.h"

namespace {

// A string value of a ds map, "" when missing or not a string.
std::string MapText(int32_t map, const char* key) {
    CDS_Map* m = DS_GetMap(map);
    if (m == nullptr) return "";
    RValue k;
    RValue_InitString(&k, key);
    const DsMapNode* node = m->Find(&k);
    RValue_Free(&k);
    if (node == nullptr || (node->value.kind & KIND_MASK) != KIND_STRING) return "";
    return SharedString_Text(node->value.str);
}

// A skin object the test made and no collector will free.
void Discard(CSkeletonSkin* skin) {
    GC_FreeObjectSlot(skin->gcSlot);
    delete skin;
}

struct SkeletonSkins : testing::Test {
    void SetUp() override { FrameTimer::SetFPS(60); }
    void TearDown() override { FrameTimer::SetFPS(0); }
    // The attachment the slot shows, "" for none.
    static std::string Shown(const CSkeletonPlayer& p, const char* slot) { return p.GetAttachment(slot); }
    FixtureModel model;
};

TEST_F(SkeletonSkins, SkinObjectsApplyByReferenceAndOnlyToTheirData) {
    CSkeletonPlayer p(&model);
    CSkeletonSkin* red = p.CreateSkin("mine", {"red", "nope"});
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->skin->name, "mine");
    EXPECT_EQ(red->skin->entries.size(), 1u);  // the red skin's mesh torso
    EXPECT_EQ(red->references, 0);             // made, not applied
    const int torso = model.skeletonData->FindSlot("torso");
    const Skel::Attachment* setupTorso = p.skeleton()->slots[torso].attachment;
    ASSERT_NE(setupTorso, nullptr);
    EXPECT_EQ(setupTorso->kind, Skel::ATTACH_REGION);
    p.SetSkinObject(red);
    EXPECT_EQ(red->references, 1);
    EXPECT_EQ(p.GetSkinName(), "mine");
    EXPECT_EQ(p.skeleton()->slots[torso].attachment->kind, Skel::ATTACH_MESH);
    // The same skin again changes nothing: the slot colour stays.
    p.SetSlotColour("torso", 0x0000FF);
    p.SetSkinObject(red);
    EXPECT_EQ(p.GetSlotColour("torso"), 0xFF0000FFu);
    EXPECT_EQ(red->references, 1);
    // A second player shares the object; a skin by name releases it.
    CSkeletonPlayer q(&model);
    q.SetSkinObject(red);
    EXPECT_EQ(red->references, 2);
    p.SetSkinByName("default");
    EXPECT_EQ(red->references, 1);
    EXPECT_EQ(p.GetSkinName(), "default");
    EXPECT_EQ(p.GetSlotColour("torso"), 0xFFFFFFFFu) << "slots back to their setup pose";
    // A skin of other skeleton data is refused.
    FixtureModel other;
    other.generation = 2;
    CSkeletonPlayer stranger(&other);
    stranger.SetSkinObject(red);
    EXPECT_EQ(stranger.GetSkinName(), "default");
    EXPECT_EQ(red->references, 1);
    CSkeletonSkin* empty = p.CreateSkin("none", {"nope"});
    EXPECT_TRUE(empty->skin->entries.empty());
    Discard(empty);
    q.SetSkinByName(nullptr);
    EXPECT_EQ(red->references, 0);
    Discard(red);
}

// A custom attachment placed as the fixture's hand region is (x 10,
// rotation 30, x scale 0.5, 16 x 8) lands on the same world corners, with the
// texture rectangle as its corners' coordinates.
TEST_F(SkeletonSkins, CustomAttachmentsPlaceLikeRegionsAndFollowTheirSlots) {
    CSkeletonPlayer p(&model);
    p.ApplyPose(nullptr, nullptr, 0, 50, 80, 1, 1, 0);
    const int hand = model.skeletonData->FindSlot("hand");
    std::vector<float> expected, got;
    p.skeleton()->ComputeWorldVertices(hand, *p.skeleton()->slots[hand].attachment, expected);
    p.CreateCustomAttachment("patch", "page", -1, 16, 8, 0.25f, 0.5f, 0.75f, 1.0f, 10, 0, 0.5f, 1, 30,
                             {1, 1, 1, 1}, false);
    EXPECT_FALSE(p.FindAttachment("hand", "nothing", false));
    EXPECT_TRUE(p.FindAttachment(nullptr, "patch", true));
    EXPECT_TRUE(p.FindAttachment("hand", "fist", false));
    EXPECT_FALSE(p.FindAttachment("hand", "fist", true)) << "custom only looks at custom attachments";
    p.SetAttachment("hand", "patch");
    ASSERT_EQ(Shown(p, "hand"), "patch");
    const Skel::Attachment* patch = p.skeleton()->slots[hand].attachment;
    p.skeleton()->ComputeWorldVertices(hand, *patch, got);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-4) << i;
    const float uvs[8] = {0.25f, 1.0f, 0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f};  // BL, UL, UR, BR
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(patch->uvs[i], uvs[i]) << i;

    // A second one of the name is a runtime error and comes after it.
    {
        ErrorProbe probe;
        p.CreateCustomAttachment("patch", "page", -1, 4, 4, 0, 0, 1, 1, 0, 0, 1, 1, 0, {1, 1, 1, 1}, false);
        EXPECT_TRUE(probe.Raised());
    }
    p.SetAttachment("torso", "patch", true);
    EXPECT_EQ(p.skeleton()->slots[model.skeletonData->FindSlot("torso")].attachment, patch) << "the first of the name";
    // Replacing swaps it in both slots showing it at once.
    {
        ErrorProbe probe;
        p.CreateCustomAttachment("patch", "page", -1, 2, 2, 0, 0, 1, 1, 0, 0, 1, 1, 0, {1, 1, 1, 1}, true);
        EXPECT_FALSE(probe.Raised());
    }
    const Skel::Attachment* replaced = p.skeleton()->slots[hand].attachment;
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->width, 2);
    EXPECT_EQ(p.skeleton()->slots[model.skeletonData->FindSlot("torso")].attachment, replaced);
    // Destroying empties those slots; the later one of the name is left.
    EXPECT_TRUE(p.DestroyCustomAttachment("patch"));
    EXPECT_EQ(Shown(p, "hand"), "");
    EXPECT_EQ(Shown(p, "torso"), "");
    EXPECT_TRUE(p.FindAttachment(nullptr, "patch", true));
    EXPECT_TRUE(p.DestroyCustomAttachment("patch"));
    EXPECT_FALSE(p.DestroyCustomAttachment("patch"));
}

TEST_F(SkeletonSkins, SlotListingShowsTheCurrentAttachments) {
    CSkeletonPlayer p(&model);
    p.SetAttachment("hand", "fist");
    p.SetAttachment("clip", nullptr);
    CDS_List list;
    p.ListSlotDataInstance(&list);
    ASSERT_EQ(list.Size(), 4);
    const char* expected[4][3] = {{"torso", "body", "torso"}, {"hand", "arm", "fist"}, {"hitbox", "body", "box"},
                                  {"clip", "root", "(none)"}};
    for (int i = 0; i < 4; ++i) {
        const RValue* entry = list.GetItem(i);
        ASSERT_NE(entry, nullptr);
        const int32_t map = static_cast<int32_t>(entry->real);
        for (int k = 0; k < 3; ++k) {
            const char* key = k == 0 ? "name" : k == 1 ? "bone" : "attachment";
            EXPECT_EQ(MapText(map, key), expected[i][k]) << i << " " << key;
        }
        DsLockScope lock;
        DS_DestroyMapAt(map);
    }
}

// The walk's events: "step" at 0.26 s and 0.76 s, "shout" once; at 60
// frames a second their frames are the times x 60, not truncated.
TEST_F(SkeletonSkins, EventFramesAreTimesAtTheGameSpeed) {
    CSkeletonPlayer p(&model);
    const std::vector<double> steps = p.GetEventFrames("walk", "step");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], 0.26 * 60, 1e-4);
    EXPECT_NEAR(steps[1], 0.76 * 60, 1e-4);
    EXPECT_EQ(p.GetEventFrames("walk", "shout").size(), 1u);
    EXPECT_TRUE(p.GetEventFrames("walk", "nothing").empty());
    EXPECT_TRUE(p.GetEventFrames("wave", "step").empty());
    EXPECT_TRUE(p.GetEventFrames("run", "step").empty());
}

// A copy plays the same animations on the same tracks, looping, shows the
// same skin object, slots and custom attachment (over the same rectangle),
// keeps the mixes and lands in the same pose; only slots the source shows
// something in are set.
TEST_F(SkeletonSkins, ACopyPlaysShowsAndPosesAsItsSource) {
    CSkeletonPlayer source(&model);
    source.SetTrackAnimation("wave", 1, false, nullptr);
    source.SetMix("walk", "wave", 0.25f);
    CSkeletonSkin* red = source.CreateSkin("mine", {"red"});
    source.SetSkinObject(red);
    source.CreateCustomAttachment("patch", "page", 7, 16, 8, 0.25f, 0.5f, 0.75f, 1.0f, 10, 0, 0.5f, 1, 30,
                                  {1, 0.5f, 1, 1}, false);
    source.SetAttachment("hand", "patch");
    source.SetAttachment("clip", nullptr);
    source.drawCollision = true;
    source.ApplyPose(nullptr, nullptr, 12, 50, 80, 1.5f, 1, 20);
    CSkeletonPlayer copy(nullptr);
    copy.CopyFrom(source);
    ASSERT_NE(copy.skeleton(), nullptr);
    EXPECT_EQ(copy.GetTrackAnimationName(0), "walk");
    EXPECT_EQ(copy.GetTrackAnimationName(1), "wave");
    EXPECT_TRUE(copy.IsTrackLooping(0));
    EXPECT_TRUE(copy.IsTrackLooping(1)) << "copies loop whatever the source did";
    EXPECT_EQ(copy.GetSkinName(), "mine");
    EXPECT_EQ(red->references, 2);
    EXPECT_EQ(copy.GetAttachment("hand"), "patch");
    EXPECT_EQ(copy.GetAttachment("clip"), "clipper") << "a slot the source leaves empty keeps its setup attachment";
    EXPECT_EQ(copy.state()->GetMix(model.skeletonData->FindAnimation("walk"), model.skeletonData->FindAnimation("wave")),
              0.25f);
    EXPECT_TRUE(copy.drawCollision);
    const int hand = model.skeletonData->FindSlot("hand");
    const Skel::Attachment* mine = source.skeleton()->slots[hand].attachment;
    const Skel::Attachment* theirs = copy.skeleton()->slots[hand].attachment;
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine) << "the copy has custom attachments of its own";
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(theirs->uvs[i], mine->uvs[i]) << i;
    EXPECT_FLOAT_EQ(theirs->colour.g, 0.5f);
    std::vector<float> a, b;
    source.skeleton()->ComputeWorldVertices(hand, *mine, a);
    copy.skeleton()->ComputeWorldVertices(hand, *theirs, b);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << i;
    EXPECT_FLOAT_EQ(copy.angle(), 20);
    source.SetSkinByName(nullptr);
    copy.SetSkinByName(nullptr);
    EXPECT_EQ(red->references, 0);
    Discard(red);
}

}  // namespace
