// Data-structure benchmark: list search over mixed values, map add, find and
// iteration, stack pushes and grid region operations, run through the ds
// built-ins' routines (as compiled code calls them, without the interpreter
// around them), and the same work on Lua 5.4 tables (ds.lua, run by the
// lua5.4 program). Prints operations per millisecond of processor time on
// both sides and our speed relative to Lua's (above 1: slower than Lua).
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "bench/support/BenchBuiltin.h"

namespace {
DummyConsole s_silent;

// Processor time, as Lua's os.clock measures it: time spent descheduled on a
// busy machine counts for neither side.
std::clock_t Now() { return std::clock(); }
double Ms(std::clock_t started) { return 1000.0 * static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC; }

struct Figure {
    double ops;
    double ms;
};

Figure ListFind() {
    const BenchBuiltin create("ds_list_create"), add("ds_list_add"), find("ds_list_find_index"), destroy("ds_list_destroy");
    RValue list = create({});
    for (int i = 1; i <= 100000; ++i) {
        RValue v = i % 2 == 0 ? BenchText("s" + std::to_string(i)) : BenchReal(i);
        add({list, v});
        RValue_Free(&v);
    }
    const std::clock_t started = Now();
    double compared = 0;
    for (int probe = 1; probe <= 20; ++probe) {
        RValue at = find({list, BenchReal(100000 - probe)});
        compared += at.real + 1;
    }
    const double ms = Ms(started);
    destroy({list});
    return {compared, ms};
}

Figure MapWork(int n) {
    const BenchBuiltin create("ds_map_create"), add("ds_map_add"), find("ds_map_find_value"), first("ds_map_find_first"),
        next("ds_map_find_next"), destroy("ds_map_destroy");
    std::vector<RValue> keys;
    for (int i = 1; i <= n; ++i) keys.push_back(BenchText("key" + std::to_string(i)));
    const std::clock_t started = Now();
    RValue map = create({});
    for (int i = 0; i < n; ++i) add({map, keys[i], BenchReal(i)});
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += find({map, keys[i]}).real;
    RValue key = first({map});
    while (RValue_Kind(&key) == KIND_STRING) {
        RValue following = next({map, key});
        RValue_Free(&key);
        key = following;
    }
    const double ms = Ms(started);
    destroy({map});
    for (RValue& k : keys) RValue_Free(&k);
    return {3.0 * n + (sum < 0 ? 1 : 0), ms};
}

Figure StackPush() {
    const BenchBuiltin create("ds_stack_create"), push("ds_stack_push"), destroy("ds_stack_destroy");
    RValue stack = create({});
    const std::clock_t started = Now();
    for (int i = 1; i <= 1000000; ++i) push({stack, BenchReal(i)});
    const double ms = Ms(started);
    destroy({stack});
    return {1e6, ms};
}

Figure GridRegion() {
    const BenchBuiltin create("ds_grid_create"), setRegion("ds_grid_set_region"), addRegion("ds_grid_add_region"),
        sum("ds_grid_get_sum"), max("ds_grid_get_max"), destroy("ds_grid_destroy");
    RValue grid = create({BenchReal(1000), BenchReal(1000)});
    const std::clock_t started = Now();
    setRegion({grid, BenchReal(0), BenchReal(0), BenchReal(999), BenchReal(999), BenchReal(1)});
    addRegion({grid, BenchReal(0), BenchReal(0), BenchReal(999), BenchReal(999), BenchReal(2)});
    RValue total = sum({grid, BenchReal(0), BenchReal(0), BenchReal(999), BenchReal(999)});
    RValue top = max({grid, BenchReal(0), BenchReal(0), BenchReal(999), BenchReal(999)});
    const double ms = Ms(started);
    destroy({grid});
    return {4e6 + (total.real + top.real < 0 ? 1 : 0), ms};
}

std::map<std::string, Figure> RunLua() {
    std::map<std::string, Figure> figures;
    const std::string command = std::string("lua5.4 '") + QX_BENCH_DIR + "/ds.lua'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return figures;
    char name[64];
    double ops = 0, ms = 0;
    while (std::fscanf(pipe, "%63s %lf %lf", name, &ops, &ms) == 3) figures[name] = {ops, ms};
    pclose(pipe);
    return figures;
}
}  // namespace

int main(int argc, char** argv) {
    // An argument names the one case to run (for profiling).
    const char* only = argc > 1 ? argv[1] : nullptr;
    // As the runner starts: the memory manager's cell pools serve the nodes.
    MemoryManager::Init();
    MarkMainThread();
    g_RunnerConsole = &s_silent;
    InitDataStructureFunctions();
    const struct {
        const char* name;
        const char* what;
        std::function<Figure()> run;
    } cases[] = {
        {"list_find", "list find over 100k mixed values (compares)", ListFind},
        {"map_10000", "map add/find/next, 10k string keys", [] { return MapWork(10000); }},
        {"map_100000", "map add/find/next, 100k string keys", [] { return MapWork(100000); }},
        {"stack_push", "1M stack pushes", StackPush},
        {"grid_region", "grid set/add/sum/max regions, 1000x1000 (cells)", GridRegion},
    };
    const std::map<std::string, Figure> lua = only ? std::map<std::string, Figure>() : RunLua();
    std::printf("%-52s %12s %12s %8s\n", "work", "ops/ms", "lua ops/ms", "ratio");
    for (const auto& c : cases) {
        if (only && std::strcmp(only, c.name) != 0) continue;
        const Figure ours = c.run();
        const double ourRate = ours.ops / ours.ms;
        const auto it = lua.find(c.name);
        if (it == lua.end() || it->second.ms <= 0) {
            std::printf("%-52s %12.0f %12s\n", c.what, ourRate, only ? "(not run)" : "(lua5.4 failed)");
            continue;
        }
        const double luaRate = it->second.ops / it->second.ms;
        std::printf("%-52s %12.0f %12.0f %8.2f\n", c.what, ourRate, luaRate, luaRate / ourRate);
    }
    return 0;
}
