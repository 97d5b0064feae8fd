// The searches of a keyframe store take a branch-free bisection while its
// keyframes lie apart and the probing one otherwise. Here the flag is held to
// its definition, and the searches to the probing ones over seeded random
// stores, overlapping and out of order included, after every kind of edit a
// store's keyframes see: adding, replacing the array (removing, reordering),
// a script moving a keyframe, changing its length or its stretch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Files/Sequence/Keyframe.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

struct Span {
    float frame;
    float length;
    bool stretch = false;
};

CKeyFrameStore* StoreWith(const std::vector<Span>& spans) {
    auto* store = new CKeyFrameStore(KEY_GRAPHIC);
    for (const Span& s : spans) {
        auto* map = new KeyChannelMap(1);
        if (!store->AddKeyframe(s.stretch, false, map, s.frame, s.length)) delete map;
    }
    return store;
}

TEST(KeyframeSearch, KeysLieApartWhenNoTwoCanBeActiveAtOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<Span> keys;
        bool apart;
        const char* why;
    };
    const Case cases[] = {
        {{}, true, "no keyframes"},
        {{{0, 5}, {10, 5}}, true, "a gap between them"},
        {{{0, 5}, {5, 5}}, true, "the first ends where the next starts"},
        {{{0, 6}, {5, 5}}, false, "the first runs into the next"},
        {{{0, 50, true}, {10, 5}}, true, "a stretch keyframe ends at the next one, whatever its length"},
        {{{0, 5}, {10, 1000}}, true, "the last may run on"},
        {{{0, -3}, {1, 1}}, true, "a negative length ends before its frame"},
        {{{0, nan}, {10, 1}}, false, "a length that is not a number"},
        {{{nan, 1}}, true, "one keyframe alone"},
    };
    for (const Case& c : cases) EXPECT_EQ(StoreWith(c.keys)->KeysApart(), c.apart) << c.why;

    // Script edits reach the flag as they reach the times.
    CKeyFrameStore* store = StoreWith({{0, 5}, {10, 5}, {20, 5}});
    Write(store->keys[0], "length", Real(11));
    EXPECT_FALSE(store->KeysApart()) << "lengthened into the next";
    Write(store->keys[0], "stretch", Boolean(true));
    EXPECT_TRUE(store->KeysApart()) << "stretched: ends at the next frame";
    Write(store->keys[2], "frame", Real(5));
    EXPECT_FALSE(store->KeysApart()) << "moved before the one it follows";
    Write(store->keys[2], "frame", Real(20));
    EXPECT_TRUE(store->KeysApart());
    Write(store, "keyframes", ArrayOf({Object(store->keys[1]), Object(store->keys[0])}));
    EXPECT_FALSE(store->KeysApart()) << "an array out of frame order";
    EXPECT_TRUE(store->AddKeyframe(false, false, new KeyChannelMap(1), 40, 1) && !store->KeysApart());
    Write(store, "keyframes", ArrayOf({Object(store->keys[0])}));
    EXPECT_TRUE(store->KeysApart()) << "the keyframe that broke the order removed";
}

// Heads on every boundary a store has and just beside it, plus a few anywhere.
std::vector<float> HeadsFor(const CKeyFrameStore* store, std::mt19937& rng) {
    std::vector<float> heads{0, -1, std::numeric_limits<float>::quiet_NaN()};
    for (int32_t i = 0; i < store->count; ++i) {
        const Keyframe* k = store->keys[i];
        for (float at : {k->frame, k->End()})
            for (float by : {-0.5f, 0.0f, 0.25f}) heads.push_back(at + by);
    }
    std::uniform_real_distribution<float> anywhere(-2, 50);
    for (int i = 0; i < 6; ++i) heads.push_back(anywhere(rng));
    return heads;
}

struct Tally {
    int apart = 0;
    int overlapping = 0;
};

