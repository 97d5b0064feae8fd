// Call benchmark (not a test): recursive fib(27) through script calls, once
// with the argument read directly and once through a local variable, so
// that the cost of a call's locals object shows, and as many calls of a
// small script from a loop in another one. Each line gives the best of five
// runs, the time per call, and the ratio to the plain recursive call.
//
// usage: bench_calls [DIRECTORY [PROGRAM]]   (the directory of calls.game;
// PROGRAM runs only the script of that name)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/support/BenchGame.h"
#include "Files/Code/RValue.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

namespace {

constexpr int kRuns = 5;
constexpr double kCalls = 635621;  // calls of fib made by fib(27), and of the loop's script

// Best time of the runs of one script, or a negative time when it fails or
// does not give `expected`.
double BestOf(const char* script, double expected) {
    int32_t id = Script_FindIdByName(script);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        RValue result;
        RValue_InitUndefined(&result);
        auto start = std::chrono::steady_clock::now();
        bool ran = Script_Run(id, global, global, 0, &result, nullptr);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bool right = ran && (result.kind & KIND_MASK) == KIND_NUMBER && result.real == expected;
        RValue_Free(&result);
        if (!right) return -1;
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_calls", directory + "/calls.game")) {
        std::fprintf(stderr, "bench_calls: cannot load %s/calls.game\n", directory.c_str());
        return 1;
    }
    const struct {
        const char* script;
        const char* what;
        double expected;
    } programs[] = {{"bench_plain", "fib(27), argument read directly", 196418.0},
                    {"bench_locals", "fib(27), argument kept in a local", 196418.0},
                    {"bench_helper", "a loop calling a script of its own", 635620.0 * 635621.0}};
    std::printf("%-40s %10s %12s %8s\n", "program", "best (s)", "ns per call", "ratio");
    double plain = 0;
    for (const auto& program : programs) {
        if (argc > 2 && std::strcmp(argv[2], program.script) != 0) continue;
        double seconds = BestOf(program.script, program.expected);
        if (seconds < 0) {
            std::printf("%-40s %10s\n", program.what, "(failed)");
            continue;
        }
        if (plain == 0) plain = seconds;  // the first program run is the reference
        std::printf("%-40s %10.4f %12.1f %8.2f\n", program.what, seconds, seconds / kCalls * 1e9, seconds / plain);
    }
    return 0;
}
