// Collision benchmark (not a test). For 1,000 and 10,000 moving 16 x 16
// instances of two objects with collision handlers for each other, spread
// at a fixed density and bouncing inside their area:
//  - the collision pass (index update, pair finding and dispatch of the
//    colliding pairs to handlers without code), against Box2D's broad
//    phase moving the same boxes and finding its pairs;
//  - 10 rectangle queries per instance per step over the trees, against
//    Box2D's tree queries of the same rectangles;
//  - 1,000 creates and destroys per frame (create events, destroy events,
//    removal of the marked instances).
// The ratio column is ours over Box2D's; the target is <= 1.5 for
// the pass. Figures are means over the frames, in microseconds.
//
// usage: bench_collision [--churn] [DIRECTORY]   (the directory of collision.game)
// --churn runs only the create and destroy part (for profiling it alone).
#include <box2d/b2_broad_phase.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Files/Code/GCCollector.h"
#include "Files/Option/Options.h"
#include "Files/Function/Function_Instance.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/CollisionQueries.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int kFrames = 200;
constexpr int kQueriesPerInstance = 10;
constexpr float kSize = 16;

struct Mover {
    CInstance* instance;
    float x, y, vx, vy;
    int32_t proxy;
};

double Micros(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Steps every mover, bouncing at the area's edges.
void Step(std::vector<Mover>& movers, float area) {
    for (Mover& m : movers) {
        m.x += m.vx;
        m.y += m.vy;
        if (m.x < 0 || m.x > area) m.vx = -m.vx;
        if (m.y < 0 || m.y > area) m.vy = -m.vy;
    }
}

b2AABB Box(float x, float y) {
    b2AABB box;
    box.lowerBound.Set(x, y);
    box.upperBound.Set(x + kSize, y + kSize);
    return box;
}

struct PairCounter {
    b2BroadPhase* broadPhase;
    int pairs = 0;
    // Only pairs of a red and a blue mover count, as only those have handlers.
    void AddPair(void* a, void* b) {
        if ((reinterpret_cast<intptr_t>(a) & 1) != (reinterpret_cast<intptr_t>(b) & 1)) ++pairs;
    }
};

struct QueryCounter {
    int hits = 0;
    bool QueryCallback(int32) {
        ++hits;
        return false;  // the first hit answers a query without a list
    }
};

void Row(const char* what, int count, double ours, double box2d) {
    if (box2d > 0)
        std::printf("%-34s %7d %12.1f %12.1f %8.2f\n", what, count, ours, box2d, ours / box2d);
    else
        std::printf("%-34s %7d %12.1f %12s %8s\n", what, count, ours, "-", "-");
}

void RunCount(int count, int32_t red, int32_t blue) {
    std::mt19937 random(42);
    const float area = std::sqrt(static_cast<float>(count)) * 40;
    std::uniform_real_distribution<float> position(0, area), speed(-2, 2);
    std::vector<Mover> movers(count);
    b2BroadPhase broadPhase;
    for (int i = 0; i < count; ++i) {
        Mover& m = movers[i];
        m.x = position(random);
        m.y = position(random);
        m.vx = speed(random);
        m.vy = speed(random);
        m.instance = Run_Room->AddInstance(i % 2 == 0 ? red : blue, m.x, m.y);
        m.proxy = broadPhase.CreateProxy(Box(m.x, m.y), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    Collision_PerformEvents();
    PairCounter pairCounter{&broadPhase};
    broadPhase.UpdatePairs(&pairCounter);

    double ours = 0, theirs = 0;
    long ourPairs = 0, theirPairs = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        Step(movers, area);
        for (Mover& m : movers) {
            m.instance->i_xprevious = m.instance->i_x;
            m.instance->i_yprevious = m.instance->i_y;
            m.instance->SetPosition(m.x, m.y);
        }
        auto start = std::chrono::steady_clock::now();
        Collision_PerformEvents();
        ours += Micros(start);
        ourPairs += Collision_LastPairCount();

        start = std::chrono::steady_clock::now();
        for (Mover& m : movers) {
            b2Vec2 displacement(m.vx, m.vy);
            broadPhase.MoveProxy(m.proxy, Box(m.x, m.y), displacement);
        }
        pairCounter.pairs = 0;
        broadPhase.UpdatePairs(&pairCounter);
        theirs += Micros(start);
        theirPairs += pairCounter.pairs;
    }
    Row("collision pass / broad phase", count, ours / kFrames, theirs / kFrames);
    std::printf("    colliding pairs per frame: ours %.1f, Box2D candidate pairs %.1f\n",
                static_cast<double>(ourPairs) / kFrames, static_cast<double>(theirPairs) / kFrames);

    // Queries: small rectangles around random points, first hit only.
    std::vector<b2AABB> queries(static_cast<size_t>(count) * kQueriesPerInstance);
    for (b2AABB& q : queries) {
        float x = position(random), y = position(random);
        q.lowerBound.Set(x, y);
        q.upperBound.Set(x + 4, y + 4);
    }
    const int queryFrames = count >= 10000 ? 5 : 20;
    int ourHits = 0;
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < queryFrames; ++frame)
        for (const b2AABB& q : queries)
            if (Command_CollisionRectangle(nullptr, 0, TARGET_ALL, false, false, nullptr, q.lowerBound.x,
                                           q.lowerBound.y, q.upperBound.x, q.upperBound.y) != nullptr)
                ++ourHits;
    ours = Micros(start) / queryFrames;
    QueryCounter queryCounter;
    start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < queryFrames; ++frame)
        for (const b2AABB& q : queries) broadPhase.Query(&queryCounter, q);
    theirs = Micros(start) / queryFrames;
    Row("10 rectangle queries per instance", count, ours, theirs);
    std::printf("    hits per step: ours %d, Box2D %d (fat boxes)\n", ourHits / queryFrames,
                queryCounter.hits / queryFrames);

    for (Mover& m : movers) Instance_Destroy(m.instance, false, false);
    Run_Room->RemoveMarkedInstances(true);
}

