// The skeleton runtime on a hand-written fixture: bone world transforms,
// attachment vertices and slot colours at chosen times, loops and mixes,
// against an independent numpy model of the format's formulas
// (skeleton_model.py); the user events a looping track fires; and the
// errors damaged atlas and JSON texts give.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Files/Animation/SkelRuntime.h"
#include "tests/unit/animation/SkelFixture.h"

namespace {

// Members are destroyed in reverse order, so the skeleton data goes before the atlas it was read
// against. Skeletons and animation states in the tests hold a plain pointer to this data, so a
// Loaded has to be declared before them.
struct Loaded {
    Skel::Atlas atlas;
    std::unique_ptr<Skel::SkeletonData> data;
};

// The ASSERT macros need a function returning void, so the result goes out through the parameter.
// A fatal failure leaves only this function, not the test that called it.
void Load(Loaded& l) {
    std::string error, warnings;
    const std::string atlas = SkelReadText(SkelFixturePath() + ".atlas"), json = SkelReadText(SkelFixturePath() + ".json");
    ASSERT_TRUE(Skel::ParseAtlas(atlas.data(), atlas.size(), l.atlas, error)) << error;
    l.data.reset(Skel::ReadSkeletonJson(json.data(), json.size(), l.atlas, error, warnings));
    ASSERT_NE(l.data, nullptr) << error;
    EXPECT_EQ(warnings, "");
}

// The model's lines for a scenario, keyed by their first two words.
std::map<std::string, std::vector<double>> Model(const std::string& scenario) {
    // The script gets the fixture's path without extension and the scenario's name as two shell
    // words, so neither may hold spaces. If the pipe cannot be opened the map stays empty, which
    // ExpectPose turns into a failure.
    const std::string command = "/usr/bin/python3 " + std::string(QX_SOURCE_DIR) +
                                "/tests/unit/animation/skeleton_model.py " + SkelFixturePath() + " " + scenario;
    std::map<std::string, std::vector<double>> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return lines;
    char buffer[4096];
    // A line has to fit in 4095 characters: fgets would hand over the rest as a line of its own,
    // and its first two words would be taken for a key.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::istringstream line(buffer);
        std::string kind, name;
        line >> kind >> name;
        // The entry is made even when no numbers follow, so a bare key still counts as a model
        // line. Two lines with the same key would run together into one list.
        std::vector<double>& values = lines[kind + " " + name];
        double v;
        while (line >> v) values.push_back(v);
    }
    pclose(pipe);
    return lines;
}

void ExpectNear(const std::vector<double>& expected, const std::vector<float>& actual, const std::string& what) {
    // The lengths have to agree before the loop, which indexes both lists by the expected one's
    // size. The tolerance below is absolute, leaving room for the runtime's floats against the
    // model's doubles.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(expected[i], actual[i], 1e-3) << what << " [" << i << "]";
}

// Every bone, shown attachment and animated colour against the model.
void ExpectPose(const Skel::Skeleton& skeleton, const std::string& scenario) {
    // The check runs both ways: each bone and each shown attachment must have a model line, and
    // the count at the end finds model lines that nothing here matched.
    const auto model = Model(scenario);
    ASSERT_FALSE(model.empty()) << "the model printed nothing for " << scenario;
    size_t compared = 0;
    for (size_t i = 0; i < skeleton.bones.size(); ++i) {
        const Skel::Bone& b = skeleton.bones[i];
        const std::string key = "bone " + skeleton.data->bones[i].name;
        // Checked first because at() throws on a missing key, which would hide the name of the
        // bone.
        ASSERT_TRUE(model.count(key)) << key;
        // The six numbers must keep the order in which the model prints them: the 2x2 matrix, then
        // the world position.
        ExpectNear(model.at(key), {b.a, b.b, b.c, b.d, b.worldX, b.worldY}, scenario + " " + key);
        ++compared;
    }
    std::vector<float> vertices;
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const std::string key = "verts " + skeleton.data->slots[i].name;
        const Skel::Attachment* a = skeleton.slots[i].attachment;
        // Holds in both directions: an empty slot must have no vertex line, and a slot showing an
        // attachment must have one.
        ASSERT_EQ(model.count(key) == 1, a != nullptr) << scenario << " " << key;
        if (a == nullptr) continue;
        // The buffer is reused from slot to slot, so it has to come back sized for this
        // attachment; the length check in ExpectNear catches leftovers from a longer one.
        skeleton.ComputeWorldVertices(static_cast<int>(i), *a, vertices);
        ExpectNear(model.at(key), vertices, scenario + " " + key);
        ++compared;
        const std::string colour = "colour " + skeleton.data->slots[i].name;
        // Colour is compared only where the model prints it, so a slot without a colour line is
        // not a failure.
        if (model.count(colour)) {
            const Skel::Colour& c = skeleton.slots[i].colour;
            ExpectNear(model.at(colour), {c.r, c.g, c.b, c.a}, scenario + " " + colour);
            ++compared;
        }
    }
    // A colour line for a slot with no attachment also ends up here, since the loop skips that
    // slot before it looks at colours.
    EXPECT_EQ(compared, model.size()) << scenario << ": a model line had no counterpart";
}

