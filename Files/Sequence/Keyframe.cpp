// Keyframes and stores: insertion, cache rebuilds, marking and the searches.
#include "Files/Sequence/Keyframe.h"

#include <cfloat>

#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Platform/MemoryManager.h"

// Stores keep keyframes sorted by frame and search a flat copy of their times, made again when the
// store marks it stale or this counter has moved. A search fetches that copy through Times(), then
// runs as a template in one of two forms, chosen by whether the keyframes lie apart. The range
// searches build on LastAtOrBefore, and the play-mode search splits a wrapped or bounced move into
// two such ranges. Change stamps travel upward instead: a cache rebuild raises a keyframe's stamp
// from its keys and curves, and a store's from its keyframes.
uint32_t KeyframeTimeEdits = 0;

// The map exists from the start, so the loops over channels need no null check.
Keyframe::Keyframe(int32_t kind) : CSequenceBaseClass(OBJKIND_KEYFRAME), keyKind(kind), channels(new KeyChannelMap(1)) {
    Keyframe_InitScriptInterface(this);
}

// Frees the map but not the keys in it, which Mark reports to the collector.
Keyframe::~Keyframe() { delete channels; }

// The map must not be null or the one already held, because the old map is deleted before the new
// one is read.
void Keyframe::SetChannels(KeyChannelMap* map) {
    delete channels;
    channels = map;
    Touch();
    for (int32_t i = 0; i < channels->capacity; ++i)
        if (channels->entries[i].hash != 0 && channels->entries[i].value) GC_WriteBarrier(this, channels->entries[i].value);
}

bool Keyframe::Mark(uint32_t* bits, int32_t bitCount) {
    // A false from the base mark ends the work here, so the keys are not queued.
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    for (int32_t i = 0; i < channels->capacity; ++i)
        if (channels->entries[i].hash != 0 && channels->entries[i].value) QueueMark(channels->entries[i].value, this, false);
    return true;
}

namespace {
// Raises the stamp to the child's when that is newer; a null child is skipped. With a stamp of 10
// and changed children at 12 and 15, the result is 15 in either order.
void RaiseFrom(int32_t& stamp, CSequenceBaseClass* child, int32_t since) {
    if (child && child->HasChangedSince(since) && child->changeStamp > stamp) stamp = child->changeStamp;
}
}  // namespace

// Real and audio-effect keys are sampled through their curves, so an edit of
// a curve (or of a key's embedded curve) must reach the keyframe too; the
// other kinds ask their keys only.
void Keyframe::RebuildCache() {
    // Kept apart because changeStamp rises during the loop: each child is asked about changes
    // since the old stamp, not since a sibling's.
    const int32_t since = changeStamp;
    const bool curves = keyKind == KEY_REAL || keyKind == KEY_AUDIOEFFECT;
    for (int32_t i = 0; i < channels->capacity; ++i) {
        if (channels->entries[i].hash == 0 || !channels->entries[i].value) continue;
        CTrackKeyBase* key = channels->entries[i].value;
        RaiseFrom(changeStamp, key, since);
        if (!curves || !TrackKey_KindHasCurve(key->keyKind)) continue;
        auto* curveKey = static_cast<CCurveTrackKey*>(key);
        // An index without a curve gives null, which RaiseFrom ignores.
        RaiseFrom(changeStamp, AnimCurve_Get(curveKey->curveIndex), since);
        if (curveKey->curveIsEmbedded) RaiseFrom(changeStamp, curveKey->embeddedCurve, since);
    }
}

CKeyFrameStore::CKeyFrameStore(int32_t kind) : CSequenceBaseClass(OBJKIND_KEYFRAMESTORE), keyKind(kind) {
    KeyframeStore_InitScriptInterface(this);
}

// The three arrays are freed, not the keyframes they point to: those are collector objects that
// Mark queues.
CKeyFrameStore::~CKeyFrameStore() {
    MemoryManager::Free(frames);
    MemoryManager::Free(ends);
    MemoryManager::Free(keys);
    keys = nullptr;
    count = 0;
}