void RunChurn(int32_t red) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> position(0, 1000);
    // The frame loop's collector step gives the destroyed instances back;
    // the benchmark runs headless, where the collector is off, so it is
    // switched on for this part as a windowed game has it.
    g_Headless = false;
    GC_Enable(true);
    double total = 0, collector = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        auto start = std::chrono::steady_clock::now();
        CInstance* made[1000];
        for (CInstance*& instance : made)
            instance = Command_CreateInstanceDepth(red, 0, nullptr, nullptr, position(random), position(random));
        for (CInstance* instance : made) Instance_Destroy(instance, true, false);
        Run_Room->RemoveMarkedInstances(true);
        total += Micros(start);
        start = std::chrono::steady_clock::now();
        GC_Step(-1);
        collector += Micros(start);
    }
    std::printf("    collector step per frame: %.1f us\n", collector / kFrames);
    Row("1,000 creates + destroys", 1000, total / kFrames, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool churnOnly = argc > 1 && std::string(argv[1]) == "--churn";
    const int first = churnOnly ? 2 : 1;
    std::string directory = argc > first ? argv[first] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_collision", directory + "/collision.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    const int32_t red = Object_FindByName("obj_red");
    const int32_t blue = Object_FindByName("obj_blue");
    if (Run_Room == nullptr || red < 0 || blue < 0) {
        std::fprintf(stderr, "bench_collision: the benchmark room did not start\n");
        return 1;
    }
    CSprite* sprite = Sprite_Get(Sprite_New());
    sprite->width = sprite->height = 16;
    sprite->bbox = {0, 0, kSize - 1, kSize - 1};
    sprite->frameCount = 1;
    sprite->collisionKind = COLLISION_BBOX;
    std::printf("%d frames each, no pacing; times are means in microseconds\n", kFrames);
    std::printf("%-34s %7s %12s %12s %8s\n", "work", "count", "ours (us)", "Box2D (us)", "ratio");
    if (!churnOnly)
        for (int count : {1000, 10000}) RunCount(count, red, blue);
    RunChurn(red);
    return 0;
}
