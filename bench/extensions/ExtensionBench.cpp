// Extension call benchmark (not a test): each native function is bound as a
// game's extension function would be, then called 2,000,000 times through
// Extension_CallDLLFunction with prepared argument values, beside a bare
// loop calling the same function through a function pointer of its shape.
// Shapes: (real, real) -> real, (string) -> string, 16 reals -> real, and a
// function of the built-in signature. Each line gives the best of five runs
// and the ratio of the call layer to the direct call.
#include <chrono>
#include <cstdio>
#include <dlfcn.h>

#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/NativeFunctions.h"

extern "C" {
__attribute__((noinline)) double bench_add(double a, double b) { return a + b; }
__attribute__((noinline)) const char* bench_echo(const char* text) { return text; }
__attribute__((noinline)) double bench_sum16(double a, double b, double c, double d, double e, double f, double g,
                                             double h, double i, double j, double k, double l, double m, double n,
                                             double o, double p) {
    return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p;
}
}
__attribute__((noinline)) void bench_builtin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, argc > 0 ? args[0].real : 0);
}

namespace {

constexpr int kCalls = 2000000;
constexpr int kRuns = 5;

template <typename Body>
double Best(Body body) {
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        body();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

volatile double g_sink;

void Line(const char* shape, double layer, double direct) {
    std::printf("%-24s call layer %6.1f ns  direct %6.1f ns  ratio %.2f\n", shape, 1e9 * layer / kCalls,
                1e9 * direct / kCalls, layer / direct);
}

}  // namespace

int main() {
    void* self = dlopen(nullptr, RTLD_LAZY);
    const int32_t reals[16] = {};
    const int32_t text[1] = {1};
    const int32_t add = Extension_RegisterDLLFunction(self, "bench", "bench_add", 0, 2, reals, false);
    const int32_t echo = Extension_RegisterDLLFunction(self, "bench", "bench_echo", 0, 1, text, true);
    const int32_t sum = Extension_RegisterDLLFunction(self, "bench", "bench_sum16", 0, 16, reals, false);
    const int32_t builtin = Extension_RegisterDLLFunction(self, "bench", "bench_builtin", 0, 1, reals, false);
    if (add < 0 || echo < 0 || sum < 0 || builtin < 0) {
        std::printf("could not bind the bench's functions\n");
        return 1;
    }
    RValue args[16];
    for (int i = 0; i < 16; ++i) RValue_InitReal(&args[i], i + 0.5);
    RValue result;
    RValue_InitUndefined(&result);

    double (*volatile addPointer)(double, double) = bench_add;
    Line("(real, real) -> real", Best([&] {
             for (int i = 0; i < kCalls; ++i) Extension_CallDLLFunction(nullptr, nullptr, add, 2, args, &result);
         }),
         Best([&] {
             for (int i = 0; i < kCalls; ++i) g_sink = addPointer(args[0].real, args[1].real);
         }));

    RValue word;
    RValue_InitString(&word, "hello");
    const char* (*volatile echoPointer)(const char*) = bench_echo;
    Line("(string) -> string", Best([&] {
             for (int i = 0; i < kCalls; ++i) Extension_CallDLLFunction(nullptr, nullptr, echo, 1, &word, &result);
         }),
         Best([&] {
             // The direct call copies its result into a string as well.
             for (int i = 0; i < kCalls; ++i) RValue_AssignString(&result, echoPointer(word.str->text));
         }));

    using Sum16 = double (*)(double, double, double, double, double, double, double, double, double, double, double,
                             double, double, double, double, double);
    Sum16 volatile sumPointer = bench_sum16;
    Line("16 reals -> real", Best([&] {
             for (int i = 0; i < kCalls; ++i) Extension_CallDLLFunction(nullptr, nullptr, sum, 16, args, &result);
         }),
         Best([&] {
             for (int i = 0; i < kCalls; ++i)
                 g_sink = sumPointer(args[0].real, args[1].real, args[2].real, args[3].real, args[4].real, args[5].real,
                                     args[6].real, args[7].real, args[8].real, args[9].real, args[10].real,
                                     args[11].real, args[12].real, args[13].real, args[14].real, args[15].real);
         }));

    void (*volatile builtinPointer)(RValue&, CInstance*, CInstance*, int, RValue*) = bench_builtin;
    Line("built-in signature", Best([&] {
             for (int i = 0; i < kCalls; ++i) Extension_CallDLLFunction(nullptr, nullptr, builtin, 1, args, &result);
         }),
         Best([&] {
             for (int i = 0; i < kCalls; ++i) {
                 RValue_Free(&result);
                 builtinPointer(result, nullptr, nullptr, 1, args);
             }
         }));
    RValue_Free(&result);
    RValue_Free(&word);
    return 0;
}
