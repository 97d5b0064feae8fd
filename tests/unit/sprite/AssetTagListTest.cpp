// An asset's tags as scripts change and test them: whatever how many tags
// the asset carries, a tag added is found, a tag removed is not, the others
// stay, and clearing leaves none (also for the tag queries by tag).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Sprite/AssetTags.h"

namespace {

constexpr int32_t kTaggedKind = 1;

class AssetTagListTest : public ::testing::Test {
protected:
    void SetUp() override { AssetTags().Clear(); }
    void TearDown() override { AssetTags().Clear(); }

    // Fresh texts each time: the manager compares its own copies.
    static std::vector<std::string> Names(int32_t first, int32_t count) {
        std::vector<std::string> names;
        for (int32_t i = first; i < first + count; ++i) names.push_back("tag" + std::to_string(i));
        return names;
    }
    static bool Has(int32_t index, const std::string& name) {
        const char* text = name.c_str();
        return AssetTags().HasTags(index, kTaggedKind, &text, 1, true);
    }
    static bool Change(bool add, int32_t index, const std::vector<std::string>& names) {
        std::vector<const char*> texts;
        for (const std::string& name : names) texts.push_back(name.c_str());
        const auto count = static_cast<int32_t>(texts.size());
        return add ? AssetTags().AddTags(index, kTaggedKind, texts.data(), count)
                   : AssetTags().RemoveTags(index, kTaggedKind, texts.data(), count);
    }
    static size_t Tagged(const std::string& name) {
        const char* text = name.c_str();
        std::vector<int32_t> keys;
        AssetTags().GetAssetIds(&text, 1, kTaggedKind, keys);
        return keys.size();
    }
};

}  // namespace

TEST_F(AssetTagListTest, AddedTagsAreFoundAndRemovedOnesAreNot) {
    // A few tags, and more than a short list holds.
    for (int32_t count : {3, 40}) {
        SCOPED_TRACE(count);
        AssetTags().Clear();
        const int32_t asset = 7;
        ASSERT_TRUE(Change(true, asset, Names(0, count)));
        EXPECT_FALSE(Change(true, asset, Names(0, 1))) << "a tag the asset carries is not added twice";
        ASSERT_NE(AssetTags().GetTags(asset, kTaggedKind), nullptr);
        EXPECT_EQ(AssetTags().GetTags(asset, kTaggedKind)->tags.size(), static_cast<size_t>(count));
        for (const std::string& name : Names(0, count)) EXPECT_TRUE(Has(asset, name)) << name;
        EXPECT_FALSE(Has(asset, "tag" + std::to_string(count)));

        ASSERT_TRUE(Change(false, asset, Names(1, 2)));
        EXPECT_FALSE(Change(false, asset, Names(1, 1))) << "a removed tag is not removed again";
        EXPECT_TRUE(Has(asset, "tag0"));
        EXPECT_FALSE(Has(asset, "tag1"));
        EXPECT_FALSE(Has(asset, "tag2"));
        for (const std::string& name : Names(3, count - 3)) EXPECT_TRUE(Has(asset, name)) << name;
        EXPECT_EQ(AssetTags().GetTags(asset, kTaggedKind)->tags.size(), static_cast<size_t>(count - 2));
        EXPECT_EQ(Tagged("tag1"), 0u);
        EXPECT_EQ(Tagged("tag0"), 1u);

        ASSERT_TRUE(Change(true, asset, Names(1, 1)));
        EXPECT_TRUE(Has(asset, "tag1")) << "a tag added again is found again";

        ASSERT_TRUE(AssetTags().ClearTags(asset, kTaggedKind));
        for (const std::string& name : Names(0, count)) EXPECT_FALSE(Has(asset, name)) << name;
        EXPECT_EQ(Tagged("tag0"), 0u);
        ASSERT_TRUE(Change(true, asset, Names(5, 1)));
        EXPECT_TRUE(Has(asset, "tag5")) << "a cleared asset takes tags again";
        EXPECT_FALSE(Has(asset, "tag0"));
    }
}

// Asked for several tags, an asset that carries more than one of them is
// given once; every asset carrying any of them is given.
TEST_F(AssetTagListTest, AnAssetCarryingSeveralOfTheTagsIsGivenOnce) {
    // Assets 0-299 carry "tag0", 100-399 "tag1", 200-299 also "tag2".
    for (int32_t asset = 0; asset < 400; ++asset) {
        std::vector<std::string> names;
        if (asset < 300) names.push_back("tag0");
        if (asset >= 100) names.push_back("tag1");
        if (asset >= 200 && asset < 300) names.push_back("tag2");
        ASSERT_TRUE(Change(true, asset, names));
    }
    const struct {
        std::vector<std::string> asked;
        int32_t first, last;  // the assets expected, first to last
    } cases[] = {
        {{"tag0", "tag1"}, 0, 399},
        {{"tag2", "tag1", "tag0", "tag2"}, 0, 399},
        {{"tag1", "tag2"}, 100, 399},
        {{"tag2", "untagged"}, 200, 299},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.front() + " .. " + c.asked.back());
        std::vector<const char*> texts;
        for (const std::string& name : c.asked) texts.push_back(name.c_str());
        std::vector<int32_t> keys;
        AssetTags().GetAssetIds(texts.data(), static_cast<int32_t>(texts.size()), kTaggedKind, keys);
        std::vector<int32_t> indices;
        for (int32_t key : keys) indices.push_back(key & 0xFFFFFF);
        std::sort(indices.begin(), indices.end());
        std::vector<int32_t> expected;
        for (int32_t i = c.first; i <= c.last; ++i) expected.push_back(i);
        EXPECT_EQ(indices, expected);
    }
}

// The same query text asked again is answered for what it says now: a text
// rewritten in place names another tag, and after the tags were cleared it
// finds only what was tagged since.
TEST_F(AssetTagListTest, AQueryTextAskedAgainIsReadAgain) {
    // Asset 1 carries "red", assets 2 and 3 "blue".
    ASSERT_TRUE(Change(true, 1, {"red"}));
    ASSERT_TRUE(Change(true, 2, {"blue"}));
    ASSERT_TRUE(Change(true, 3, {"blue"}));
    char text[8];
    const auto found = [&text] {
        const char* asked = text;
        std::vector<int32_t> scratch;
        std::vector<int32_t> indices;
        for (int32_t key : AssetTags().AssetIdsOf(&asked, 1, kTaggedKind, scratch)) indices.push_back(key & 0xFFFFFF);
        std::sort(indices.begin(), indices.end());
        return indices;
    };
    const struct {
        const char* written;
        std::vector<int32_t> assets;
    } cases[] = {
        {"red", {1}}, {"red", {1}}, {"blue", {2, 3}}, {"red", {1}}, {"green", {}}, {"blue", {2, 3}}, {"Blue", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        std::snprintf(text, sizeof text, "%s", c.written);
        EXPECT_EQ(found(), c.assets);
    }

    std::snprintf(text, sizeof text, "red");
    ASSERT_EQ(found(), std::vector<int32_t>{1});
    AssetTags().Clear();
    EXPECT_EQ(found(), std::vector<int32_t>{}) << "cleared tags are not found";
    ASSERT_TRUE(Change(true, 5, {"red"}));
    EXPECT_EQ(found(), std::vector<int32_t>{5}) << "the tag made anew is found";
}