bool CKeyFrameStore::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    for (int32_t i = 0; i < count; ++i)
        if (keys[i]) QueueMark(keys[i], this, false);
    return true;
}

void CKeyFrameStore::RebuildCache() {
    if (count < 1) return;
    const int32_t since = changeStamp;
    for (int32_t i = 0; i < count; ++i) RaiseFrom(changeStamp, keys[i], since);
}

bool CKeyFrameStore::AddKeyframe(bool stretch, bool disabled, KeyChannelMap* map, float frame, float length) {
    // Checked before anything is changed. The comparison is exact, so frames 5 and 5.001 can both
    // exist.
    for (int32_t i = 0; i < count; ++i)
        if (keys[i]->frame == frame) return false;
    if (count == capacity) {
        const int32_t grown = capacity == 0 ? 1 : capacity * 2;
        auto* bigger = static_cast<Keyframe**>(
            MemoryManager::ReAlloc(keys, sizeof(Keyframe*) * static_cast<uint64_t>(grown), __FILE__, __LINE__));
        if (!bigger) return false;
        // Stored at once because the old block may be gone. The capacity rises only after the time
        // arrays have grown too, so a failure there makes the next insertion try the growth again.
        keys = bigger;
        if (!GrowTimes(grown)) return false;
        capacity = grown;
    }
    InvalidateTimes();
    // The insertion point is the first keyframe that starts later, or the end: frame 5 among 0, 4,
    // 8 goes to index 2.
    int32_t at = count;
    for (int32_t i = 0; i < count; ++i) {
        if (keys[i]->frame > frame) {
            at = i;
            break;
        }
    }
    auto* keyframe = new Keyframe(keyKind);
    keyframe->frame = frame;
    keyframe->length = length;
    keyframe->stretch = stretch;
    keyframe->disabled = disabled;
    keyframe->SetChannels(map);
    // Moves from the end down, so that no pointer is overwritten before it has been copied.
    for (int32_t i = count; i > at; --i) keys[i] = keys[i - 1];
    keys[at] = keyframe;
    ++count;
    GC_WriteBarrier(this, keyframe);
    keyframe->Touch();
    Touch();
    // The keyframe owns the map by now, but the pointer is still good. Real keys name their curves
    // by table index, so the curve is looked up to record it with the collector.
    if (keyKind == KEY_REAL) {
        for (int32_t i = 0; i < map->capacity; ++i) {
            if (map->entries[i].hash == 0 || !map->entries[i].value) continue;
            CTrackKeyBase* key = map->entries[i].value;
            if (!TrackKey_KindHasCurve(key->keyKind)) continue;
            if (CAnimCurve* curve = AnimCurve_Get(static_cast<CCurveTrackKey*>(key)->curveIndex))
                GC_WriteBarrier(this, curve);
        }
    }
    return true;
}

bool CKeyFrameStore::Reserve(int32_t total) {
    if (total <= capacity) return true;
    // Doubles from 1 whatever the present capacity is: a total of 5 gives 8.
    int64_t grown = 1;
    while (grown < total) grown *= 2;
    auto* bigger = static_cast<Keyframe**>(
        MemoryManager::ReAlloc(keys, sizeof(Keyframe*) * static_cast<uint64_t>(grown), __FILE__, __LINE__));
    if (!bigger) return false;
    keys = bigger;
    if (!GrowTimes(static_cast<int32_t>(grown))) return false;
    capacity = static_cast<int32_t>(grown);
    return true;
}

