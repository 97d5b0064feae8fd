// Two-colour, draw-order and deform timelines on a four-slot skeleton whose
// root bone is the only bone (world = local with y turned down), with the
// values at chosen times worked out from the keys by hand, and the damaged
// keys that fail a load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelRuntime.h"

namespace {

const char* const kAtlas = "\nsheet.png\nsize: 32, 32\nsquare\n  bounds: 0, 0, 10, 10\n";

std::string Skeleton(const std::string& animation) {
    return R"({
"bones": [ { "name": "root" } ],
"slots": [
  { "name": "a", "bone": "root", "attachment": "sheet", "dark": "000000" },
  { "name": "b", "bone": "root" }, { "name": "c", "bone": "root" }, { "name": "d", "bone": "root" }
],
"skins": [ { "name": "default", "attachments": { "a": { "sheet": { "type": "mesh", "path": "square",
  "uvs": [ 0, 0, 1, 0, 1, 1, 0, 1 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
  "vertices": [ 0, 0, 10, 0, 10, 10, 0, 10 ], "hull": 4 } } } } ],
"animations": { "go": )" + animation + "} }";
}

struct Timelines {
    Skel::Atlas atlas;
    std::unique_ptr<Skel::SkeletonData> data;
    std::string error, warnings;
    bool Load(const std::string& animation) {
        if (!Skel::ParseAtlas(kAtlas, std::string(kAtlas).size(), atlas, error)) return false;
        const std::string json = Skeleton(animation);
        data.reset(Skel::ReadSkeletonJson(json.data(), json.size(), atlas, error, warnings));
        return data != nullptr;
    }
};

// The skeleton posed at `time` of "go" alone.
std::unique_ptr<Skel::Skeleton> PosedAt(const Skel::SkeletonData& data, float time) {
    auto s = std::make_unique<Skel::Skeleton>(&data);
    Skel::AnimationState state(&data);
    state.SetAnimation(0, data.FindAnimation("go"), false);
    state.Update(time);
    state.Apply(*s);
    s->UpdateWorldTransform();
    return s;
}

TEST(SkelTimelines, TwoColourKeysMixLightAndDark) {
    Timelines t;
    ASSERT_TRUE(t.Load(R"({ "slots": { "a": { "rgba2": [
        { "time": 0, "light": "ff000080", "dark": "000000" },
        { "time": 1, "light": "0000ffff", "dark": "ffffff" } ] } } })"))
        << t.error;
    EXPECT_EQ(t.warnings, "");
    const auto s = PosedAt(*t.data, 0.5f);
    const Skel::Slot& a = s->slots[0];
    // Halfway: red 1 -> 0, blue 0 -> 1, alpha 128/255 -> 1; dark 0 -> 1.
    EXPECT_NEAR(a.colour.r, 0.5, 1e-5);
    EXPECT_NEAR(a.colour.g, 0, 1e-5);
    EXPECT_NEAR(a.colour.b, 0.5, 1e-5);
    EXPECT_NEAR(a.colour.a, (128.0 / 255 + 1) / 2, 1e-5);
    EXPECT_NEAR(a.dark.r, 0.5, 1e-5);
    EXPECT_NEAR(a.dark.g, 0.5, 1e-5);
    EXPECT_NEAR(a.dark.b, 0.5, 1e-5);
}

// Moving a two places down gives b c a d; moving d three places up gives
// d a b c; a key without offsets is the setup order.
TEST(SkelTimelines, DrawOrderKeysHoldWholeOrders) {
    Timelines t;
    ASSERT_TRUE(t.Load(R"({ "drawOrder": [
        { "time": 0.5, "offsets": [ { "slot": "a", "offset": 2 } ] },
        { "time": 1, "offsets": [ { "slot": "d", "offset": -3 } ] },
        { "time": 1.5 } ] })"))
        << t.error;
    const struct {
        float time;
        std::vector<int> order;
    } cases[] = {{0.25f, {0, 1, 2, 3}}, {0.75f, {1, 2, 0, 3}}, {1.25f, {3, 0, 1, 2}}, {1.5f, {0, 1, 2, 3}}};
    for (const auto& c : cases) EXPECT_EQ(PosedAt(*t.data, c.time)->drawOrder, c.order) << c.time;
}

// Vertex 1 (x 10) pushed 5 right at 0 s, back at 1 s: halfway it is 2.5
// right of where it was, the others where they were.
TEST(SkelTimelines, DeformKeysMoveMeshVertices) {
    Timelines t;
    ASSERT_TRUE(t.Load(R"({ "deform": { "default": { "a": { "sheet": [
        { "time": 0, "offset": 2, "vertices": [ 5 ] }, { "time": 1 } ] } } } })"))
        << t.error;
    Skel::Skeleton plain(t.data.get());
    plain.UpdateWorldTransform();
    std::vector<float> before, after;
    plain.ComputeWorldVertices(0, *plain.slots[0].attachment, before);
    const auto s = PosedAt(*t.data, 0.5f);
    s->ComputeWorldVertices(0, *s->slots[0].attachment, after);
    ASSERT_EQ(after.size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(after[i] - before[i], i == 2 ? 2.5 : 0, 1e-5) << i;
    // The slots' setup pose drops the deform.
    s->SetSlotsToSetupPose();
    s->ComputeWorldVertices(0, *s->slots[0].attachment, after);
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(after[i], before[i], 1e-5) << i;
}

TEST(SkelTimelines, DamagedKeysFailTheLoad) {
    const struct {
        const char* name;
        const char* animation;
        const char* error;
    } cases[] = {
        {"offset past the last slot", R"({ "drawOrder": [ { "offsets": [ { "slot": "c", "offset": 2 } ] } ] })",
         "draw order offset out of range in go"},
        {"slots out of order",
         R"({ "drawOrder": [ { "offsets": [ { "slot": "c", "offset": -1 }, { "slot": "a", "offset": 1 } ] } ] })",
         "draw order slot missing or out of order in go"},
        {"two slots to one place",
         R"({ "drawOrder": [ { "offsets": [ { "slot": "a", "offset": 1 }, { "slot": "b", "offset": 0 } ] } ] })",
         "draw order offset out of range in go"},
        {"deform past the vertices",
         R"({ "deform": { "default": { "a": { "sheet": [ { "offset": 7, "vertices": [ 1, 2 ] } ] } } } })",
         "deform vertices past the attachment's: sheet"},
        {"deform of a missing skin", R"({ "deform": { "blue": {} } })", "deform skin not found: blue"},
        {"bad dark colour", R"({ "slots": { "a": { "rgba2": [ { "light": "ffffffff", "dark": "zz" } ] } } })",
         "bad key colours: ffffffff zz"},
    };
    for (const auto& c : cases) {
        Timelines t;
        EXPECT_FALSE(t.Load(c.animation)) << c.name;
        EXPECT_NE(t.error.find(c.error), std::string::npos) << c.name << ": " << t.error;
    }
}

}  // namespace
