// Curves, channels and points: their lifetime, stamps, sampling and evaluation.
#include "Files/Sequence/AnimCurve.h"

#include <cfloat>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Platform/MemoryManager.h"

// Turns a channel's points into a list of x, y samples and reads values back from it by linear
// interpolation. Reads go through UpdateSamples, which reaches RefreshSamples and BuildSamples
// when the list is empty or the global change counter has passed cacheStamp. BuildSamples picks a
// builder by type and then remakes the index that shortens the segment search. Setting new points
// empties the list and leaves the rebuild to the next read. Points and channels belong to the
// collector, so they are marked and reported through write barriers, while names, arrays and
// sample buffers are freed here.
CCurvePoint::CCurvePoint() : CSequenceBaseClass(OBJKIND_CURVEPOINT) { CurvePoint_InitScriptInterface(this); }

CAnimCurveChannel::CAnimCurveChannel() : CSequenceBaseClass(OBJKIND_ANIMCURVECHANNEL) {
    AnimCurveChannel_InitScriptInterface(this);
}

CAnimCurveChannel::~CAnimCurveChannel() {
    MemoryManager::Free(name);
    MemoryManager::Free(points);
    MemoryManager::Free(samples);
    MemoryManager::Free(sampleIndex);
}

bool CAnimCurveChannel::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    // The points hang on a raw array, so each one has to be queued here or it could be collected
    // while the channel still uses it.
    for (int32_t i = 0; i < pointCount; ++i)
        if (points[i]) QueueMark(points[i], this, false);
    return true;
}

void CAnimCurveChannel::SetName(const char* text) {
    // The old name goes before the copy is made, so text must not point into the channel's current
    // name.
    MemoryManager::Free(name);
    name = MemoryManager_StrDup(text);
}

void CAnimCurveChannel::SetPoints(CCurvePoint** newPoints, int32_t count) {
    // The array passed in has to come from MemoryManager, which frees it on the next call or in
    // the destructor. It must not be the array already held, which is freed at this point.
    MemoryManager::Free(points);
    points = newPoints;
    pointCount = newPoints ? count : 0;
    for (int32_t i = 0; i < pointCount; ++i)
        if (points[i]) GC_WriteBarrier(this, points[i]);
    // An empty list forces a rebuild at the next read even when the new points carry older stamps
    // than the channel.
    sampleCount = 0;
}

bool CAnimCurveChannel::PointChangedSince(int32_t stamp) {
    for (int32_t i = 0; i < pointCount; ++i)
        if (points[i] && points[i]->HasChangedSince(stamp)) return true;
    return false;
}

void CAnimCurveChannel::RebuildCache() {
    // Unlike RefreshSamples, this takes no new stamp for the channel: BuildSamples raises it only
    // as far as the newest point's.
    if (PointChangedSince(changeStamp)) BuildSamples();
}

void CAnimCurveChannel::RefreshSamples() {
    // The rebuild takes a stamp of its own: a point changed right after it
    // takes a later one, and is seen.
    if (sampleCount == 0) {
        BuildSamples();
        Touch();
        return;
    }
    // Recorded even when no point turns out to have changed, so a change to some other curve costs
    // this channel one scan and not one per evaluation.
    cacheStamp = SequenceChangeCounter;
    if (PointChangedSince(changeStamp)) {
        BuildSamples();
        Touch();
    }
}

float CAnimCurveChannel::EvaluatePlain(float x) {
    // Has to come first, since it may replace the samples, their count and the index that are read
    // below.
    UpdateSamples();
    // NaN and anything below 0 become 0 (-0 stays as it is).
    x = x >= 0 ? (x < 1 ? x : 1) : 0;
    const int32_t n = sampleCount;
    // Fewer than two samples make no segment: one gives its value, none 0.
    if (n < 2) return n == 0 ? 0 : samples[0].y;
    return SegmentValue(sampleBuckets > 0 ? IndexedSegment(x) : BisectSegment(x), x);
}

int32_t CAnimCurveChannel::GetSampleCount() {
    UpdateSamples();
    return sampleCount;
}

// False means the limit is reached or memory ran out. The samples stored so far stay usable, and
// the spline builders stop there with a shorter list.
bool CAnimCurveChannel::AppendSample(float x, float y) {
    if (sampleCount >= kMaxCurveSamples) return false;
    if (sampleCount == sampleCapacity) {
        // Capacity runs 1, 2, 4 and so on to 1048576, which is exactly kMaxCurveSamples, so the
        // doubling cannot overflow.
        const int32_t grown = sampleCapacity == 0 ? 1 : sampleCapacity * 2;
        auto* bigger = static_cast<CurveSample*>(
            MemoryManager::ReAlloc(samples, sizeof(CurveSample) * static_cast<uint64_t>(grown), __FILE__, __LINE__));
        if (!bigger) return false;
        samples = bigger;
        sampleCapacity = grown;
    }
    samples[sampleCount++] = CurveSample{x, y};
    return true;
}