// Callers raise the capacity only when this succeeds. Each array is stored as soon as it has
// grown, so a failure on the second leaves the first pointer current.
bool CKeyFrameStore::GrowTimes(int32_t room) {
    timesValid = false;
    auto* grownFrames = static_cast<float*>(
        MemoryManager::ReAlloc(frames, sizeof(float) * static_cast<uint64_t>(room), __FILE__, __LINE__));
    if (!grownFrames) return false;
    frames = grownFrames;
    auto* grownEnds = static_cast<KeyEnd*>(
        MemoryManager::ReAlloc(ends, sizeof(KeyEnd) * static_cast<uint64_t>(room), __FILE__, __LINE__));
    if (!grownEnds) return false;
    ends = grownEnds;
    return true;
}

// Const because searches call it through Times(); it writes mutable members only. No entry of keys
// may be null, and the arrays already have room for count entries.
void CKeyFrameStore::CopyTimes() const {
    for (int32_t i = 0; i < count; ++i) {
        frames[i] = keys[i]->frame;
        ends[i] = KeyEnd{keys[i]->End(), keys[i]->stretch};
    }
    // Written so that a NaN anywhere counts as an overlap.
    bool keysApart = true;
    // Touching is still apart: frames 0 and 10 with a first length of 10 pass, while a length of
    // 12 ends inside the next keyframe and fails. A stretch keyframe skips the end test because it
    // runs up to its neighbour. With fewer than two keyframes the result is true.
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (!(frames[i] < frames[i + 1]) || (!ends[i].stretch && !(ends[i].end <= frames[i + 1]))) {
            keysApart = false;
            break;
        }
    }
    apart = keysApart;
    timesEdits = KeyframeTimeEdits;
    timesValid = true;
}

// The span includes its start and excludes its end: frame 5 with length 3 is active from 5 up to
// but not at 8. Stretched, with the next keyframe at 20, it is active up to 20.
bool CKeyFrameStore::ActiveAt(const TimeView& t, int32_t i, float head) const {
    if (t.frames[i] > head) return false;
    if (!t.ends[i].stretch) return head < t.ends[i].end;
    if (i + 1 < count) return head < t.frames[i + 1];
    return head < t.frames[i] + FLT_MAX;
}

namespace {

// The last index below n whose frame passes, or 0 when none does: what the
// probing bisection settles on when the frames that pass come first, found
// with a conditional move per halving instead of a branch on the data.
template <class Passes>
int32_t KeyframeBisectBranchFree(const float* frames, int32_t n, Passes passes) {
    // The answer stays within the n entries from base. For frames 0, 10, 20, 30 and head 25, the
    // probe at 20 passes and moves base to index 2, the probe at 30 fails, and 2 is returned.
    // Entry 0 is never tested, so callers must check the result themselves.
    const float* base = frames;
    while (n > 1) {
        const int32_t half = n / 2;
        base = passes(base[half]) ? base + half : base;
        n -= half;
    }
    return static_cast<int32_t>(base - frames);
}

}  // namespace

// The active keyframe (-1 for none) and, in *settled, the index the
// bisection ended on. The probing form stops at the first active keyframe
// it meets, so where keyframes overlap it may answer another one than the
// last starting at or before the head; apart, both give that one.
template <bool Fast>
int32_t CKeyFrameStore::ActiveIndex(const TimeView& t, float head, int32_t* settled) const {
    int32_t lo = 0;
    if constexpr (Fast) {
        // Written as a negation so that a NaN head passes, just as it moves lo upward in the
        // probing form.
        lo = KeyframeBisectBranchFree(t.frames, count, [head](float frame) { return !(frame > head); });
    } else {
        int32_t hi = count, mid = count / 2;
        // The loop ends when lo and hi are neighbours. With one keyframe it never runs, and the
        // test after it decides.
        while (mid != lo) {
            // This early stop is where overlaps matter: with frames 0, 10, 12 all ending at 100
            // and head 20, the first probe answers 1, though keyframe 2 is active as well.
            if (ActiveAt(t, mid, head)) {
                *settled = mid;
                return mid;
            }
            if (t.frames[mid] > head) hi = mid;
            else lo = mid;
            mid = (lo + hi) / 2;
        }
    }
    *settled = lo;
    // Entry lo may start after the head or have ended already, so it is tested before it counts as
    // found.
    return ActiveAt(t, lo, head) ? lo : -1;
}

