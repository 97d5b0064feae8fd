// Tile collision benchmark (not a test): an instance with a round precise
// mask asks place_meeting at 200,000 positions spread over a 1024 x 1024
// per-pixel tilemap whose cells show three tile images in every mirror,
// flip and quarter turn. Three lines, each the best of five runs:
//  - the queries made from a script loop through the built-in;
//  - the same loop calling clamp with three arguments instead, the cost of
//    a built-in call set apart;
//  - the queries made directly through the tilemap test in C++.
// The ratio is (script - clamp loop) / direct; the target is <= 1.3.
//
// usage: bench_tilecol [DIRECTORY]   (the directory of tilecol.game)
#include <chrono>
#include <cstdio>
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/Tilemap.h"
#include "Files/Room/TilemapCollision.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "bench/support/BenchGame.h"

namespace {

constexpr int kRuns = 5;
constexpr int kQueries = 200000;

template <typename Work>
double BestOf(Work work) {
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!work()) return -1;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

// Runs a script of the game as the probe; false unless it answers a number.
bool RunScript(int32_t id, CInstance* probe, int32_t mapId, double* answer) {
    RValue args[2], result;
    RValue_InitRef(&args[0], REFKIND_TILEMAP, mapId);
    RValue_InitReal(&args[1], kQueries);
    RValue_InitUndefined(&result);
    const bool ran = Script_Run(id, probe, probe, 2, &result, args);
    const bool number = ran && (result.kind & KIND_MASK) == KIND_NUMBER;
    *answer = number ? result.real : 0;
    RValue_Free(&result);
    return number;
}

// The map made 128 x 128 cells, half of them empty, the others showing
// tile 1, 2 or 3, mirrored, flipped and turned in turn.
CLayerTilemapElement* FillMap(CLayer* layer) {
    if (layer == nullptr || layer->m_firstElement == nullptr || layer->m_firstElement->m_type != LAYER_ELEMENT_TILEMAP)
        return nullptr;
    auto* map = static_cast<CLayerTilemapElement*>(layer->m_firstElement);
    Tilemap_Resize(map, 128, 128);
    const int32_t count = map->m_width * map->m_height;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t column = i % map->m_width, row = i / map->m_width;
        const uint32_t tile = (column * 7 + row * 3) % 8;
        map->m_cells[i] = (tile < 4 ? tile : 0) | (((column + row) % 8) << 28);
    }
    return map;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_tilecol", directory + "/tilecol.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    CInstance* probe = Run_Room != nullptr ? Run_Room->m_Active.m_pFirst : nullptr;
    CLayerTilemapElement* map = Run_Room != nullptr ? FillMap(Layer_FindByName(Run_Room, "Ground")) : nullptr;
    if (probe == nullptr || map == nullptr) {
        std::fprintf(stderr, "bench_tilecol: the benchmark room did not start\n");
        return 1;
    }
    const int32_t mapId = map->m_id;
    double scriptHits = 0, clampSum = 0;
    int directHits = 0;
    const int32_t place = Script_FindIdByName("bench_place"), clamp = Script_FindIdByName("bench_clamp");
    const double script = BestOf([&] { return RunScript(place, probe, mapId, &scriptHits); });
    const double calls = BestOf([&] { return RunScript(clamp, probe, mapId, &clampSum); });
    const double direct = BestOf([&] {
        directHits = 0;
        for (int i = 0; i < kQueries; ++i) {
            const float x = static_cast<float>(i * 37 % 1024), y = static_cast<float>(i * 61 % 1024);
            directHits += Tilemap_InstancePlace(probe, mapId, true, x, y) ? 1 : 0;
        }
        return true;
    });
    if (script < 0 || calls < 0 || scriptHits != directHits) {
        std::fprintf(stderr, "bench_tilecol: the script answered %.0f hits, the direct queries %d\n", scriptHits,
                     directHits);
        return 1;
    }
    std::printf("%d place_meeting queries, %d hits; best of %d runs\n", kQueries, directHits, kRuns);
    std::printf("%-44s %10s %12s\n", "work", "best (s)", "ns per query");
    const struct {
        const char* what;
        double seconds;
    } lines[] = {{"script loop of place_meeting", script},
                 {"script loop of clamp (the call's cost)", calls},
                 {"Tilemap_InstancePlace from C++", direct}};
    for (const auto& line : lines)
        std::printf("%-44s %10.4f %12.1f\n", line.what, line.seconds, line.seconds / kQueries * 1e9);
    std::printf("ratio (script - clamp loop) / direct: %.2f (target <= 1.3); script / direct: %.2f\n",
                (script - calls) / direct, script / direct);
    return 0;
}