TEST(SkelRuntime, AtlasRegionsAndSetupData) {
    Loaded l;
    Load(l);
    ASSERT_EQ(l.atlas.pages.size(), 1u);
    EXPECT_EQ(l.atlas.pages[0].name, "stickman.png");
    EXPECT_EQ(l.atlas.pages[0].width, 64);
    const Skel::AtlasRegion* hand = l.atlas.FindRegion("hand");
    ASSERT_NE(hand, nullptr);
    // Texture coordinates are page pixels over the 64 pixel page: 24 / 64 = 0.375 on the left and
    // 40 / 64 = 0.625 on the right, a region 16 pixels wide.
    EXPECT_FLOAT_EQ(hand->u, 24.0f / 64);
    EXPECT_FLOAT_EQ(hand->v2, 8.0f / 64);
    EXPECT_FLOAT_EQ(hand->u2, 40.0f / 64);
    ASSERT_EQ(l.data->bones.size(), 3u);
    EXPECT_EQ(l.data->bones[2].parent, 1);
    EXPECT_EQ(l.data->slots[1].blend, Skel::BLEND_ADDITIVE);
    // The colour's hex digits become a fraction of 255: 0xc0 is 192, so alpha is about 0.753.
    EXPECT_FLOAT_EQ(l.data->slots[1].colour.a, 0xc0 / 255.0f);
    ASSERT_EQ(l.data->skins.size(), 2u);
    EXPECT_EQ(l.data->defaultSkin, l.data->skins[0]);
    const Skel::Attachment* mesh = l.data->skins[1]->Find(0, "torso");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->kind, Skel::ATTACH_MESH);
    EXPECT_EQ(mesh->triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    // Region-relative uvs land inside the region's corners on the page.
    EXPECT_FLOAT_EQ(mesh->meshUVs[0], 0);
    // The list alternates u and v, so element 1 is the first vertex's v.
    EXPECT_FLOAT_EQ(mesh->meshUVs[1], 40.0f / 64);
    EXPECT_EQ(l.data->skins[0]->Find(3, "clipper")->clipEndSlot, 1);
    ASSERT_EQ(l.data->animations.size(), 2u);
    // The other tests rely on these lengths: 1.4 s of a looping walk is 0.4 s into its second lap.
    EXPECT_FLOAT_EQ(l.data->FindAnimation("walk")->duration, 1.0f);
    EXPECT_FLOAT_EQ(l.data->FindAnimation("wave")->duration, 2.0f);
}

TEST(SkelRuntime, PosesAgreeWithTheModel) {
    Loaded l;
    Load(l);
    const Skel::Animation* walk = l.data->FindAnimation("walk");
    // The scenario name is all the script is told, so the time, position, scale and skin in a row
    // must match what it uses under that name. Negative seconds mean that no animation is applied,
    // which leaves the setup pose.
    struct Case {
        const char* scenario;
        float seconds;
        float x, y, sx, sy;
        const char* skin;
    };
    const Case cases[] = {
        {"setup", -1, 100, 200, 1, 1, nullptr},
        {"walk_0_3", 0.3f, 100, 200, 1, 1, nullptr},
        {"walk_0_6_scaled", 0.6f, 50, 60, -2, 0.5f, nullptr},
        {"walk_1_4_looped", 1.4f, 0, 0, 1, 1, "red"},
    };
    for (const Case& c : cases) {
        // Each case gets a new skeleton and state, so no pose, skin or track time carries over
        // from the one before.
        Skel::Skeleton skeleton(l.data.get());
        if (c.skin != nullptr) skeleton.SetSkin(l.data->FindSkin(c.skin));
        Skel::AnimationState state(l.data.get());
        if (c.seconds >= 0) {
            state.SetAnimation(0, walk, true);
            state.Update(c.seconds);
            state.Apply(skeleton);
        }
        // Set before the world transforms are computed, so that the compared bones and vertices
        // include them. The -2 by 0.5 case covers mirroring and uneven scale together.
        skeleton.x = c.x, skeleton.y = c.y, skeleton.scaleX = c.sx, skeleton.scaleY = c.sy;
        skeleton.UpdateWorldTransform();
        ExpectPose(skeleton, c.scenario);
    }
}