template <bool Fast>
int32_t CKeyFrameStore::KeyIndexAt(const TimeView& t, float head, float endFrame) const {
    if constexpr (Fast) {
        // ActiveAt and the end rule below as selects: whether the head is
        // inside the keyframe is as random as the head.
        const int32_t lo = KeyframeBisectBranchFree(t.frames, count, [head](float frame) { return !(frame > head); });
        const float frame = t.frames[lo];
        const bool hasNext = lo + 1 < count;
        // Without a next keyframe this reads lo again, which keeps the unconditional load inside
        // the array.
        const float next = t.frames[hasNext ? lo + 1 : lo];
        const float stretchEnd = hasNext ? next : frame + FLT_MAX;
        const float until = t.ends[lo].stretch ? stretchEnd : t.ends[lo].end;
        // The single & evaluates both sides, avoiding the branch that && could bring.
        const bool active = !(frame > head) & (head < until);
        // A last keyframe at 90 with length 10 is no longer active at head 100, but with an
        // endFrame of 100 it is still the answer.
        const bool onTheEnd = !hasNext & (head == endFrame) & (endFrame == until);
        // lo when found, else all bits set (-1): no branch for the compiler to remake.
        return lo | (static_cast<int32_t>(active | onTheEnd) - 1);
    }
    int32_t lo = 0;
    const int32_t found = ActiveIndex<Fast>(t, head, &lo);
    if (found >= 0) return found;
    // The same end rule as in the fast form, using the index the bisection settled on.
    if (lo == count - 1 && head == endFrame) {
        const float end = t.ends[lo].stretch ? t.frames[lo] + FLT_MAX : t.ends[lo].end;
        if (endFrame == end) return lo;
    }
    return -1;
}

int32_t CKeyFrameStore::FindKeyIndex(float head, float endFrame) const {
    // The fast form reads entry 0 without checking, so an empty store has to leave here.
    if (count == 0) return -1;
    const TimeView t = Times();
    return t.apart ? KeyIndexAt<true>(t, head, endFrame) : KeyIndexAt<false>(t, head, endFrame);
}

int32_t CKeyFrameStore::FindKeyIndexPlain(float head, float endFrame) const {
    if (count == 0) return -1;
    return KeyIndexAt<false>(Times(), head, endFrame);
}

template <bool Fast>
void CKeyFrameStore::KeyAndNextAt(const TimeView& t, float head, Keyframe** key, Keyframe** next) const {
    int32_t lo = 0;
    const int32_t found = ActiveIndex<Fast>(t, head, &lo);
    // A head in a gap yields neither keyframe, not even the one that follows, so callers should
    // set both pointers beforehand.
    if (found < 0) return;
    *key = keys[found];
    if (found + 1 < count) *next = keys[found + 1];
}

void CKeyFrameStore::FindKeyAndNext(float head, Keyframe** key, Keyframe** next) const {
    if (count == 0) return;
    const TimeView t = Times();
    if (t.apart) KeyAndNextAt<true>(t, head, key, next);
    else KeyAndNextAt<false>(t, head, key, next);
}

void CKeyFrameStore::FindKeyAndNextPlain(float head, Keyframe** key, Keyframe** next) const {
    if (count == 0) return;
    KeyAndNextAt<false>(Times(), head, key, next);
}

// The last index whose frame is at most head (orAt) or below it; 0 when none.
template <bool Fast>
int32_t CKeyFrameStore::LastAtOrBefore(const TimeView& t, float head, bool orAt) const {
    if constexpr (Fast) {
        if (orAt) return KeyframeBisectBranchFree(t.frames, count, [head](float frame) { return frame <= head; });
        return KeyframeBisectBranchFree(t.frames, count, [head](float frame) { return frame < head; });
    }
    int32_t lo = 0, hi = count, mid = count / 2;
    while (mid != lo) {
        const float frame = t.frames[mid];
        if (orAt ? frame <= head : frame < head) lo = mid;
        else hi = mid;
        mid = (lo + hi) / 2;
    }
    return lo;
}

