// VM benchmark (not a test): programs written in the assembler (bench.game)
// and in Lua 5.4 (*.lua), run one after the other: the same kinds of work in
// the shapes compiled code takes (loops tested at the top or the bottom,
// locals through their own push or the generic one, struct fields through a
// local or self, instance variables of self and other, globals, built-in
// variables, arrays, script and method calls, string formatting). Each line
// gives our time, Lua's time and the ratio ours / Lua; then the geometric
// mean of the ratios, and the memory that 1,000,000 small structs hold
// against as many Lua tables.
//
// Both sides are timed in processor time (Lua by os.clock), so that other
// work on the machine counts less, and each is the least of three runs
// (ours with a full collection after each, outside the time), the two
// sides taking turns.
//
// Programs marked as instance code run with self and other two instances of
// the game's object in the game's room, as event code does. A program given
// frames runs that many times, each run ending as a frame ends: the
// instances it destroyed leave the room and the collector takes its step.
//
// usage: bench_vm [DIRECTORY [PROGRAM]]   (the directory of bench.game and the
// .lua files; PROGRAM runs only the script of that name)
//        bench_vm DIRECTORY --list          (each program's script and its
//                                            Lua twin, one pair a line)
//        bench_vm DIRECTORY PROGRAM --once  (our side of PROGRAM once, for
//                                            instructions.sh under callgrind)
// Under callgrind started with --collect-atstart=no, only the timed part of
// each of our runs is counted: start-up and loading are left out.
#include <valgrind/callgrind.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/support/BenchGame.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryStats.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