TEST(SkelRuntime, MixesAgreeWithTheModel) {
    Loaded l;
    Load(l);
    const Skel::Animation* walk = l.data->FindAnimation("walk");
    const Skel::Animation* wave = l.data->FindAnimation("wave");
    {
        Skel::Skeleton skeleton(l.data.get());
        Skel::AnimationState state(l.data.get());
        // The mix has to be recorded before wave is set, because the new entry already carries its
        // duration when SetAnimation returns.
        state.SetMix(walk, wave, 0.4f);
        state.SetAnimation(0, walk, true);
        state.Update(0.3f);
        Skel::TrackEntry* entry = state.SetAnimation(0, wave, true);
        EXPECT_FLOAT_EQ(entry->mixDuration, 0.4f);
        // This is 0.1 s into a mix of 0.4 s, a quarter of the way, with walk having played 0.3 s
        // before the change.
        state.Update(0.1f);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        ExpectPose(skeleton, "mix_walk_wave");
        // Past its duration the mix lets the old entry go.
        state.Update(0.4f);
        // By now the mix has had 0.1 + 0.4 = 0.5 s, more than its 0.4 s.
        EXPECT_EQ(state.Current(0)->mixingFrom, nullptr);
    }
    {
        Skel::Skeleton skeleton(l.data.get());
        Skel::AnimationState state(l.data.get());
        state.SetAnimation(0, wave, true);
        state.Update(1.0f);
        // Fades the track out over 0.5 s; the pose is compared 0.2 s in, two fifths of the way.
        state.SetEmptyAnimation(0, 0.5f);
        state.Update(0.2f);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
        ExpectPose(skeleton, "mix_wave_empty");
    }
    // No mix recorded for the pair: the new entry starts alone.
    Skel::AnimationState state(l.data.get());
    // A fresh state, so the mix recorded in the first block cannot apply here.
    state.SetAnimation(0, wave, true);
    Skel::TrackEntry* entry = state.SetAnimation(0, walk, true);
    EXPECT_EQ(entry->mixingFrom, nullptr);
    EXPECT_FLOAT_EQ(entry->mixDuration, 0);
}

// An event copied by value, so that whole lists can be compared with EXPECT_EQ. The defaulted
// comparison is exact for the float too, which works because 0.5 has an exact binary form.
struct Fired {
    int track;
    std::string name;
    int intValue;
    float floatValue;
    std::string stringValue;
    bool operator==(const Fired&) const = default;
};

TEST(SkelRuntime, UserEventsFireOncePerLapPassed) {
    Loaded l;
    Load(l);
    Skel::AnimationState state(l.data.get());
    std::vector<Fired> fired;
    // The listener gets its state through one void pointer, so this bundles the output list with
    // the data needed to look up names. It has to stay alive for as long as the state is updated.
    struct Context {
        std::vector<Fired>* out;
        const Skel::SkeletonData* data;
    } context{&fired, l.data.get()};
    state.listenerContext = &context;
    state.listener = [](void* c, const Skel::FiredEvent& e) {
        auto* ctx = static_cast<Context*>(c);
        // The key holds only an index into the skeleton's events for the name; the numbers and the
        // string come from the key itself.
        ctx->out->push_back({e.track, ctx->data->events[e.key->event].name, e.key->intValue, e.key->floatValue,
                             e.key->stringValue});
    };
    // Track 1 instead of 0, so that a listener always told track 0 would fail.
    state.SetAnimation(1, l.data->FindAnimation("walk"), true);
    state.Update(0.5f);
    EXPECT_EQ(fired, (std::vector<Fired>{{1, "step", 3, 0.5f, "left"}}));
    fired.clear();
    // From 0.5 to 1.0, the very end of the lap: events there fire in this update, and the next one
    // must not repeat them.
    state.Update(0.5f);
    EXPECT_EQ(fired, (std::vector<Fired>{{1, "step", 7, 0.5f, "right"}, {1, "shout", 0, 0, ""}}));
    fired.clear();
    state.Update(0.3f);  // 1.0 -> 1.3: the second lap's first step
    EXPECT_EQ(fired, (std::vector<Fired>{{1, "step", 3, 0.5f, "left"}}));
    fired.clear();
    // An update of no length passes no key, so nothing fires again.
    state.Update(0);
    EXPECT_TRUE(fired.empty());
}