template <bool Fast>
bool CKeyFrameStore::KeyframesInRange(const TimeView& t, int32_t* outFirst, int32_t* outLast, bool inclusive,
                                      float from, float to, float direction, float endFrame) const {
    if (count == 0) return false;
    const float lo = from < to ? from : to;
    const float hi = from < to ? to : from;
    bool includeLo, includeHi;
    // The starting side of a move counts and the arriving side does not, so forward moves 0 to 5
    // and 5 to 10 report a keyframe starting at 5 once, in the second. The arriving side counts
    // only when inclusive is set and it is endFrame going forward, or 0 going backward.
    if (direction > 0) {
        includeLo = true;
        includeHi = inclusive && hi == endFrame;
    } else {
        includeLo = inclusive && lo == 0;
        includeHi = true;
    }
    // Past this test keyframe 0 begins within reach of hi, so an index of 0 for l is a real match.
    if (t.frames[0] > hi || (t.frames[0] == hi && !includeHi)) return false;
    const KeyEnd& last = t.ends[count - 1];
    if (!last.stretch && (lo > last.end || (lo == last.end && !includeLo))) return false;
    // Begins with the keyframe lo falls in, or the next one if that has ended. With frames 0, 10,
    // 20 of length 5, a forward move from 7 to 12 steps s from 0 to 1 and finds l = 1, so keyframe
    // 1 is reported. A move from 6 to 8 gives s = 1 and l = 0: none. A move from 2 to 4 reports
    // keyframe 0, which it never leaves.
    int32_t s = LastAtOrBefore<Fast>(t, lo, true);
    const int32_t l = LastAtOrBefore<Fast>(t, hi, includeHi);
    if constexpr (Fast) {
        // Both tests hang on where the heads fall between keyframes: selects,
        // and the outputs rewritten with what they held when none passed.
        s += (lo > t.ends[s].end) | ((lo == t.ends[s].end) & !includeLo);
        const bool some = l >= s;
        // Travelling backward, the first keyframe passed is the one with the higher index.
        const int32_t first = from > to ? l : s, lastPassed = from > to ? s : l;
        *outFirst = some ? first : *outFirst;
        *outLast = some ? lastPassed : *outLast;
        return some;
    }
    // The end is frame + length here even for a stretch keyframe, unlike in ActiveAt. Stepping may
    // take s to count, but l is at most count - 1, so the next test returns before s is used.
    if (lo > t.ends[s].end || (lo == t.ends[s].end && !includeLo)) ++s;
    if (l < s) return false;
    if (from > to) {
        *outFirst = l;
        *outLast = s;
    } else {
        *outFirst = s;
        *outLast = l;
    }
    return true;
}

bool CKeyFrameStore::FindKeyframesInRange(int32_t* outFirst, int32_t* outLast, bool inclusive, float from, float to,
                                          float direction, float endFrame) const {
    if (count == 0) return false;
    const TimeView t = Times();
    return t.apart ? KeyframesInRange<true>(t, outFirst, outLast, inclusive, from, to, direction, endFrame)
                   : KeyframesInRange<false>(t, outFirst, outLast, inclusive, from, to, direction, endFrame);
}

