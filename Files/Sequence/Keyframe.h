#pragma once
// Keyframes and keyframe stores. A keyframe places a span of the time line
// (frame, length) and holds one key per channel; a store keeps its
// keyframes in ascending frame, no two on one frame, and answers the
// searches of playback and drawing with bisections that allocate nothing.
// One class serves every key kind: the kind only decides which children a
// keyframe's cache rebuild asks.
#include <cstdint>

#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/TrackKeys.h"
#include "Platform/OpenHashMap.h"

using KeyChannelMap = OpenHashMap<int32_t, CTrackKeyBase*>;

// Counts the changes scripts make to a keyframe's frame, length or stretch
// (which take no stamp): a store's copy of its keyframes' times is good
// while the count is the one it was made at.
extern uint32_t KeyframeTimeEdits;

class Keyframe : public CSequenceBaseClass {
public:
    explicit Keyframe(int32_t keyKind);
    ~Keyframe() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void RebuildCache() override;
    // Takes the map (the old one is freed) and records each key.
    void SetChannels(KeyChannelMap* map);
    // The end of the span: frame + length (the searches' end, stretch or not).
    float End() const { return frame + length; }

    const int32_t keyKind;
    float frame = 0;
    float length = 0;
    bool stretch = false;
    bool disabled = false;
    KeyChannelMap* channels;
};

class CKeyFrameStore : public CSequenceBaseClass {
public:
    explicit CKeyFrameStore(int32_t keyKind);
    ~CKeyFrameStore() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void RebuildCache() override;

    int32_t GetNumKeyframes() const { return count; }
    // Inserts a new keyframe that takes the map, in frame order; false (and
    // the map still the caller's) when a keyframe has exactly this frame.
    bool AddKeyframe(bool stretch, bool disabled, KeyChannelMap* map, float frame, float length);
    // Room for `total` keyframes (the capacity becomes the next power of two
    // at or above it when smaller); false when none could be made.
    bool Reserve(int32_t total);

    // The keyframe active at t: frame <= t < end, where a stretch keyframe
    // ends at the next one's frame (the last has no end); a head exactly on
    // the end of the last keyframe that is also the sequence's end still
    // sees it. -1 for none.
    int32_t FindKeyIndex(float t, float endFrame) const;
    // The keyframe active at t and the one after it; what is not found is not written.
    void FindKeyAndNext(float t, Keyframe** key, Keyframe** next) const;
    // The keyframes one uninterrupted move from `from` to `to` passed, in
    // the order of travel; outputs written only when some were.
    bool FindKeyframesInRange(int32_t* outFirst, int32_t* outLast, bool inclusive, float from, float to,
                              float direction, float endFrame) const;
    // Up to two ranges (before and after a wrap or bounce) of keyframes a
    // head passed moving from previousHead to head under the play mode
    // (0 one-shot, 1 loop, 2 ping-pong); all four outputs -1 first.
    bool FindKeyframesCrossed(int32_t mode, int32_t outFirst[2], int32_t outLast[2], bool includeEnd, bool wrapped,
                              float stepScale, float length, float previousHead, float head, float direction) const;

    // The searches above take a branch-free bisection while the keyframes
    // lie apart (see KeysApart) and these, the probing bisections that are
    // their definition, otherwise; they answer alike wherever both may run.
    int32_t FindKeyIndexPlain(float t, float endFrame) const;
    void FindKeyAndNextPlain(float t, Keyframe** key, Keyframe** next) const;
    bool FindKeyframesCrossedPlain(int32_t mode, int32_t outFirst[2], int32_t outLast[2], bool includeEnd,
                                   bool wrapped, float stepScale, float length, float previousHead, float head,
                                   float direction) const;
    // True when the frames rise strictly (no NaN) and every keyframe that
    // does not stretch ends at or before the next one's frame: then at most
    // one keyframe is active at any head, the last one starting at or before
    // it, which is what the branch-free search reads. Worked out again with
    // the copy of the times, so every edit (adding, replacing the array,
    // loading, a script moving, lengthening or stretching a keyframe) that
    // makes the copy stale also makes the flag stale.
    bool KeysApart() const { return Times().apart; }

    // The keyframes changed (added, replaced): the times are copied again.
    void InvalidateTimes() { timesValid = false; }

    const int32_t keyKind;
    Keyframe** keys = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

private:
    // The searches read the keyframes' times from arrays beside the
    // keyframes, not through a pointer per probe: the frames alone (what a
    // bisection reads) and the ends with the stretch flags.
    struct KeyEnd {
        float end;  // frame + length
        bool stretch;
    };
    struct TimeView {
        const float* frames;
        const KeyEnd* ends;
        bool apart;
    };
    TimeView Times() const {
        if (!timesValid || timesEdits != KeyframeTimeEdits) CopyTimes();
        return TimeView{frames, ends, apart};
    }
    void CopyTimes() const;
    bool GrowTimes(int32_t room);
    bool ActiveAt(const TimeView& t, int32_t i, float head) const;
    // The searches, each in two forms: Fast, the branch-free bisection
    // (only while the keyframes lie apart), and the probing one.
    template <bool Fast>
    int32_t ActiveIndex(const TimeView& t, float head, int32_t* settled) const;
    template <bool Fast>
    int32_t KeyIndexAt(const TimeView& t, float head, float endFrame) const;
    template <bool Fast>
    void KeyAndNextAt(const TimeView& t, float head, Keyframe** key, Keyframe** next) const;
    template <bool Fast>
    int32_t LastAtOrBefore(const TimeView& t, float head, bool orAt) const;
    template <bool Fast>
    bool KeyframesInRange(const TimeView& t, int32_t* outFirst, int32_t* outLast, bool inclusive, float from, float to,
                          float direction, float endFrame) const;
    template <bool Fast>
    bool KeyframesCrossed(const TimeView& t, int32_t mode, int32_t outFirst[2], int32_t outLast[2], bool includeEnd,
                          bool wrapped, float stepScale, float length, float previousHead, float head,
                          float direction) const;

    // Room for `capacity` entries, made when the keyframe array grows, so
    // that no search allocates.
    mutable float* frames = nullptr;
    mutable KeyEnd* ends = nullptr;
    mutable uint32_t timesEdits = 0;
    mutable bool timesValid = false;
    mutable bool apart = true;
};

// What a "keyframes" property reads: the store's keyframes as a new array,
// or the one an index names.
void KeyframeStore_ReadKeyframes(RValue* result, const RValue* indexValue, const CKeyFrameStore* store);
// A whole-array replacement of the store's keyframes from a script value,
// with its messages; an index or a bad element changes nothing.
void KeyframeStore_ReplaceFromValue(CKeyFrameStore* store, const RValue* value, const RValue* indexValue);