void CAnimCurveChannel::BuildSamples() {
    sampleCount = 0;
    if (type == ANIMCURVE_CATMULLROM) BuildCatmullRomSamples();
    else if (type == ANIMCURVE_BEZIER) BuildBezierSamples();
    else BuildLinearSamples();
    // Needs the finished samples. It also sets sampleBuckets to 0 when no index fits, so an index
    // from an earlier build is not read against the new list.
    BuildSampleIndex();
    // Evaluate reads singleSegment instead of the list when there are two samples, so both must be
    // remade together. Samples (0, 10) and (1, 30) give x 0, y 10, dy 20, dx 1, and evaluating
    // 0.25 yields 10 + 20 * 0.25 / 1 = 15.
    if (sampleCount == 2) {
        const CurveSample& a = samples[0];
        const CurveSample& b = samples[1];
        singleSegment = SingleSegment{a.x, a.y, b.y - a.y, b.x - a.x, a.x == b.x};
    }
    for (int32_t i = 0; i < pointCount; ++i)
        if (points[i] && points[i]->changeStamp > changeStamp) changeStamp = points[i]->changeStamp;
}

namespace {

// Channels up to this many samples get an index; larger ones are searched
// by bisection alone (the index would cost a table as large as the samples).
constexpr int32_t kMostIndexedSamples = 1 << 14;
// A walk through more samples than this would cost what the bisection does.
constexpr int32_t kMostSamplesInABucket = 4;

// The bucket of a sample's x: rising with x, and for x in 0..1 the one the
// evaluation computes (buckets is a power of two, so x * buckets is exact).
int32_t CurveSampleBucket(float x, int32_t buckets) {
    // Positions outside 0..1 are settled before the cast, which is undefined for a float too large
    // for int32_t. With 8 buckets, 0.3 falls in bucket 2 and 1.5 in bucket 8.
    if (x <= 0) return 0;
    if (x >= 1) return buckets;
    return static_cast<int32_t>(x * static_cast<float>(buckets));
}

}  // namespace

void CAnimCurveChannel::BuildSampleIndex() {
    const int32_t n = sampleCount;
    bool usable = n > 2 && n <= kMostIndexedSamples;
    for (int32_t i = 0; usable && i + 1 < n; ++i) usable = samples[i].x <= samples[i + 1].x;
    // Ends at the smallest power of two that is at least 2 * n: 5 samples need 10, so they get 16
    // buckets and a table of 17 entries.
    int32_t buckets = 1;
    while (usable && buckets < 2 * n) buckets *= 2;
    if (usable && buckets + 1 > sampleIndexCapacity) {
        auto* grown = static_cast<int32_t*>(MemoryManager::ReAlloc(
            sampleIndex, sizeof(int32_t) * static_cast<uint64_t>(buckets + 1), __FILE__, __LINE__));
        if (grown) {
            sampleIndex = grown;
            sampleIndexCapacity = buckets + 1;
        } else {
            usable = false;
        }
    }
    if (usable) {
        int32_t i = 0;
        // i only moves forward, so one pass fills the table. Samples at 0, 0.5 and 1 get 8 buckets
        // and the table 0, 1, 1, 1, 1, 2, 2, 2, 2. Evaluating 0.6 then takes bucket 4, starts at
        // segment 0 and steps once to segment 1.
        for (int32_t b = 0; b <= buckets && usable; ++b) {
            const int32_t first = i;
            while (i < n && CurveSampleBucket(samples[i].x, buckets) < b) ++i;
            sampleIndex[b] = i;
            // The samples of bucket b - 1 lie between first and i.
            usable = i - first <= kMostSamplesInABucket;
        }
        // The loop counts bucket b - 1 while it fills entry b, so the samples of the last bucket
        // are still uncounted here.
        usable = usable && n - i <= kMostSamplesInABucket;
    }
    // The table is kept for the next build; evaluation reads it only while
    // sampleBuckets is set.
    sampleBuckets = usable ? buckets : 0;
}

