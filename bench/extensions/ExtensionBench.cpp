// Extension call benchmark (not a test), two halves over four shapes:
// (real, real) -> real, (string) -> string, 16 reals -> real and a function
// of the built-in signature.
// - Scripts: a game whose EXTN chunk names a shared library of those
//   functions loops 1,000,000 calls of each, beside the same loop calling an
//   empty built-in registered with the same arguments.
// - The call layer: each native function is bound as a game's extension
//   function is, then called 2,000,000 times through
//   Extension_CallDLLFunction with prepared argument values, beside a bare
//   loop calling it through a function pointer of its shape.
// Each line gives the best of five runs and the ratio.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/NativeFunctions.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "bench/support/BenchGame.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/SectionRegistry.h"

extern "C" {
// C linkage keeps these three names unmangled, since main binds them by the strings "bench_add",
// "bench_echo" and "bench_sum16". The noinline attribute keeps each one a real function to call.
__attribute__((noinline)) double bench_add(double a, double b) { return a + b; }
__attribute__((noinline)) const char* bench_echo(const char* text) { return text; }
__attribute__((noinline)) double bench_sum16(double a, double b, double c, double d, double e, double f, double g,
                                             double h, double i, double j, double k, double l, double m, double n,
                                             double o, double p) {
    return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p;
}
}
// Has the argument list of a built-in, so it fills result in place instead of returning a value:
// the first argument's real, or 0 when there are no arguments.
__attribute__((noinline)) void bench_builtin(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, argc > 0 ? args[0].real : 0);
}

