// Layer element benchmark (not a test). A running room of 1,000 layers
// holds 10 elements of each kind scripts make (backgrounds, sprites, tiles
// and texts). Script loops call, 1,000,000 times each, a sprite and a text
// element getter and setter by element id, and make and destroy a sprite
// element; each loop has a twin passing the same arguments to a built-in
// that does nothing. Prints ns per call of both and their ratio (target:
// 1.5 or less), and the memory manager's bytes in use before and after each
// loop (the getters and setters allocate nothing).
// Times are the thread's CPU time, the best of five runs.
//
// usage: bench_layers [DIRECTORY]   (the directory of layers.game)
#include <cstdio>
#include <string>

#include "Files/Code/RValue.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryStats.h"
#include "bench/support/BenchGame.h"
#include "bench/support/BenchTiming.h"

namespace {

constexpr int kRuns = 5;
constexpr int kCalls = 1000000;
constexpr int kLayers = 1000;
constexpr int kPerKind = 10;

// Best CPU time of the runs of a script, in ns per call; negative when it
// does not run. `heldBytes` gets the memory manager's growth over one run.
double BestNsPerCall(const char* script, int64_t* heldBytes) {
    const int32_t id = Script_FindIdByName(script);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        RValue result;
        RValue_InitUndefined(&result);
        const int64_t before = MemoryManager_GetTotalUsed();
        const double start = Bench_ThreadCpuNs();
        const bool ran = Script_Run(id, global, global, 0, &result, nullptr);
        const double took = Bench_ThreadCpuNs() - start;
        *heldBytes = MemoryManager_GetTotalUsed() - before;
        RValue_Free(&result);
        if (!ran) return -1;
        if (best < 0 || took < best) best = took;
    }
    return best / kCalls;
}

// Element ids of one kind are consecutive when made one kind at a time.
int32_t MakeElements(int kind) {
    int32_t first = -1;
    int32_t layerIndex = 0;
    for (CLayer* layer = Run_Room->m_pFirstLayer; layer != nullptr; layer = layer->m_next, ++layerIndex) {
        for (int i = 0; i < kPerKind; ++i) {
            CLayerElement* element = nullptr;
            if (kind == LAYER_ELEMENT_SPRITE) element = Layer_NewSpriteElement();
            else if (kind == LAYER_ELEMENT_TEXT) element = Layer_NewTextElement();
            else if (kind == LAYER_ELEMENT_TILE) element = Layer_NewTileElement();
            else {
                auto* background = Layer_NewBackgroundElement();
                background->m_data = new BackgroundData();
                element = background;
            }
            const int32_t id = Layer_AddElement(Run_Room, layer, element, true);
            if (first < 0) first = id;
        }
    }
    return first;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_layers", directory + "/layers.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    Run_DrawEnabled = false;
    if (Run_Room == nullptr) {
        std::fprintf(stderr, "bench_layers: the room did not start\n");
        return 1;
    }
    for (int i = 0; i < kLayers; ++i) Layer_Create(Run_Room, i, nullptr);
    MakeElements(LAYER_ELEMENT_BACKGROUND);
    const int32_t sprites = MakeElements(LAYER_ELEMENT_SPRITE);
    MakeElements(LAYER_ELEMENT_TILE);
    const int32_t texts = MakeElements(LAYER_ELEMENT_TEXT);
    BenchGame_SetGlobal("sprites", sprites);
    BenchGame_SetGlobal("texts", texts);
    BenchGame_SetGlobal("layer", Run_Room->m_pFirstLayer->m_id);
    BenchGame_SetGlobal("count", kCalls);

    const struct {
        const char* what;
        const char* loop;
    } shapes[] = {{"layer_sprite_get_x(id)", "loop_sprite_get"},
                  {"layer_sprite_x(id, v)", "loop_sprite_set"},
                  {"layer_text_get_alpha(id)", "loop_text_get"},
                  {"layer_text_xscale(id, v)", "loop_text_set"},
                  {"layer_sprite_create + _destroy", "loop_churn"}};
    std::printf("%-32s %12s %12s %8s %14s\n", "calls by id among 40,000 elements", "ns/call", "empty ns", "ratio",
                "bytes held");
    for (const auto& shape : shapes) {
        int64_t held = 0, heldEmpty = 0;
        const double ns = BestNsPerCall(shape.loop, &held);
        const double empty = BestNsPerCall((std::string(shape.loop) + "_empty").c_str(), &heldEmpty);
        if (ns < 0 || empty <= 0) {
            std::printf("%-32s (failed)\n", shape.what);
            continue;
        }
        std::printf("%-32s %12.1f %12.1f %8.2f %14lld\n", shape.what, ns, empty, ns / empty,
                    static_cast<long long>(held));
    }
    return 0;
}
