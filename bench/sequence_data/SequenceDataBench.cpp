// Sequence-data benchmark (not a test). Rows, each the least CPU time of
// interleaved rounds and its ratio to the row it is set beside:
// - FindKeyframesCrossed and FindKeyIndex over stores of 10, 1,000 and
//   100,000 keyframes, beside std::upper_bound over a float array of the
//   same frames (target 1.5 or less);
// - CAnimCurveChannel::Evaluate on 2-, 16- and 64-point linear channels,
//   beside a binary search and lerp over the same samples (target 1.3);
// - animcurve_channel_evaluate called from a script loop, beside the same
//   loop calling an empty built-in (target 2);
// - the store's cache rebuild after one key of 10,000 keyframes is touched;
// and the memory cells a search or an evaluation kept (target none).
//
// usage: bench_sequence_data [DIRECTORY]   (the directory of sequence_data.game)
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchTiming.h"

namespace {

constexpr int kRounds = 9;
constexpr int kQueries = 200000;

// Sums the cells in use over all pools. Callers compare two readings, so a cell taken and given
// back in between does not show, only one that was kept.
int64_t CellsInUse() {
    MemoryPoolFigures figures[kMemoryPoolCount];
    MemoryManager_GetPoolFigures(figures);
    int64_t cells = 0;
    for (const MemoryPoolFigures& pool : figures) cells += pool.cellsInUse;
    return cells;
}

// Volatile, so the compiler must store each loop's sum and cannot drop the loop that computed it.
volatile int64_t g_sink = 0;
volatile float g_floatSink = 0;

// The ratio is the row's time over its base. A baseline row passes its own time as base and prints
// 1.00; the target is only text and is not checked.
void Row(const std::string& shape, double ns, double base, const char* target) {
    std::printf("%-52s %10.1f %8.2f %8s\n", shape.c_str(), ns, ns / base, target);
}

// Times both searches of the store against std::upper_bound. Keyframes sit at every second frame,
// so 10 keys lie at 0, 2 .. 18 with a length of 20. The float array gets the same frames in
// ascending order, as upper_bound requires.
void Searches(int keys) {
    auto* store = new CKeyFrameStore(KEY_GRAPHIC);
    std::vector<float> frames;
    for (int i = 0; i < keys; ++i) {
        const float frame = static_cast<float>(i) * 2.0f;
        store->AddKeyframe(false, false, new KeyChannelMap(1), frame, 1.0f);
        frames.push_back(frame);
    }
    const float length = static_cast<float>(keys) * 2.0f;
    // A fixed seed gives the same heads at each run, and all three loops share them.
    std::mt19937 rng(85);
    std::uniform_real_distribution<float> at(0, length);
    std::vector<float> heads(kQueries);
    for (float& h : heads) h = at(rng);
    // Read after the store and the heads are built, so that only what the searches keep is
    // counted.
    const int64_t before = CellsInUse();
    const std::vector<double> least = Bench_LeastOfInterleaved(
        kRounds,
        {[&] {
             int64_t sum = 0;
             // Makes 199,999 queries, one less than kQueries. All three loops share this bound,
             // and the division by kQueries - 1 below depends on it.
             for (int q = 0; q + 1 < kQueries; ++q) {
                 const float* lo = std::upper_bound(frames.data(), frames.data() + keys, heads[q]);
                 // The second search finds the end of a half-frame step, the same span
                 // FindKeyframesCrossed is given. From head 3.7 the two results are 2 and 3, which
                 // means that the key at frame 4 was crossed.
                 const float* hi = std::upper_bound(frames.data(), frames.data() + keys, heads[q] + 0.5f);
                 sum += (lo - frames.data()) + (hi - frames.data());
             }
             g_sink = sum;
             return true;
         },
         [&] {
             int64_t sum = 0;
             int32_t first[2], last[2];
             for (int q = 0; q + 1 < kQueries; ++q) {
                 store->FindKeyframesCrossed(0, first, last, true, false, 1, length, heads[q], heads[q] + 0.5f, 1);
                 sum += first[0] + last[0];
             }
             g_sink = sum;
             return true;
         },
         [&] {
             int64_t sum = 0;
             for (int q = 0; q + 1 < kQueries; ++q) sum += store->FindKeyIndex(heads[q], length);
             g_sink = sum;
             return true;
         }});
    const int64_t kept = CellsInUse() - before;
    const double per = 1.0 / (kQueries - 1);
    const std::string n = std::to_string(keys);
    Row("std::upper_bound twice, " + n + " frames (ns)", least[0] * per, least[0] * per, "");
    Row("FindKeyframesCrossed, " + n + " keyframes", least[1] * per, least[0] * per, "1.5");
    // FindKeyIndex makes one bisection: beside one upper_bound.
    Row("FindKeyIndex, " + n + " keyframes", least[2] * per, least[0] * per / 2, "1.5");
    if (kept != 0) std::printf("  the searches kept %lld memory cells\n", static_cast<long long>(kept));
}

// Builds a channel with points spread evenly over 0 to 1. It needs at least two points, because
// positions are divided by points - 1.
CAnimCurveChannel* LinearChannel(int points) {
    auto* channel = new CAnimCurveChannel();
    auto** list = static_cast<CCurvePoint**>(
        MemoryManager::Alloc(sizeof(CCurvePoint*) * static_cast<uint64_t>(points), __FILE__, __LINE__, true));
    for (int i = 0; i < points; ++i) {
        list[i] = new CCurvePoint();
        list[i]->posx = static_cast<float>(i) / static_cast<float>(points - 1);
        // 7919 leaves 2 when divided by 13, so the values run 0, 2, 4 .. 12, 1, 3: uneven enough
        // to give the segments different slopes, yet the same at each run.
        list[i]->value = static_cast<float>((i * 7919) % 13);
    }
    channel->SetPoints(list, points);
    // The result is dropped. Calling it here keeps any work it does out of the timed loops, and
    // Evaluations reads samples and sampleCount directly afterwards.
    channel->GetSampleCount();
    return channel;
}

// The baseline: bisects until lo and hi are neighbours, then interpolates between them. With
// samples at 0, 0.5 and 1, x = 0.7 moves lo to 1 and ends four tenths of the way from the second
// sample to the third. It needs at least two samples.
float PlainLookup(const std::vector<CurveSample>& s, float x) {
    int lo = 0, hi = static_cast<int>(s.size()) - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (s[static_cast<size_t>(mid)].x <= x) lo = mid;
        else hi = mid;
    }
    const CurveSample& a = s[static_cast<size_t>(lo)];
    const CurveSample& b = s[static_cast<size_t>(lo + 1)];
    // Two samples at the same x would divide by zero, so the first one's y is returned.
    return a.x == b.x ? a.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
}

