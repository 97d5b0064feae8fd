// Asset benchmark (not a test): a game with 5,000 assets of each kind the
// runner loads (objects, sprites, tilesets, paths, fonts, timelines,
// scripts, rooms, shaders), built from generated source.
//
// asset_get_index is timed for a name found in the first kind searched (an
// object), in the last (a shader) and for a name nothing carries, beside an
// empty built-in called from the same loop: a lookup should cost at most
// twice the empty call, whatever the kind and however many assets there are.
// tag_get_asset_ids and asset_has_tags are timed with results of 100 and of
// 10,000 assets; the cost per asset should stay within 1.5x between them.
// array_create, making as many arrays of the same two sizes, is the peer of
// tag_get_asset_ids: every query returns a new array, and what making one
// costs beside filling it is the floor of the spread between the sizes.
// The programs take turns in each of five rounds and each line gives the
// least CPU time of the thread over the rounds. The tag query ratio is given
// as timed and again with the empty call's cost taken off each side: the
// small program makes 100 times as many calls, so the script loop weighs a
// hundred times as much on each asset it finds.
//
// usage: bench_assets [PROGRAM]   (PROGRAM runs only the script of that name)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/support/BenchGame.h"
#include "bench/support/BenchTiming.h"
#include "Files/Base/Console.h"
#include "Files/Code/GCCollector.h"
#include "Files/Option/Options.h"
#include "Files/Code/RValue.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

namespace {

constexpr int kRuns = 5;
constexpr int kAssetsPerKind = 5000;
constexpr int kLookups = 1000000;
constexpr int kSmall = 100;      // assets a small tag query finds
constexpr int kLarge = 10000;    // and a large one
constexpr int kFound = 2000000;  // assets found by all the calls of one tag program

// A script that calls `call` (the lines that push its arguments, call it and
// drop the result) `times` times from a loop; `setup` runs first.
std::string LoopScript(const std::string& name, int times, const std::string& call, const std::string& setup = "") {
    return "[script " + name + " locals=2]\n" + setup +
           "    push.i.e 0\n    conv.i.v\n    pop.v.v local.i\n"
           "loop:\n    push.l.v local.i\n    push.i " + std::to_string(times) + "\n    set.i.v lt\n    bf done\n" +
           call + "    popz.v\n"
           "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n    b loop\n"
           "done:\n    push.i.e 0\n    conv.i.v\n    ret.v\n\n";
}

std::string PushText(const std::string& text) { return "    push.s \"" + text + "\"\n    conv.s.v\n"; }
std::string PushInt(int value) { return "    push.i " + std::to_string(value) + "\n    conv.i.v\n"; }

std::string GameSource() {
    std::string s = "[texture]\nexternal = 8 8\n\n";
    for (int i = 0; i < kAssetsPerKind; ++i) {
        const std::string n = std::to_string(i);
        s += "[object obj_" + n + "]\n";
        s += "[sprite spr_" + n + "]\nframe = 0 0 0 8 8\n";
        s += "[background bg_" + n + "]\n";
        s += "[path pth_" + n + "]\n";
        s += "[font fnt_" + n + "]\n";
        s += "[timeline tl_" + n + "]\n";
        s += "[script scr_" + n + "]\n    push.i.e 0\n    conv.i.v\n    ret.v\n";
        s += "[room rm_" + n + "]\n";
        s += "[shader sh_" + n + "]\n";
    }
    // "small" on 50 sprites and 50 objects, "large" on every sprite and
    // object; sprite 0 carries 100 tags "s0".., sprite 1 10,000 "l0"...
    s += "[tags]\n";
    for (int i = 0; i < kAssetsPerKind; ++i) {
        const bool small = i < kSmall / 2;
        for (const char* kind : {"sprite", "object"}) {
            s += std::string(kind) + " " + std::to_string(i) + " = \"large\"";
            if (small) s += ", \"small\"";
            s += "\n";
        }
    }
    s += "key = 0x01000000";  // sprite 0 again: a later record replaces the earlier
    for (int i = 0; i < kSmall; ++i) s += ", \"s" + std::to_string(i) + "\"";
    s += ", \"large\", \"small\"\nkey = 0x01000001";
    for (int i = 0; i < kLarge; ++i) s += ", \"l" + std::to_string(i) + "\"";
    s += ", \"large\", \"small\"\n\n";

    const std::string emptyCall = PushInt(0) + PushText("obj_4999") + "    call.i font_set_cache_size 2\n";
    s += LoopScript("bench_empty", kLookups, emptyCall);
    s += LoopScript("bench_first", kLookups, PushText("obj_4999") + "    call.i asset_get_index 1\n");
    s += LoopScript("bench_last", kLookups, PushText("sh_4999") + "    call.i asset_get_index 1\n");
    s += LoopScript("bench_missing", kLookups, PushText("no_such_asset") + "    call.i asset_get_index 1\n");
    s += LoopScript("bench_ids_small", kFound / kSmall,
                    PushInt(-1) + PushText("small") + "    call.i tag_get_asset_ids 2\n");
    s += LoopScript("bench_ids_large", kFound / kLarge,
                    PushInt(-1) + PushText("large") + "    call.i tag_get_asset_ids 2\n");
    // The tags of the sprite itself, read once, are the ones asked for.
    const auto hasTags = [](int sprite) {
        return PushInt(1) + "    push.l.v local.tags\n" + PushInt(sprite) + "    call.i asset_has_tags 3\n";
    };
    const auto readTags = [](int sprite) {
        return PushInt(1) + PushInt(sprite) + "    call.i asset_get_tags 2\n    pop.v.v local.tags\n";
    };
    // The same number of arrays of the same sizes made by array_create: what
    // making the result array costs at each size, the query's floor.
    s += LoopScript("bench_array_small", kFound / kSmall, PushInt(kSmall) + "    call.i array_create 1\n");
    s += LoopScript("bench_array_large", kFound / kLarge, PushInt(kLarge) + "    call.i array_create 1\n");
    s += LoopScript("bench_has_small", kFound / kSmall, hasTags(0), readTags(0));
    s += LoopScript("bench_has_large", kFound / kLarge, hasTags(1), readTags(1));
    return s;
}

// One run of the script; false when it does not run.
bool RunOnce(const char* script) {
    const int32_t id = Script_FindIdByName(script);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    RValue result;
    RValue_InitUndefined(&result);
    const bool ran = Script_Run(id, global, global, 0, &result, nullptr);
    RValue_Free(&result);
    return ran;
}

}  // namespace