void CAnimCurveChannel::BuildLinearSamples() {
    // Points are taken in list order without sorting, so posx must not fall along the list if the
    // search is to find the right segment. A null entry is left out and its neighbours are joined
    // directly.
    for (int32_t i = 0; i < pointCount; ++i)
        if (points[i]) AppendSample(points[i]->posx, points[i]->value);
}

namespace {

// The Catmull-Rom builder keeps y scaled by the value range in here, the Bezier builder keeps it
// as it is.
struct WorkPoint {
    float x;
    float y;
};

// One scratch array for every channel (main thread only).
WorkPoint* s_catmullRomScratch = nullptr;
int32_t s_catmullRomScratchSize = 0;

// The array is shared and only grows. It holds leftovers of the previous channel, so the caller
// must fill each entry it reads, and the pointer is good only until the next call.
WorkPoint* CatmullRomScratch(int32_t size) {
    if (size > s_catmullRomScratchSize) {
        auto* grown = static_cast<WorkPoint*>(MemoryManager::ReAlloc(
            s_catmullRomScratch, sizeof(WorkPoint) * static_cast<uint64_t>(size), __FILE__, __LINE__));
        if (!grown) return nullptr;
        s_catmullRomScratch = grown;
        s_catmullRomScratchSize = size;
    }
    return s_catmullRomScratch;
}

// The centripetal knot step: the square root of the distance.
double CatmullRom_KnotStep(const WorkPoint& a, const WorkPoint& b) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    double squared = dx * dx + dy * dy;
    // Two points in one place would give a step of 0 and make Blend divide by zero. This value
    // gives a step of 0.1 instead, which the doubled end points of the spline depend on.
    if (squared == 0) squared = 0.0001;
    return std::pow(squared, 0.25);
}

// ((tb - t) p + (t - ta) q) / (tb - ta), stored as single precision.
WorkPoint Blend(double ta, double tb, double t, const WorkPoint& p, const WorkPoint& q) {
    const double span = tb - ta;
    return WorkPoint{static_cast<float>(((tb - t) * p.x + (t - ta) * q.x) / span),
                     static_cast<float>(((tb - t) * p.y + (t - ta) * q.y) / span)};
}

// Segments of a channel times its iterations stay within the sample limit.
int32_t IterationsWithin(int32_t iterations, int32_t segments, int32_t perIteration) {
    if (segments < 1) return iterations;
    // With 2048 segments and one sample per iteration the limit is 1048576 / 2048 = 512, so 1000
    // iterations become 512 and 16 stay 16. Zero and negative iterations pass through unchanged.
    const int64_t most = kMaxCurveSamples / (int64_t(segments) * perIteration);
    return iterations > most ? static_cast<int32_t>(most < 1 ? 1 : most) : iterations;
}

}  // namespace