template <bool Fast>
bool CKeyFrameStore::KeyframesCrossed(const TimeView& t, int32_t mode, int32_t outFirst[2], int32_t outLast[2],
                                      bool includeEnd, bool wrapped, float stepScale, float length,
                                      float previousHead, float head, float direction) const {
    // KeyframesInRange leaves its outputs alone when it finds nothing, so a leg that passed no
    // keyframe keeps these -1 values.
    outFirst[0] = outFirst[1] = outLast[0] = outLast[1] = -1;
    const float P = previousHead, H = head, L = length, D = direction;
    // R0 fills the first output pair and R1 the second, so the two legs of a move stay separate.
    auto R0 = [&](bool incl, float a, float b, float dir, float end) {
        return KeyframesInRange<Fast>(t, &outFirst[0], &outLast[0], incl, a, b, dir, end);
    };
    auto R1 = [&](bool incl, float a, float b, float dir, float end) {
        return KeyframesInRange<Fast>(t, &outFirst[1], &outLast[1], incl, a, b, dir, end);
    };
    switch (mode) {
    case 0: return R0(includeEnd, P, H, D, L);
    case 1:
        // A loop from 95 to 5 at length 100 becomes 95 to 100 and then 0 to 5.
        if (D > 0 && (P > H || wrapped)) {
            // With includeEnd, a head resting on the end had that end counted by the move that
            // reached it, so the first leg is skipped.
            const bool first = !(P == L && includeEnd) && R0(includeEnd, P, L, D, L);
            // Worked out before the || below, which would otherwise skip the second leg and leave
            // its outputs at -1 whenever the first found something.
            const bool second = R1(includeEnd, 0, H, D, L);
            return first || second;
        }
        if (D <= 0 && (H > P || wrapped)) {
            const bool first = !(P == 0 && includeEnd) && R0(includeEnd, P, 0, D, L);
            const bool second = R1(includeEnd, L, H, D, L);
            return first || second;
        }
        return R0(includeEnd, P, H, D, L);
    case 2: {
        // Shorter moves than this are treated as bounces. A stepScale of 2 gives 0.495; a
        // stepScale of 0 or less turns the rule off unless the move is negative.
        const float near = stepScale > 0 ? (1.0f / stepScale) * 0.99f : 0.0f;
        if (D > 0 && (P > H || wrapped || H - P < near)) {
            // The direction given is already the one after the bounce, so the first leg uses its
            // opposite: from 4 to 6 with wrapped set and D = 1, the legs are 4 to 0 and 0 to 6.
            // The first leg leaves out a keyframe starting at 0 and the second includes it, so it
            // is not counted twice for starting there.
            const bool first = !(P <= 0 && includeEnd) && R0(false, P, 0, -D, -1);
            const bool second = R1(includeEnd, 0, H, D, L);
            return first || second;
        }
        if (D <= 0 && (H > P || wrapped || P - H < near)) {
            // The mirror case: up to the length, then back down from it.
            const bool first = !(L <= P && includeEnd) && R0(false, P, L, -D, -1);
            const bool second = R1(includeEnd, L, H, D, L);
            return first || second;
        }
        // The end is not counted on arrival here; the leg that starts back from it includes it.
        return R0(false, P, H, D, -1);
    }
    default: return false;
    }
}

// Needs no empty check: KeyframesInRange returns false before reading the arrays, and the outputs
// are still set to -1.
bool CKeyFrameStore::FindKeyframesCrossed(int32_t mode, int32_t outFirst[2], int32_t outLast[2], bool includeEnd,
                                          bool wrapped, float stepScale, float length, float previousHead, float head,
                                          float direction) const {
    const TimeView t = Times();
    return t.apart ? KeyframesCrossed<true>(t, mode, outFirst, outLast, includeEnd, wrapped, stepScale, length,
                                            previousHead, head, direction)
                   : KeyframesCrossed<false>(t, mode, outFirst, outLast, includeEnd, wrapped, stepScale, length,
                                             previousHead, head, direction);
}

bool CKeyFrameStore::FindKeyframesCrossedPlain(int32_t mode, int32_t outFirst[2], int32_t outLast[2], bool includeEnd,
                                               bool wrapped, float stepScale, float length, float previousHead,
                                               float head, float direction) const {
    return KeyframesCrossed<false>(Times(), mode, outFirst, outLast, includeEnd, wrapped, stepScale, length,
                                   previousHead, head, direction);
}