namespace {

// Calls per timed run of the call layer; Line divides by it, so each loop handed to Line must make
// exactly this many.
constexpr int kCalls = 2000000;
constexpr int kRuns = 5;

// Runs body kRuns times and returns the shortest run in seconds, as interruptions can only
// lengthen a run. Being a template, it takes the lambda's own type, with no std::function in
// between.
template <typename Body>
double Best(Body body) {
    // Negative means that no run has been timed yet, so the first run is always taken.
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        body();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

// Volatile, so every store must happen; without it the compiler could drop direct loops whose
// results nothing reads.
volatile double g_sink;

// Both times are seconds for a whole run of kCalls calls: 0.02 s is 1e9 * 0.02 / 2000000 = 10 ns a
// call.
void Line(const char* shape, double layer, double direct) {
    std::printf("%-24s call layer %6.1f ns  direct %6.1f ns  ratio %.2f\n", shape, 1e9 * layer / kCalls,
                1e9 * direct / kCalls, layer / direct);
}

// ---- Scripts ----

constexpr int kLoopCalls = 1000000;

// Reads args[0] without looking at the count, so it needs at least one argument; the shapes that
// use it pass 2, 16 and 1.
void EmptyFirst(RValue& result, CInstance*, CInstance*, int, RValue* args) { RValue_InitReal(&result, args[0].real); }
void EmptyEcho(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_AssignString(&result, SharedString_Text(args[0].str));
}

// One row drives the extension's declaration, the generated scripts and the empty built-in's
// registration, so argc must equal the number of types after "args" in declaration.
struct Shape {
    const char* name;
    const char* declaration;  // returns ... args ...
    int argc;
    // Chooses "hello" over 1.5 as the pushed argument, and EmptyEcho over EmptyFirst as the
    // built-in.
    bool text;
};
// Each name is also a suffix: "add" gives lib_add, bench_empty_add, ext_add and builtin_add.
constexpr Shape SHAPES[] = {
    {"add", "returns real args real real", 2, false},
    {"echo", "returns string args string", 1, true},
    {"sum16", "returns real args real real real real real real real real real real real real real real real real", 16,
     false},
    {"builtin", "returns real args real", 1, false},
};

// A script looping kLoopCalls calls of function with the shape's arguments.
std::string LoopScript(const std::string& script, const std::string& function, const Shape& shape) {
    std::string code = "[script " + script + " locals=1]\n    push.i.e 0\n    pop.v.i local.i\nloop:\n";
    // The arguments are pushed afresh on each pass of the loop; they are all alike, so their order
    // does not matter.
    for (int i = 0; i < shape.argc; ++i)
        code += shape.text ? "    push.s \"hello\"\n    conv.s.v\n" : "    push.d 1.5\n    conv.d.v\n";
    // The call's result is dropped at once, which keeps the stack level from one pass to the next.
    code += "    call.i " + function + " " + std::to_string(shape.argc) + "\n    popz.v\n";
    code += "    push.l.v local.i\n    push.i.e 1\n    add.i.v\n    pop.v.v local.i\n";
    // The test follows the call and the increment: local.i is 1 after the first call, and the
    // branch back fails once it reaches 1000000, giving exactly kLoopCalls calls.
    code += "    push.l.v local.i\n    push.i " + std::to_string(kLoopCalls) + "\n    set.i.v lt\n    bt loop\n";
    code += "    push.i.e 0\n    conv.i.v\n    ret.v\n";
    return code;
}

std::string GameSource() {
    std::string source = "[checks off]\n[extension Bench]\nfile = \"" + std::string(QX_BENCH_LIBRARY) + "\"\n";
    int id = 1;
    for (const Shape& shape : SHAPES)
        source += "function = lib_" + std::string(shape.name) + " id " + std::to_string(id++) + " " + shape.declaration + "\n";
    for (const Shape& shape : SHAPES) {
        source += LoopScript(std::string("ext_") + shape.name, std::string("lib_") + shape.name, shape);
        source += LoopScript(std::string("builtin_") + shape.name, std::string("bench_empty_") + shape.name, shape);
    }
    return source;
}

// Loads the game as the runner does, with the empty built-ins registered
// before it, as the runner's own are.
bool LoadGame() {
    gamebuild::Game game;
    try {
        gamebuild::CompileSource(GameSource(), "extensions.game", game);
        game.Finish();
    } catch (const gamebuild::Error& e) {
        std::fprintf(stderr, "bench_extensions: %s\n", e.what());
        return false;
    }
    const std::vector<uint8_t>& bytes = game.GameFileBytes();
    // The loader is given this copy because game, which owns the built bytes, is destroyed when
    // the function returns.
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(image, bytes.data(), bytes.size());
    // The registry keeps the name pointers.
    static std::vector<std::string> names;
    // All names are added before any c_str() is taken: a growing vector moves its strings, and a
    // short string's text may lie inside the string object itself.
    for (const Shape& shape : SHAPES) names.push_back(std::string("bench_empty_") + shape.name);
    for (size_t i = 0; i < names.size(); ++i)
        Builtin_Register(names[i].c_str(), SHAPES[i].text ? EmptyEcho : EmptyFirst, SHAPES[i].argc);
    GameFile_Prepass(image, static_cast<uint32_t>(bytes.size()));
    if (!GameFile_ProcessChunks(image, static_cast<uint32_t>(bytes.size()))) return false;
    Variable_Global_Init();
    return Script_Prepare();
}

// The name is looked up once, outside the timed body; freeing the result is timed, but happens
// once per run of kLoopCalls calls.
double RunScript(const std::string& name) {
    const int32_t id = Script_FindIdByName(name.c_str());
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    return Best([&] {
        RValue result;
        RValue_InitUndefined(&result);
        Script_Run(id, global, global, 0, &result, nullptr);
        RValue_Free(&result);
    });
}

// Both figures include the loop's own counting and argument pushes, which are the same in the two
// scripts, so the ratio lies nearer to 1 than that of the bare calls would.
void ScriptLines() {
    for (const Shape& shape : SHAPES) {
        const double extension = RunScript(std::string("ext_") + shape.name);
        const double builtin = RunScript(std::string("builtin_") + shape.name);
        std::printf("script %-17s extension %6.1f ns  empty built-in %6.1f ns  ratio %.2f\n", shape.name,
                    1e9 * extension / kLoopCalls, 1e9 * builtin / kLoopCalls, extension / builtin);
    }
}

}  // namespace

int main() {
    BenchGame_Start();
    if (!LoadGame()) {
        std::printf("the benchmark game does not load\n");
        return 1;
    }
    ScriptLines();
    // A null path gives a handle to the running program itself, so the functions defined above can
    // be bound without a separate library.
    void* self = dlopen(nullptr, RTLD_LAZY);
    // One entry per argument; the shapes with fewer reals use the front of the same array.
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
    // The values run from 0.5 to 15.5, so bench_add returns 0.5 + 1.5 = 2 and bench_sum16 returns
    // 120 + 8 = 128.
    for (int i = 0; i < 16; ++i) RValue_InitReal(&args[i], i + 0.5);
    RValue result;
    RValue_InitUndefined(&result);

    // The pointer itself is volatile, so it is read again for each call and the compiler cannot
    // assume its target and inline or fold the call.
    double (*volatile addPointer)(double, double) = bench_add;
    // C++ does not fix the order in which the two Best arguments are evaluated, so neither loop
    // may rely on the other having run first.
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
    // Under common 64-bit calling conventions only the first eight doubles travel in registers, so
    // this shape also measures passing arguments on the stack.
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
                 // The function initialises result without releasing its old value, so that is
                 // freed before each call; the direct time includes this.
                 RValue_Free(&result);
                 builtinPointer(result, nullptr, nullptr, 1, args);
             }
         }));
    RValue_Free(&result);
    RValue_Free(&word);
    return 0;
}
