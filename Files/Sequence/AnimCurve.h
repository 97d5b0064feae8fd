#pragma once
// Animation curves: named channels, each a list of points that map a
// position in 0..1 to a value, joined linearly, by a centripetal Catmull-Rom
// spline or by cubic Bezier segments. A channel keeps a list of samples made
// from its points and rebuilds it only when a point changed (stamps).
#include <cstdint>

#include "Files/Sequence/SequenceBase.h"

class CCurvePoint : public CSequenceBaseClass {
public:
    CCurvePoint();

    float posx = 0;
    float value = 0;
    // Bezier handles, relative to the point: towards the previous point, then the next.
    float inHandleX = 0, inHandleY = 0;
    float outHandleX = 0, outHandleY = 0;
};

enum AnimCurveChannelType : int32_t { ANIMCURVE_LINEAR = 0, ANIMCURVE_CATMULLROM = 1, ANIMCURVE_BEZIER = 2 };

struct CurveSample {
    float x;
    float y;
};

class CAnimCurveChannel : public CSequenceBaseClass {
public:
    CAnimCurveChannel();
    ~CAnimCurveChannel() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void RebuildCache() override;

    // The value at x (clamped to 0..1, NaN as 0), the samples brought up to
    // date first. Inline: callers evaluate in loops, and the call would cost
    // as much as a short channel's search. Each call has to ask whether a
    // point changed (the stamps) and whether there is a segment at all; one
    // condition answers both, and everything it does not cover (empty or single
    // sample lists, a rebuild) goes to the plain path. A single segment
    // needs no search. The value is the plain path's to the bit.
    float Evaluate(float x) {
        if (cacheStamp < SequenceChangeCounter || sampleCount < 2) [[unlikely]]
            return EvaluatePlain(x);
        // NaN and anything below 0 become 0 (-0 stays as it is).
        x = x >= 0 ? (x < 1 ? x : 1) : 0;
        if (sampleCount == 2) {
            // The one segment's terms, kept from the build: the same floats
            // the line through the two samples computes, without reaching
            // the sample list.
            const SingleSegment& g = singleSegment;
            if (g.flat) return g.y;
            return g.y + g.dy * (x - g.x) / g.dx;
        }
        return SegmentValue(sampleBuckets > 0 ? IndexedSegment(x) : BisectSegment(x), x);
    }
    // The same value the way it is defined, every check made on each call:
    // the samples brought up to date, x clamped, fewer than two samples
    // answered apart, then the segment's search chosen.
    float EvaluatePlain(float x);
    // The line through samples lo and lo + 1 at x (their first value where
    // the two share a position).
    float SegmentValue(int32_t lo, float x) const {
        const CurveSample& a = samples[lo];
        const CurveSample& b = samples[lo + 1];
        if (a.x == b.x) return a.y;
        return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
    // The segment evaluation reads at x (0..1): the bisection that defines
    // it, over two samples or more.
    int32_t BisectSegment(float x) const {
        int32_t lo = 0, hi = sampleCount - 1;
        int32_t mid = hi / 2;
        while (mid != lo) {
            if (samples[mid].x <= x) lo = mid;
            else hi = mid;
            mid = (lo + hi) / 2;
        }
        return lo;
    }
    // The same segment through the sample index: where the samples' x never
    // fall, the bisection settles on the last sample at or before x (kept
    // within 0..count - 2), and every sample in a lower bucket than x's is
    // before it, so the walk starts at x's bucket and passes a few samples
    // at most. A call takes a fixed handful of steps where the bisection's
    // take one dependent read per halving.
    int32_t IndexedSegment(float x) const {
        const int32_t bucket = x >= 1 ? sampleBuckets : static_cast<int32_t>(x * static_cast<float>(sampleBuckets));
        const int32_t last = sampleCount - 2;
        int32_t lo = sampleIndex[bucket] - 1;
        if (lo > last) lo = last;
        // Most buckets hold one sample or none: the first step is a sum, not
        // a branch on where x fell.
        lo += static_cast<int32_t>((lo < last) & (samples[lo + 1].x <= x));
        while (lo < last && samples[lo + 1].x <= x) ++lo;
        return lo < 0 ? 0 : lo;
    }
    // Whether evaluation reads the sample index (the samples rise and are
    // spread enough); the index is remade with the samples.
    bool HasSampleIndex() const { return sampleBuckets > 0; }
    int32_t GetSampleCount();
    // Rebuilds the samples when they are empty or a point changed since the
    // channel's stamp (checked once per counter value).
    void UpdateSamples() {
        if (sampleCount != 0 && cacheStamp >= SequenceChangeCounter) [[likely]]
            return;
        RefreshSamples();
    }
    // Empties and rebuilds the samples by the type, then raises the change
    // stamp to the newest point's.
    void BuildSamples();
    // Replaces the name (a copy; null for none).
    void SetName(const char* text);
    // Owns the array; the points are the collector's.
    void SetPoints(CCurvePoint** newPoints, int32_t count);

    char* name = nullptr;
    int32_t type = ANIMCURVE_LINEAR;
    int32_t iterations = 16;
    int32_t pointCount = 0;
    CCurvePoint** points = nullptr;
    int32_t sampleCount = 0;
    int32_t sampleCapacity = 0;
    CurveSample* samples = nullptr;

private:
    // A list of exactly two samples as the line through them takes them:
    // the first sample, the differences to the second, and whether the two
    // share a position. Set by every build of the samples.
    struct SingleSegment {
        float x = 0, y = 0, dy = 0, dx = 0;
        bool flat = false;
    };
    SingleSegment singleSegment;
    // The sample index: for each of sampleBuckets + 1 buckets of x (bucket
    // b holds b / sampleBuckets up to the next one, the last holds 1 and
    // above), the first sample whose bucket is b or later. sampleBuckets is
    // 0 (no index) when the samples are too few or too many, do not rise
    // (or hold a NaN), or crowd into one bucket.
    void BuildSampleIndex();
    int32_t* sampleIndex = nullptr;
    int32_t sampleBuckets = 0;
    int32_t sampleIndexCapacity = 0;

    void RefreshSamples();
    bool AppendSample(float x, float y);
    void BuildLinearSamples();
    void BuildCatmullRomSamples();
    void BuildBezierSamples();
    bool PointChangedSince(int32_t stamp);
};

class CAnimCurve : public CSequenceBaseClass {
public:
    CAnimCurve();
    ~CAnimCurve() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void ClearWeakRefs() override;
    void RebuildCache() override;