namespace {

struct Program {
    const char* script;
    const char* lua;
    const char* what;
    bool instanceCode = false;
    int frames = 1;
};

const Program kPrograms[] = {
    {"bench_fib", "fib.lua", "recursive fib(30)"},
    {"bench_loop", "loop.lua", "30M-round loop, push.l, tested at the bottom"},
    {"bench_loop_generic", "loop.lua", "30M-round loop, generic push of locals"},
    {"bench_loop_top", "loop_top.lua", "30M-round loop, push.l, tested at the top"},
    {"bench_string", "string.lua", "100,000-piece string by concatenation"},
    // Two twins of the array row: Lua's while loops from index 0, as the
    // compiled code runs, and numeric for loops from 1, as Lua code is written.
    {"bench_array", "array.lua", "fill and sum a 3,000,000-item array"},
    {"bench_array", "array_for.lua", "fill and sum 3,000,000 items, Lua for loops"},
    {"bench_array2d", "array2d.lua", "fill and sum a 1000 x 1000 2-D array"},
    {"bench_struct", "struct.lua", "5M rounds of struct fields, local by push.l"},
    {"bench_struct_generic", "struct.lua", "5M rounds of struct fields, generic push"},
    {"bench_struct_self", "struct_self.lua", "5M rounds of struct fields as self's (with)"},
    {"bench_self", "self.lua", "5M rounds of self's instance variables", true},
    {"bench_with_other", "with_other.lua", "5M rounds of self's and other's in with", true},
    {"bench_globals", "globals.lua", "5M rounds of global variables"},
    {"bench_builtin", "builtin.lua", "5M rounds of built-in variables x and y", true},
    {"bench_calls_locals", "calls_locals.lua", "3M calls of a script with two locals"},
    {"bench_method", "method.lua", "3M calls of a struct's method"},
    {"bench_method_local", "method_local.lua", "3M calls of a method kept in a local, top"},
    {"bench_method_self", "method_self.lua", "3M calls of self's method, generic push"},
    {"bench_method_many", "method_many.lua", "3M method calls over a ring of 1000 structs"},
    {"bench_format", "format.lua", "1M strings made by string() and measured"},
    {"bench_with_global", "with_global.lua", "5M rounds of a global and other's in with, top", true},
    {"bench_struct_array", "struct_array.lua", "3M rounds over an array of 1000 structs, top"},
    {"bench_nested_calls", "nested_calls.lua", "3M rounds of calls in a call's arguments"},
    {"bench_fib_local", "fib_local.lua", "recursive fib(30), n kept in a local"},
    {"bench_calls_generic", "calls_generic.lua", "3M calls, three locals by generic push, top"},
    {"bench_builtin_with", "builtin_with.lua", "5M rounds of built-ins and other's in with, top", true},
    {"bench_structs_literal", "structs_literal.lua", "1M struct literals of three members, kept"},
    {"bench_structs_text", "structs_text.lua", "1M structs of three string members, kept"},
    {"bench_structs_new", "structs_new.lua", "1M new of a three-member constructor"},
    {"bench_builtin_image", "builtin_image.lua", "5M rounds of image_index and direction", true},
    {"bench_grid_global", "grid_global.lua", "500 x 500 grid in a global, 16 passes read, top"},
    {"bench_grid_update", "grid_update.lua", "3.6M updates a[i][j] += i + j of self's grid", true},
    {"bench_new_origin", "new_origin.lua", "3M new of a constructor of no arguments"},
    {"bench_new_pair", "new_pair.lua", "3M new Pair(i, 2), members read back"},
    {"bench_new_five", "new_five.lua", "1M new of five arguments, constructor in a local"},
    {"bench_new_parent", "new_parent.lua", "1M new of a constructor calling its parent's"},
    {"bench_new_with", "new_with.lua", "1M new Pair(i, 2), members read in a with"},
    {"bench_literal_one", "literal_one.lua", "3M one-member struct literals, dropped"},
    {"bench_literal_three", "literal_three.lua", "3M three-member struct literals, dropped"},
    {"bench_literal_ten", "literal_ten.lua", "300,000 ten-member struct literals, kept"},
    {"bench_literal_text", "literal_text.lua", "3M struct literals of two texts and a number, dropped"},
    {"bench_method_static", "method_static.lua", "3M calls of a constructor's static method"},
    {"bench_method_call", "method_call.lua", "1M method_call of a bound method value"},
    {"bench_script_execute", "script_execute.lua", "3M script_execute of a script with two locals"},
    {"bench_foreach", "foreach.lua", "array_foreach of 1M items, three times"},
    {"bench_sort", "sort.lua", "array_sort of 1M items with a comparator"},
    {"bench_map", "map.lua", "array_map of 1M items, three times"},
    {"bench_fields_local", "fields_local.lua", "5M rounds of struct fields read into locals"},
    {"bench_globals_game", "globals_game.lua", "5M rounds of a game's points, hp and countdown"},
    {"bench_self_game", "self_game.lua", "5M rounds of an instance's hp, armour and ticks", true},
    // Two twins of the instance row: Lua tables of the fields alone, and
    // objects of a class (a metatable and a constructor), as Lua game code
    // makes objects of a kind.
    {"bench_instances", "instances.lua", "10,000 instances x 600 frames, Lua tables", false, 600},
    {"bench_instances", "instances_class.lua", "10,000 instances x 600 frames, Lua objects", false, 600},
};

// Each side runs this many times; the least processor time counts.
constexpr int kRuns = 3;

// Processor time of this process, in seconds (what os.clock gives Lua).
double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string Describe(const RValue& value) {
    char text[64];
    switch (value.kind & KIND_MASK) {
    case KIND_STRING: std::snprintf(text, sizeof text, "string of %u", SharedString_Length(value.str)); break;
    case KIND_NUMBER: std::snprintf(text, sizeof text, "%.17g", value.real); break;
    default: std::snprintf(text, sizeof text, "kind %u", value.kind & KIND_MASK); break;
    }
    return text;
}

// Lua prints its own time (os.clock around the work) and its result.
bool RunLuaOnce(const std::string& path, double* seconds, std::string* result) {
    std::string command = "lua5.4 '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char line[256] = {0};
    bool ok = std::fgets(line, sizeof line, pipe) != nullptr;
    int status = pclose(pipe);
    if (!ok || status != 0) return false;
    char* end = nullptr;
    *seconds = std::strtod(line, &end);
    while (*end == ' ' || *end == '\t') ++end;
    *result = end;
    if (!result->empty() && result->back() == '\n') result->pop_back();
    return end != line;
}

// A complete collection of every generation a game's collections reach
// (gc_collect's: what the game file made while it loaded stays until the
// game ends), as a game's frame ends with once its scripts have run. The
// benchmark runs headless, where the collector stays off.
void CollectGarbage() {
    g_Headless = false;
    GC_Step(GC_LOAD_GENERATION - 1);
    g_Headless = true;
}

// What the frame loop does once a frame's code has run: the instances it
// destroyed leave the room, and the collector takes its budgeted step.
void EndFrame() {
    Run_Room->RemoveMarkedInstances(false);
    g_Headless = false;
    GC_Step(-1);
    g_Headless = true;
}

// Runs a benchmark script once (the program's frames, with a frame's end
// after each), the garbage of the run collected after it: its processor
// time, and its result.
bool RunOursOnce(const Program& program, int32_t id, CInstance* self, CInstance* other, double* seconds,
                 std::string* result) {
    RValue value;
    RValue_InitUndefined(&value);
    double start = ProcessorSeconds();
    CALLGRIND_TOGGLE_COLLECT;
    bool ran = true;
    for (int frame = 0; frame < program.frames && ran; ++frame) {
        RValue_Free(&value);
        ran = false;
        try {
            ran = Script_Run(id, self, other, 0, &value, nullptr);
        } catch (const ZZQXNException& exception) {
            VM_ReportUnhandledException(exception);
        }
        if (program.frames > 1) EndFrame();
    }
    CALLGRIND_TOGGLE_COLLECT;
    *seconds = ProcessorSeconds() - start;
    *result = Describe(value);
    RValue_Free(&value);
    CollectGarbage();
    return ran;
}

// Both sides kRuns times, taking turns run by run: this machine's speed
// drifts in phases of a second or more, and runs of one side back to back
// could all fall in a slow phase that the other side's runs missed.
// `runOurs(run, &seconds)` runs our side once (false: it failed). The least
// time of each side; `luaFailed` tells which side failed.
template <typename RunOurs>
bool TakeTurns(RunOurs&& runOurs, const std::string& luaPath, double* ours, double* lua, std::string* luaResult,
               bool* luaFailed) {
    *luaFailed = false;
    for (int run = 0; run < kRuns; ++run) {
        double time = 0;
        if (!runOurs(run, &time)) return false;
        if (run == 0 || time < *ours) *ours = time;
        if (!RunLuaOnce(luaPath, &time, luaResult)) {
            *luaFailed = true;
            return false;
        }
        if (run == 0 || time < *lua) *lua = time;
    }
    return true;
}

// One run of the program that keeps 1,000,000 structs of three members in
// an array: its processor time, the count it made and the growth of the
// memory in use before they are let go of (the loop makes no garbage of
// its own, so the growth is what the structs hold). False when it failed.
bool RunStructsOnce(double* seconds, double* count, int64_t* held) {
    int64_t before = MemoryManager_GetTotalUsed();
    RValue result;
    RValue_InitUndefined(&result);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    double start = ProcessorSeconds();
    bool ran = Script_Run(Script_FindIdByName("bench_structs"), global, global, 0, &result, nullptr);
    *seconds = ProcessorSeconds() - start;
    *count = (result.kind & KIND_MASK) == KIND_NUMBER ? result.real : 0;
    *held = MemoryManager_GetTotalUsed() - before;
    RValue_Free(&result);
    if (RValue* kept = GlobalObject->FindOrAddOwnSlot(Variable_FindSlotId("structs"))) RValue_Free(kept);
    CollectGarbage();
    return ran && *count > 0;
}

// The bytes each of those structs holds (with its array item), against
// Lua's, from the first run: made before any other program has run, while
// no freed memory waits to be used again. The time is the least of kRuns
// runs of each side, taking turns. The lines to print.
std::string StructMemory(const std::string& directory) {
    double ours = 0, lua = 0, count = 0;
    int64_t held = 0;
    std::string luaResult;
    bool luaFailed = false;
    auto runOurs = [&count, &held](int run, double* seconds) {
        double made = 0;
        int64_t bytes = 0;
        if (!RunStructsOnce(seconds, &made, &bytes)) return false;
        if (run == 0) {
            count = made;
            held = bytes;
        }
        return true;
    };
    char lines[256];
    if (!TakeTurns(runOurs, directory + "/structs.lua", &ours, &lua, &luaResult, &luaFailed)) {
        std::snprintf(lines, sizeof lines, "%-50s %10s\n", "1,000,000 three-member structs",
                      luaFailed ? "(lua5.4 failed)" : "(script failed)");
        return lines;
    }
    double ourBytes = double(held) / count;
    double luaCount = 0, luaBytes = 0;
    if (std::sscanf(luaResult.c_str(), "%lf %lf", &luaCount, &luaBytes) != 2 || luaBytes <= 0) luaBytes = 0;
    std::snprintf(lines, sizeof lines,
                  "%-50s %10.3f %10.3f %8.2f   (time)\n%-50s %10.0f %10.0f %8.2f   (bytes per struct)\n",
                  "make 1,000,000 three-member structs", ours, lua, ours / lua, "memory of each live struct", ourBytes,
                  luaBytes, luaBytes > 0 ? ourBytes / luaBytes : 0.0);
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    if (argc > 2 && std::strcmp(argv[2], "--list") == 0) {
        for (const Program& program : kPrograms) std::printf("%s %s\n", program.script, program.lua);
        return 0;
    }
    const bool once = argc > 3 && std::strcmp(argv[3], "--once") == 0;
    BenchGame_Start();
    if (!BenchGame_Load("bench_vm", directory + "/bench.game")) {
        std::fprintf(stderr, "bench_vm: cannot load %s/bench.game\n", directory.c_str());
        return 1;
    }
    // The game's room, and in it two instances of bench_thing for the
    // instance code: the room keeps them alive through the collections
    // between runs, as it keeps a game's instances.
    GameRunning = true;
    Run_StartGame();
    const int32_t thing = Object_FindByName("bench_thing");
    if (Run_Room == nullptr || thing < 0) {
        std::fprintf(stderr, "bench_vm: the benchmark room did not start\n");
        return 1;
    }
    CInstance* self = Run_Room->AddInstance(thing, 0, 0);
    CInstance* other = Run_Room->AddInstance(thing, 0, 0);
    if (once) {
        for (const Program& program : kPrograms) {
            if (std::strcmp(argv[2], program.script) != 0) continue;
            auto* global = reinterpret_cast<CInstance*>(GlobalObject);
            double seconds = 0;
            std::string result;
            const bool ran = RunOursOnce(program, Script_FindIdByName(program.script), program.instanceCode ? self : global,
                                         program.instanceCode ? other : global, &seconds, &result);
            std::printf("%s\n", result.c_str());
            return ran ? 0 : 1;
        }
        std::fprintf(stderr, "bench_vm: no program %s\n", argv[2]);
        return 1;
    }
    const bool measureMemory = argc <= 2 || std::strcmp(argv[2], "bench_structs") == 0;
    const std::string memory = measureMemory ? StructMemory(directory) : "";
    std::printf("%-50s %10s %10s %8s\n", "program", "ours (s)", "Lua (s)", "ratio");
    double logSum = 0;
    int counted = 0;
    for (const Program& program : kPrograms) {
        if (argc > 2 && std::strcmp(argv[2], program.script) != 0) continue;
        int32_t id = Script_FindIdByName(program.script);
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        CInstance* runSelf = program.instanceCode ? self : global;
        CInstance* runOther = program.instanceCode ? other : global;
        double ours = 0, lua = 0;
        std::string ourResult, luaResult;
        bool luaFailed = false;
        auto runOurs = [&](int, double* seconds) {
            return RunOursOnce(program, id, runSelf, runOther, seconds, &ourResult);
        };
        if (!TakeTurns(runOurs, directory + "/" + program.lua, &ours, &lua, &luaResult, &luaFailed)) {
            std::printf("%-50s %10s\n", program.what, luaFailed ? "(lua5.4 failed)" : "(script failed)");
            continue;
        }
        double ratio = ours / lua;
        logSum += std::log(ratio);
        ++counted;
        std::printf("%-50s %10.3f %10.3f %8.2f   (results: %s / %s)\n", program.what, ours, lua, ratio, ourResult.c_str(),
                    luaResult.c_str());
        std::fflush(stdout);
    }
    if (counted > 0) std::printf("%-50s %30.2f\n", "geometric mean of the ratios", std::exp(logSum / counted));
    std::fputs(memory.c_str(), stdout);
    return 0;
}