TEST(SkelRuntime, DamagedTextsFailWithAnError) {
    const std::string atlasText = SkelReadText(SkelFixturePath() + ".atlas");
    Skel::Atlas atlas;
    std::string error, warnings;
    ASSERT_TRUE(Skel::ParseAtlas(atlasText.data(), atlasText.size(), atlas, error));
    // Left open on purpose: each case adds its own members and the closing brace, so its root bone
    // is valid and only the added part is damaged.
    const std::string bone = R"({"bones":[{"name":"root"}],)";
    struct Case {
        const char* what;
        std::string json;
        const char* error;
    };
    // Each row breaks one rule. A parent must come before its child, so a later one is reported
    // like a missing one. The mesh has three vertices, so index 3 is the first past the end, and
    // the rotate keys step back from 1 to 0.5.
    const Case cases[] = {
        {"truncated", R"({"bones":[{"name":"root"})", "Invalid JSON"},
        {"not an object", "[1, 2]", "Invalid JSON"},
        {"missing parent", R"({"bones":[{"name":"a","parent":"b"}]})", "parent bone not found: b"},
        {"parent after child", R"({"bones":[{"name":"a","parent":"b"},{"name":"b"}]})", "parent bone not found: b"},
        {"slot on no bone", bone + R"("slots":[{"name":"s","bone":"x"}]})", "slot bone not found: x"},
        {"unknown attachment kind",
         bone + R"("slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"a":{"type":"blob"}}}}]})",
         "Unknown attachment type: blob"},
        {"region missing from the atlas",
         bone + R"("slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"nope":{}}}}]})",
         "Region not found in atlas: nope (region attachment: nope)"},
        {"mesh index past its vertices",
         bone + R"("slots":[{"name":"s","bone":"root"}],"skins":[{"name":"default","attachments":{"s":{"hand":{"type":"mesh","uvs":[0,0,1,0,1,1],"vertices":[0,0,1,0,1,1],"triangles":[0,1,3]}}}}]})",
         "mesh triangle index past its vertices: hand"},
        {"keys out of order",
         bone + R"("animations":{"a":{"bones":{"root":{"rotate":[{"time":1},{"time":0.5}]}}}}})",
         "key times out of order in a"},
        {"animation of an unknown bone", bone + R"("animations":{"a":{"bones":{"x":{"rotate":[{}]}}}}})",
         "animation bone not found: x"},
    };
    for (const Case& c : cases) {
        // Cleared so that the message of the previous case cannot pass for this one's.
        error.clear();
        Skel::SkeletonData* data = Skel::ReadSkeletonJson(c.json.data(), c.json.size(), atlas, error, warnings);
        EXPECT_EQ(data, nullptr) << c.what;
        // Null when the case passes; it frees the model if a damaged text loads after all, as the
        // EXPECT above does not stop the loop.
        delete data;
        EXPECT_EQ(error, c.error) << c.what;
    }
    // Unsupported parts are no error: the load succeeds and one warning line names both kinds.
    const std::string skipped = bone + R"("ik":[{"name":"k"}],"slots":[{"name":"s","bone":"root"}],
        "skins":[{"name":"default","attachments":{"s":{"p":{"type":"point"}}}}]})";
    std::unique_ptr<Skel::SkeletonData> data(Skel::ReadSkeletonJson(skipped.data(), skipped.size(), atlas, error, warnings));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(warnings, "Skeleton: skipped ik constraints, point attachments\n");

    // The two lists run in parallel. The first text has a key line with no page name before it;
    // the second goes from the page name straight to a region without giving a size.
    const char* badAtlas[] = {"size: 4,4\n", "page.png\nhand\n  bounds: 0,0,4,4\n"};
    const char* atlasErrors[] = {"atlas: a key line before any page: size: 4,4", "atlas: page \"page.png\" has no size"};
    for (int i = 0; i < 2; ++i) {
        // A new atlas each time, so pages read from the first text cannot affect the second.
        Skel::Atlas a;
        error.clear();
        EXPECT_FALSE(Skel::ParseAtlas(badAtlas[i], std::strlen(badAtlas[i]), a, error));
        EXPECT_EQ(error, atlasErrors[i]);
    }
}

}  // namespace