void CAnimCurveChannel::BuildCatmullRomSamples() {
    const int32_t count = pointCount;
    if (count < 2) {
        g_RunnerConsole->Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    // One null entry leaves the whole channel without samples, and it then evaluates to 0.
    for (int32_t i = 0; i < count; ++i)
        if (!points[i]) return;
    float low = FLT_MAX, high = FLT_MIN;
    for (int32_t i = 0; i < count; ++i) {
        low = std::fmin(low, points[i]->value);
        high = std::fmax(high, points[i]->value);
    }
    // Scaling keeps large values from swamping x in the knot distances, and the floor of 1 rules
    // out a division by zero. Values from 50 to 250 have range 200, so 150 is worked on as 0.5 and
    // restored as 0.5 * 200 + 50.
    const float range = high - low > 1.0f ? high - low : 1.0f;
    WorkPoint* work = CatmullRomScratch(count + 2);
    if (!work) return;
    for (int32_t i = 0; i < count; ++i) work[i + 1] = WorkPoint{points[i]->posx, (points[i]->value - low) / range};
    // Each segment needs a neighbour on both sides, so the first and last points are doubled.
    work[0] = work[1];
    work[count + 1] = work[count];
    // With iterations of 0 or less the inner loop does not run, and the last point's value becomes
    // the value everywhere.
    const int32_t steps = IterationsWithin(iterations, count - 1, 1);
    for (int32_t i = 0; i + 1 < count; ++i) {
        const WorkPoint &p0 = work[i], &p1 = work[i + 1], &p2 = work[i + 2], &p3 = work[i + 3];
        const double t0 = 0;
        const double t1 = t0 + CatmullRom_KnotStep(p0, p1);
        const double t2 = t1 + CatmullRom_KnotStep(p1, p2);
        const double t3 = t2 + CatmullRom_KnotStep(p2, p3);
        float previousX = p1.x;
        for (int32_t j = 0; j < steps; ++j) {
            // Covers t1 up to but not including t2, because the next segment starts with that same
            // point.
            const double t = t1 + j * (t2 - t1) / steps;
            // Three rounds of blending narrow four points to one: a1 to a3, then b1 and b2, then
            // q. At t1 the result is p1 itself, so the curve passes through its points.
            const WorkPoint a1 = Blend(t0, t1, t, p0, p1);
            const WorkPoint a2 = Blend(t1, t2, t, p1, p2);
            const WorkPoint a3 = Blend(t2, t3, t, p2, p3);
            const WorkPoint b1 = Blend(t0, t2, t, a1, a2);
            const WorkPoint b2 = Blend(t1, t3, t, a2, a3);
            const WorkPoint q = Blend(t1, t2, t, b1, b2);
            // The spline can swing backwards or past p2 in x. With previousX 0.4 and p2.x 0.5, an
            // x of 0.38 becomes 0.4 and 0.53 becomes 0.5, so positions do not fall where the
            // points do not.
            float x = q.x < previousX ? previousX : q.x;
            if (x > p2.x) x = p2.x;
            previousX = x;
            if (!AppendSample(x, q.y * range + low)) return;
        }
    }
    // Taken from the point and not from work, so the final value is free of rounding from the
    // scaling.
    AppendSample(points[count - 1]->posx, points[count - 1]->value);
}

void CAnimCurveChannel::BuildBezierSamples() {
    const int32_t count = pointCount;
    if (count < 2) {
        g_RunnerConsole->Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!points[i]) return;
    if (iterations >= 1) {
        // Each iteration gives two samples per segment: 16 iterations make s 32, with u running
        // from 0 to 31/32.
        const int32_t s = 2 * IterationsWithin(iterations, count - 1, 2);
        const float step = 1.0f / static_cast<float>(s);
        for (int32_t i = 0; i + 1 < count; ++i) {
            const CCurvePoint& a = *points[i];
            const CCurvePoint& b = *points[i + 1];
            const WorkPoint p0{a.posx, a.value};
            const WorkPoint p1{p0.x + a.outHandleX, p0.y + a.outHandleY};
            const WorkPoint p3{b.posx, b.value};
            const WorkPoint p2{p3.x + b.inHandleX, p3.y + b.inHandleY};
            for (int32_t j = 0; j < s; ++j) {
                const float u = static_cast<float>(j) * step;
                const float v = 1.0f - u;
                const float w0 = v * v * v, w1 = 3.0f * v * v * u, w2 = 3.0f * v * u * u, w3 = u * u * u;
                // x is stored unclamped, so handles that reach far back can make it fall.
                // BuildSampleIndex then makes no index and evaluation uses the bisection.
                if (!AppendSample(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                                  w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y))
                    return;
            }
        }
    }
    AppendSample(points[count - 1]->posx, points[count - 1]->value);
}

CAnimCurve::CAnimCurve() : CSequenceBaseClass(OBJKIND_ANIMCURVE) { AnimCurve_InitScriptInterface(this); }

CAnimCurve::~CAnimCurve() {
    MemoryManager::Free(name);
    MemoryManager::Free(channels);
}

bool CAnimCurve::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    for (int32_t i = 0; i < channelCount; ++i)
        if (channels[i]) QueueMark(channels[i], this, false);
    return true;
}

void CAnimCurve::ClearWeakRefs() {
    // Leaving the table comes first, so no slot keeps pointing to a curve that is going away.
    AnimCurve_Destroy(this);
    ZZObjectBase::ClearWeakRefs();
}

void CAnimCurve::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

// A curve has no samples of its own. It takes over the newest stamp among its channels, so a
// change below shows in the curve's stamp, which never goes down here.
void CAnimCurve::RebuildCache() {
    for (int32_t i = 0; i < channelCount; ++i) {
        CAnimCurveChannel* channel = channels[i];
        if (channel && channel->HasChangedSince(changeStamp) && channel->changeStamp > changeStamp)
            changeStamp = channel->changeStamp;
    }
}

void CAnimCurve::SetName(const char* text) {
    MemoryManager::Free(name);
    name = MemoryManager_StrDup(text);
}

void CAnimCurve::SetChannels(CAnimCurveChannel** newChannels, int32_t count) {
    // No samples need dropping here, since they live in the channels.
    MemoryManager::Free(channels);
    channels = newChannels;
    channelCount = newChannels ? count : 0;
    for (int32_t i = 0; i < channelCount; ++i)
        if (channels[i]) GC_WriteBarrier(this, channels[i]);
}
