// Keyframe stores: insertion order, refused duplicates, growth, the active
// keyframe at a head, and the keyframes a head passed under each play mode,
// with the change stamps that let a track skip an unchanged store.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/SequenceTrack.h"
#include "SequenceTestSupport.h"

namespace sequence_test {
namespace {

// Builds keyframe stores from short lists of spans and checks what their searches answer. StoreOf
// turns a list into a store through AddKeyframe; tables of cases then give a head or a move, with
// the index or the pair of index ranges expected back. Later tests query a store, change a key, a
// curve or a script property, and query again, so an answer or a stamp kept from before the change
// would show.
struct KeySpan {
    float frame;
    float length;
    bool stretch = false;
};

// Expects each add to succeed, so the spans must have distinct frames, though they may come in any
// order. EXPECT_TRUE is needed here because gtest's ASSERT macros return without a value, which a
// function returning a pointer does not allow.
CKeyFrameStore* StoreOf(const std::vector<KeySpan>& spans, int32_t kind = KEY_GRAPHIC) {
    auto* store = new CKeyFrameStore(kind);
    for (const KeySpan& s : spans) EXPECT_TRUE(store->AddKeyframe(s.stretch, false, new KeyChannelMap(1), s.frame, s.length));
    return store;
}

// Walks the array in index order without sorting, so a keyframe inserted at the wrong place shows
// in the result.
std::vector<float> Frames(const CKeyFrameStore* store) {
    std::vector<float> frames;
    for (int32_t i = 0; i < store->count; ++i) frames.push_back(store->keys[i]->frame);
    return frames;
}

TEST(KeyframeStore, KeepsFrameOrderRefusesADuplicateFrameAndGrowsByDoubling) {
    CKeyFrameStore* store = StoreOf({});
    std::vector<int32_t> capacities{store->capacity};
    // Out of order, so 0 must go in at the front and 5, 7 and 1 between others. The third keyframe
    // takes the capacity from 2 to 4, the fourth still fits, and the fifth doubles it to 8.
    for (float frame : {10.0f, 0.0f, 5.0f, 7.0f, 1.0f}) {
        ASSERT_TRUE(store->AddKeyframe(false, false, new KeyChannelMap(1), frame, 1));
        capacities.push_back(store->capacity);
    }
    EXPECT_EQ(Frames(store), (std::vector<float>{0, 1, 5, 7, 10}));
    EXPECT_EQ(capacities, (std::vector<int32_t>{0, 1, 2, 4, 4, 8}));
    auto* map = new KeyChannelMap(1);
    EXPECT_FALSE(store->AddKeyframe(false, false, map, 5, 3)) << "a second keyframe at frame 5";
    // A refused map stays with the caller, so it is deleted here, unlike the maps the store
    // accepted.
    delete map;
    EXPECT_EQ(store->GetNumKeyframes(), 5);
}

// A keyframe covers its start but not its end: with {10, 5}, head 12 gives index 1 and head 15
// gives -1, unless the sequence ends at 15 as well. A stretched keyframe lasts until the next one
// starts, whatever its length: the one at 2 covers 9, while 11 is past the third keyframe's end at
// 10.5. Stretched and last, it has no end, and answers even for 1000 in a sequence of 20.
TEST(KeyframeStore, FindKeyIndexTakesStretchAndTheEndOfTheSequence) {
    struct Case {
        std::vector<KeySpan> keys;
        float t;
        float end;
        int32_t index;
    };
    const std::vector<KeySpan> two{{0, 5}, {10, 5}};
    const std::vector<KeySpan> stretched{{0, 1}, {2, 0, true}, {10, 0.5f}};
    const std::vector<KeySpan> lastStretched{{0, 1}, {2, 0, true}};
    const Case cases[] = {
        {two, 3, 20, 0},   {two, 7, 20, -1},  {two, 12, 20, 1}, {two, 15, 20, -1},
        {two, 15, 15, 1},  // the head on the end of the last keyframe and of the sequence
        {stretched, 9, 20, 1},   {stretched, 11, 20, -1}, {stretched, 1.5f, 20, -1},
        {lastStretched, 1000, 20, 1}, {lastStretched, 1.9f, 20, -1},
        {{}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        CKeyFrameStore* store = StoreOf(c.keys);
        EXPECT_EQ(store->FindKeyIndex(c.t, c.end), c.index) << "t " << c.t << " end " << c.end;
    }
}

TEST(KeyframeStore, FindKeyAndNextWritesOnlyWhatItFinds) {
    CKeyFrameStore* store = StoreOf({{0, 5}, {10, 5}, {20, 5}});
    // A valid keyframe that neither of the next two searches should return, so an output left
    // alone can be told from one overwritten with null.
    Keyframe* sentinel = store->keys[0];
    Keyframe* key = sentinel;
    Keyframe* next = sentinel;
    store->FindKeyAndNext(12, &key, &next);
    EXPECT_EQ(key, store->keys[1]);
    EXPECT_EQ(next, store->keys[2]);
    key = next = sentinel;
    store->FindKeyAndNext(22, &key, &next);
    EXPECT_EQ(key, store->keys[2]);
    EXPECT_EQ(next, sentinel) << "no keyframe after the last";
    // Frame 7 lies in the gap between 5 and 10. With no keyframe under the head, next is not
    // written either, although one starts at 10.
    key = next = nullptr;
    store->FindKeyAndNext(7, &key, &next);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(next, nullptr);
}

// Both descriptions of the search, one table: stores, a move, and the two
// ranges it passed.
TEST(KeyframeStore, FindKeyframesCrossedGivesTheRangesOfEveryPlayMode) {
    struct Case {
        const char* what;
        std::vector<KeySpan> keys;
        int32_t mode;
        bool includeEnd;
        bool wrapped;
        float stepScale, length, from, to, direction;
        bool found;
        // Inclusive index ranges, -1 where a range is unused; a backward move gives first above
        // last. In the loop from 8 to 2 over length 10, the first range runs up to the end and
        // finds the key at 9 (index 1), the second runs from 0 and finds the key at 1 (index 0).
        int32_t first0, last0, first1, last1;
    };
    const std::vector<KeySpan> three{{0, 1}, {5, 1}, {10, 1}};
    const std::vector<KeySpan> zero{{0, 0}, {5, 0}};
    const std::vector<KeySpan> ends{{1, 0}, {9, 0}};
    const Case cases[] = {
        {"one-shot forward stops before the key at the head", three, 0, false, false, 0, 20, 0, 10, 1, true, 0, 1, -1, -1},
        {"the key at the very end counts when inclusive", three, 0, true, false, 0, 10, 0, 10, 1, true, 0, 2, -1, -1},
        {"a zero-length key is not passed by the move that ends on it", zero, 0, false, false, 0, 20, 4, 5, 1, false, -1, -1, -1, -1},
        {"nor missed by the move that starts on it", zero, 0, false, false, 0, 20, 5, 6, 1, true, 1, 1, -1, -1},
        {"a move over it passes it", zero, 0, false, false, 0, 20, 4.5f, 5.5f, 1, true, 1, 1, -1, -1},
        {"a move after it does not", zero, 0, false, false, 0, 20, 5.5f, 6.5f, 1, false, -1, -1, -1, -1},
        {"backward ranges run from the last passed to the first", three, 0, false, false, 0, 20, 10, 3, -1, true, 2, 1, -1, -1},
        {"loop forward over the end splits in two", ends, 1, false, false, 0, 10, 8, 2, 1, true, 1, 1, 0, 0},
        {"loop forward wrapped, inclusive", ends, 1, true, false, 0, 10, 8.5f, 1.5f, 1, true, 1, 1, 0, 0},
        {"ping-pong bounce at 0: back down, then up", {{0.5f, 0}, {1.5f, 0}}, 2, false, true, 0, 10, 1, 2, 1, true, 0, 0, 0, 1},
        {"ping-pong: a move shorter than 0.99 of a step is a bounce", {{2, 0}, {4.2f, 0}}, 2, true, false, 1, 10, 4, 4.5f, 1, true, 0, 0, 0, 1},
        {"ping-pong without a step scale: a plain move", {{2, 0}, {4.2f, 0}}, 2, true, false, 0, 10, 4, 4.5f, 1, true, 1, 1, -1, -1},
        {"ping-pong bounce at the end: up, then down", {{9.8f, 0}}, 2, true, false, 1, 10, 9.5f, 9.5f, -1, true, 0, 0, 0, 0},
        {"one-shot: a key at the new head is not crossed yet", {{10, 0}}, 0, true, false, 0, 20, 9, 10, 1, false, -1, -1, -1, -1},
        {"one-shot: the move from it passes it", {{10, 0}}, 0, true, false, 0, 20, 10, 11, 1, true, 0, 0, -1, -1},
        {"one-shot: at the end of the sequence it is passed already", {{10, 0}}, 0, true, false, 0, 10, 9, 10, 1, true, 0, 0, -1, -1},
        {"mode 3 finds nothing", three, 3, true, false, 0, 20, 0, 10, 1, false, -1, -1, -1, -1},
        {"an empty store finds nothing", {}, 1, true, true, 1, 20, 0, 10, 1, false, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        CKeyFrameStore* store = StoreOf(c.keys);
        // Filled with 7, which no case expects, so the comparison also proves that all four
        // numbers are written, as -1 when nothing is found.
        int32_t first[2] = {7, 7}, last[2] = {7, 7};
        const bool found = store->FindKeyframesCrossed(c.mode, first, last, c.includeEnd, c.wrapped, c.stepScale,
                                                       c.length, c.from, c.to, c.direction);
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(std::make_tuple(first[0], last[0], first[1], last[1]),
                  std::make_tuple(c.first0, c.last0, c.first1, c.last1))
            << c.what;
    }
}

TEST(KeyframeStore, ATouchedKeyOrCurveMakesTheStoreChanged) {
    auto* key = new CIndexTrackKey(KEY_GRAPHIC);
    auto* map = new KeyChannelMap(1);
    map->Insert(0, key);
    CKeyFrameStore* store = StoreOf({});
    ASSERT_TRUE(store->AddKeyframe(false, false, map, 0, 1));
    const int32_t seen = store->changeStamp;
    EXPECT_FALSE(store->HasChangedSince(seen));
    key->Touch();
    EXPECT_TRUE(store->HasChangedSince(seen)) << "the key's keyframe and store were not touched";

    // A real track's keyframe answers for the table curve its key names, and for its embedded curve.
    CAnimCurve* curve = AnimCurve_Create();
    ASSERT_NE(curve, nullptr);
    auto* real = new CCurveTrackKey(KEY_REAL);
    real->curveIndex = curve->index;
    auto* embedded = new CAnimCurve();
    // The second channel holds its curve by pointer and is flagged as embedded, while the first
    // names a table curve by index, so the store has to follow both routes.
    auto* second = new CCurveTrackKey(KEY_REAL);
    second->channel = 1;
    second->embeddedCurve = embedded;
    second->curveIsEmbedded = 1;
    auto* realMap = new KeyChannelMap(1);
    realMap->Insert(0, real);
    realMap->Insert(1, second);
    CKeyFrameStore* realStore = StoreOf({}, KEY_REAL);
    ASSERT_TRUE(realStore->AddKeyframe(false, false, realMap, 0, 1));
    int32_t stamp = realStore->changeStamp;
    EXPECT_FALSE(realStore->HasChangedSince(stamp));
    curve->Touch();
    EXPECT_TRUE(realStore->HasChangedSince(stamp)) << "the table curve";
    // Read again after the query: this stamp must already take in the curve's touch, or the next
    // check would still report a change and the embedded curve's touch could not be seen by
    // itself.
    stamp = realStore->changeStamp;
    EXPECT_FALSE(realStore->HasChangedSince(stamp));
    embedded->Touch();
    EXPECT_TRUE(realStore->HasChangedSince(stamp)) << "the embedded curve";
    AnimCurve_Destroy(curve);
}

// The comparison is strict: an object has not changed since its own stamp or a later one, only
// since an earlier one. A touch must therefore move the stamp above the value it had when made.
TEST(KeyframeStore, StampsOfANewObjectAndATouch) {
    const int32_t before = SequenceChangeCounter;
    CSequenceBaseTrack* track = SequenceTrack_New(TRACK_GROUP);
    const int32_t made = track->changeStamp;
    EXPECT_GE(made, before);
    EXPECT_FALSE(track->HasChangedSince(made));
    EXPECT_FALSE(track->HasChangedSince(made + 5));
    EXPECT_TRUE(track->HasChangedSince(made - 1));
    track->Touch();
    EXPECT_TRUE(track->HasChangedSince(made));
}

}  // namespace
}  // namespace sequence_test

namespace sequence_test {
namespace {

TEST(KeyframeStore, SearchesSeeFramesAScriptChangedAndReplacedArrays) {
    CKeyFrameStore* store = StoreOf({{0, 5}, {10, 5}});
    EXPECT_EQ(store->FindKeyIndex(3, 20), 0);
    // Moves the first span from 0-5 to 2-7, so head 1, inside it before, now finds nothing.
    Write(store->keys[0], "frame", Real(2));
    EXPECT_EQ(store->FindKeyIndex(1, 20), -1) << "the keyframe starts at 2 now";
    Write(store->keys[1], "stretch", Boolean(true));
    EXPECT_EQ(store->FindKeyIndex(1000, 20), 1);
    CKeyFrameStore* other = StoreOf({{4, 1}});
    // Replaces both keyframes with the single one at 4, taken from another store. Head 12, which
    // the stretched second keyframe covered, must now give -1 and not an index into the old array.
    Write(store, "keyframes", ArrayOf({Object(other->keys[0])}));
    EXPECT_EQ(store->GetNumKeyframes(), 1);
    EXPECT_EQ(store->FindKeyIndex(4.5f, 20), 0);
    EXPECT_EQ(store->FindKeyIndex(12, 20), -1);
}

}  // namespace
}  // namespace sequence_test