int main(int argc, char** argv) {
    char path[] = "/tmp/bench-assets.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    std::ofstream(path) << GameSource();
    BenchGame_Start();
    // 5,000 shaders without sources each report themselves as they load.
    tagIConsole* console = g_RunnerConsole;
    DummyConsole quiet;
    g_RunnerConsole = &quiet;
    const bool loaded = BenchGame_Load("bench_assets", path);
    g_RunnerConsole = console;
    unlink(path);
    if (!loaded) return 1;

    const struct {
        const char* script;
        const char* what;
        double per;  // calls, or assets found
    } programs[] = {
        {"bench_empty", "empty built-in", kLookups},
        {"bench_first", "asset_get_index, an object (first kind)", kLookups},
        {"bench_last", "asset_get_index, a shader (last kind)", kLookups},
        {"bench_missing", "asset_get_index, no such name", kLookups},
        {"bench_ids_small", "tag_get_asset_ids, 100 found", kFound},
        {"bench_ids_large", "tag_get_asset_ids, 10,000 found", kFound},
        {"bench_array_small", "array_create, 100 elements", kFound},
        {"bench_array_large", "array_create, 10,000 elements", kFound},
        {"bench_has_small", "asset_has_tags, 100 tags", kFound},
        {"bench_has_large", "asset_has_tags, 10,000 tags", kFound},
    };
    // A program named on the command line runs alone; the others then take
    // no time and their lines and ratios mean nothing.
    std::vector<std::function<bool()>> loops;
    for (const auto& program : programs) {
        const char* script = program.script;
        const bool skipped = argc > 1 && std::strcmp(argv[1], script) != 0;
        loops.push_back([script, skipped] { return skipped || RunOnce(script); });
    }
    // The arrays a program made are collected before the next one runs, as a
    // game's frames would collect them (a collection does nothing while
    // headless), so that each round reuses their memory.
    const std::vector<double> least = Bench_LeastOfInterleaved(kRuns, loops, [] {
        g_Headless = false;
        GC_Collect();
        g_Headless = true;
    });
    if (least.empty()) {
        std::printf("a program failed\n");
        return 1;
    }
    double seconds[std::size(programs)];
    for (size_t i = 0; i < std::size(programs); ++i) seconds[i] = least[i] / 1e9;
    std::printf("%-44s %10s %14s\n", "program", "CPU (s)", "ns per unit");
    for (size_t i = 0; i < std::size(programs); ++i)
        std::printf("%-44s %10.4f %14.2f\n", programs[i].what, seconds[i], seconds[i] / programs[i].per * 1e9);
    std::printf("\nratios (target)\n");
    for (size_t i = 1; i <= 3; ++i)
        std::printf("%-44s %8.2f  (<= 2)\n", programs[i].what, seconds[i] / seconds[0]);
    // Every tag program finds as many assets in all: the time ratio is the
    // ratio per asset, given as the larger over the smaller.
    const auto spread = [](double a, double b) { return a > b ? a / b : b / a; };
    std::printf("%-44s %8.2f  (<= 1.5)\n", "tag_get_asset_ids per asset, 100 vs 10,000", spread(seconds[4], seconds[5]));
    // The same with the script loop's own cost taken off (the empty built-in's
    // time a call, paid 100 times as often by the small program): what the
    // query itself costs a found asset at each size.
    const double loopPerCall = seconds[0] / kLookups;
    const double smallQuery = seconds[4] - loopPerCall * (kFound / kSmall);
    const double largeQuery = seconds[5] - loopPerCall * (kFound / kLarge);
    std::printf("%-44s %8.2f\n", "  the same, the empty call's cost taken off", spread(smallQuery, largeQuery));
    std::printf("%-44s %8.2f\n", "  array_create per element, 100 vs 10,000", spread(seconds[6], seconds[7]));
    std::printf("%-44s %8.2f / %.2f\n", "  tag query over array_create, 100 / 10,000", seconds[4] / seconds[6],
                seconds[5] / seconds[7]);
    std::printf("%-44s %8.2f  (<= 1.5)\n", "asset_has_tags per tag, 100 vs 10,000", spread(seconds[8], seconds[9]));
    return 0;
}