void Evaluations(int points) {
    CAnimCurveChannel* channel = LinearChannel(points);
    // A copy of the channel's own samples, so both sides search the same data and differ only in
    // code.
    const std::vector<CurveSample> samples(channel->samples, channel->samples + channel->sampleCount);
    std::mt19937 rng(85);
    std::uniform_real_distribution<float> at(0, 1);
    std::vector<float> xs(kQueries);
    for (float& x : xs) x = at(rng);
    const int64_t before = CellsInUse();
    const std::vector<double> least = Bench_LeastOfInterleaved(
        kRounds, {[&] {
                      float sum = 0;
                      for (float x : xs) sum += PlainLookup(samples, x);
                      g_floatSink = sum;
                      return true;
                  },
                  [&] {
                      float sum = 0;
                      for (float x : xs) sum += channel->Evaluate(x);
                      g_floatSink = sum;
                      return true;
                  }});
    const int64_t kept = CellsInUse() - before;
    const double per = 1.0 / kQueries;
    const std::string n = std::to_string(points);
    Row("binary search and lerp, " + n + " points (ns)", least[0] * per, least[0] * per, "");
    Row("CAnimCurveChannel::Evaluate, " + n + " points", least[1] * per, least[0] * per, "1.3");
    if (kept != 0) std::printf("  the evaluations kept %lld memory cells\n", static_cast<long long>(kept));
}

// Runs a script without arguments, with the global object in both instance parameters. The result
// is freed whether or not the script ran; the returned flag tells the timing helper of a failure.
bool RunScript(const char* name) {
    RValue result;
    RValue_InitUndefined(&result);
    auto* global = AsInstance(GlobalObject);
    const bool ran = Script_Run(Script_FindIdByName(name), global, global, 0, &result, nullptr);
    RValue_Free(&result);
    return ran;
}

void ScriptCalls() {
    for (int points : {2, 16, 64}) {
        RValue channel;
        channel.obj = LinearChannel(points);
        channel.flags = 0;
        channel.kind = KIND_OBJECT;
        // Registered as a root so that the collector leaves the channel alone while the scripts
        // run; removed once its rows are printed.
        GCRootContainer_Add(channel.obj);
        BenchGame_SetGlobal("ch", channel);
        BenchGame_SetGlobal("x", 0.37);
        const std::vector<double> least =
            Bench_LeastOfInterleaved(kRounds, {[] { return RunScript("run_empty"); }, [] { return RunScript("run_evaluate"); }});
        // An empty list means that a script did not run, so there are no times to index.
        if (least.empty()) {
            std::printf("the script loops failed\n");
            return;
        }
        // Turns the time of a whole script into that of one call, so 100,000 must equal the number
        // of turns the loops in the game's scripts make.
        const double per = 1.0 / 100000;
        Row("script loop calling is_real (ns a call)", least[0] * per, least[0] * per, "");
        Row("script loop, animcurve_channel_evaluate, " + std::to_string(points) + " points", least[1] * per,
            least[0] * per, "2");
        GCRootContainer_Remove(channel.obj);
    }
}

// Gives each of 10,000 keyframes its own map with one key on channel 0, and keeps the key pointers
// so that single keys can be touched later.
void Refresh() {
    auto* store = new CKeyFrameStore(KEY_GRAPHIC);
    std::vector<CTrackKeyBase*> keys;
    for (int i = 0; i < 10000; ++i) {
        auto* map = new KeyChannelMap(1);
        CTrackKeyBase* key = TrackKey_New(KEY_GRAPHIC);
        key->channel = 0;
        map->Insert(0, key);
        store->AddKeyframe(false, false, map, static_cast<float>(i), 1);
        keys.push_back(key);
    }
    int touched = 0;
    const std::vector<double> least = Bench_LeastOfInterleaved(kRounds, {[&] {
        // The counter lives outside the lambda, so each call touches the next key instead of the
        // same one again.
        keys[static_cast<size_t>(touched++ % 10000)]->Touch();
        // One below the stamp read after the touch, so the store is asked about a state older than
        // its present one.
        const int32_t seen = store->changeStamp - 1;
        g_sink = store->HasChangedSince(seen) ? 1 : 0;
        return true;
    }});
    std::printf("%-52s %10.1f\n", "refresh after one key of 10,000 is touched (us)", least[0] / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_sequence_data", directory + "/sequence_data.game")) return 1;
    std::printf("%-52s %10s %8s %8s\n", "shape", "ns", "ratio", "target");
    // The sizes grow a hundredfold each time, which shows whether the ratio holds as the store
    // grows.
    for (int keys : {10, 1000, 100000}) Searches(keys);
    for (int points : {2, 16, 64}) Evaluations(points);
    ScriptCalls();
    Refresh();
    return 0;
}