void ExpectSearchesAgree(const CKeyFrameStore* store, std::mt19937& rng, Tally& tally, const std::string& after) {
    (store->KeysApart() ? tally.apart : tally.overlapping) += 1;
    const std::vector<float> heads = HeadsFor(store, rng);
    // The sequence ends on the last keyframe's end now and then, so the end rule is reached.
    const float length = store->count > 0 && rng() % 2 ? store->keys[store->count - 1]->End() : 48;
    for (float h : heads) {
        SCOPED_TRACE(after + ", head " + std::to_string(h) + ", length " + std::to_string(length));
        EXPECT_EQ(store->FindKeyIndex(h, length), store->FindKeyIndexPlain(h, length));
        Keyframe* sentinel = reinterpret_cast<Keyframe*>(&tally);
        Keyframe *key = sentinel, *next = sentinel, *plainKey = sentinel, *plainNext = sentinel;
        store->FindKeyAndNext(h, &key, &next);
        store->FindKeyAndNextPlain(h, &plainKey, &plainNext);
        EXPECT_EQ(key, plainKey);
        EXPECT_EQ(next, plainNext);
    }
    std::uniform_int_distribution<size_t> pick(0, heads.size() - 1);
    for (int move = 0; move < 40; ++move) {
        const float from = heads[pick(rng)], to = heads[pick(rng)];
        const int32_t mode = static_cast<int32_t>(rng() % 3);
        const bool includeEnd = rng() % 2, wrapped = rng() % 4 == 0;
        const float stepScale = (rng() % 3) * 0.5f, direction = rng() % 2 ? 1.0f : -1.0f;
        int32_t first[2] = {7, 7}, last[2] = {7, 7}, plainFirst[2] = {7, 7}, plainLast[2] = {7, 7};
        const bool found =
            store->FindKeyframesCrossed(mode, first, last, includeEnd, wrapped, stepScale, length, from, to, direction);
        const bool plainFound = store->FindKeyframesCrossedPlain(mode, plainFirst, plainLast, includeEnd, wrapped,
                                                                 stepScale, length, from, to, direction);
        SCOPED_TRACE(after + ", mode " + std::to_string(mode) + " from " + std::to_string(from) + " to " +
                     std::to_string(to) + " direction " + std::to_string(direction));
        EXPECT_EQ(found, plainFound);
        EXPECT_EQ(std::vector<int32_t>(first, first + 2), std::vector<int32_t>(plainFirst, plainFirst + 2));
        EXPECT_EQ(std::vector<int32_t>(last, last + 2), std::vector<int32_t>(plainLast, plainLast + 2));
    }
}

TEST(KeyframeSearch, BranchFreeSearchesAnswerAsTheProbingOnesAfterEveryEdit) {
    std::mt19937 rng(8501);
    Tally tally;
    // Frames on whole and half frames so that keyframes touch, overlap and collide often.
    auto frameAt = [&rng] { return static_cast<float>(rng() % 80) * 0.5f; };
    auto lengthOf = [&rng] { return static_cast<float>(rng() % 13) * 0.5f; };
    for (int storeNo = 0; storeNo < 60; ++storeNo) {
        CKeyFrameStore* store = new CKeyFrameStore(KEY_GRAPHIC);
        // Half the stores start apart (a keyframe every 4 frames, at most 4 long).
        const bool spaced = storeNo % 2 == 0;
        const int keys = static_cast<int>(rng() % 12);
        for (int i = 0; i < keys; ++i) {
            const float frame = spaced ? static_cast<float>(i) * 4 : frameAt();
            const float length = spaced ? static_cast<float>(rng() % 9) * 0.5f : lengthOf();
            auto* map = new KeyChannelMap(1);
            if (!store->AddKeyframe(rng() % 5 == 0, false, map, frame, length)) delete map;
        }
        ExpectSearchesAgree(store, rng, tally, "built");
        for (int edit = 0; edit < 12; ++edit) {
            const int32_t n = store->count;
            Keyframe* some = n > 0 ? store->keys[rng() % static_cast<uint32_t>(n)] : nullptr;
            std::string what;
            switch (rng() % 6) {
            case 0: {
                auto* map = new KeyChannelMap(1);
                if (!store->AddKeyframe(rng() % 4 == 0, false, map, frameAt(), lengthOf())) delete map;
                what = "added";
                break;
            }
            case 1:
                if (some) Write(some, "frame", Real(frameAt()));
                what = "moved";
                break;
            case 2:
                if (some) Write(some, "length", Real(lengthOf()));
                what = "lengthened";
                break;
            case 3:
                if (some) Write(some, "stretch", Boolean(!some->stretch));
                what = "stretched";
                break;
            case 4: {
                // Some keyframes removed, the rest kept in their order.
                std::vector<RValue> kept;
                for (int32_t i = 0; i < n; ++i)
                    if (rng() % 3 != 0) kept.push_back(Object(store->keys[i]));
                Write(store, "keyframes", ArrayOf(kept));
                what = "removed";
                break;
            }
            default: {
                // Two neighbours exchanged: the array is out of frame order.
                std::vector<RValue> all;
                for (int32_t i = 0; i < n; ++i) all.push_back(Object(store->keys[i]));
                if (n > 1) std::swap(all[0], all[static_cast<size_t>(n - 1)]);
                Write(store, "keyframes", ArrayOf(all));
                what = "reordered";
                break;
            }
            }
            ExpectSearchesAgree(store, rng, tally, "store " + std::to_string(storeNo) + " " + what);
        }
    }
    // Both searches were reached, many times each.
    EXPECT_GT(tally.apart, 100);
    EXPECT_GT(tally.overlapping, 100);
}

}  // namespace
}  // namespace sequence_test