    void SetName(const char* text);
    // Owns the array; the channels are the collector's.
    void SetChannels(CAnimCurveChannel** newChannels, int32_t count);

    int32_t index = -1;  // slot in the curve table, -1 when no slot holds it
    bool fromFile = false;
    char* name = nullptr;
    int32_t channelCount = 0;
    CAnimCurveChannel** channels = nullptr;
};

// Sample lists of one channel never grow past this many samples: the
// iterations of a segment are lowered so that the whole channel fits.
constexpr int32_t kMaxCurveSamples = 1 << 20;

// The curve table: slots (null or a curve), its slot count and used count.
// Curves in it are collector roots.
CAnimCurve* AnimCurve_Create();
CAnimCurve* AnimCurve_Get(int32_t index);
bool AnimCurve_Exists(int32_t index);
int32_t AnimCurve_SlotCount();
// Takes the curve out of its slot and out of the root container; nothing
// for null or a curve that no slot holds.
void AnimCurve_Destroy(CAnimCurve* curve);
bool AnimCurve_InTable(const CAnimCurve* curve);
// Puts a curve read from the chunk into the slot of its position (the table
// grows to hold it); false when the slot is taken.
bool AnimCurve_PlaceAt(CAnimCurve* curve, int32_t index);
// Empties the table (shutdown, restart).
void AnimCurve_FreeAll();
