// VM benchmark (not a test): five programs written in the assembler
// (bench.game) and in Lua 5.4 (*.lua), run one after the other. Each line
// gives our time, Lua's time and the ratio ours / Lua; the last line the
// geometric mean of the ratios.
//
// usage: bench_vm [DIRECTORY [PROGRAM]]   (the directory of bench.game and the
// .lua files; PROGRAM runs only the script of that name)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/support/BenchGame.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

namespace {

struct Program {
    const char* script;
    const char* lua;
    const char* what;
};

const Program kPrograms[] = {
    {"bench_fib", "fib.lua", "recursive fib(30)"},
    {"bench_loop", "loop.lua", "30,000,000-iteration numeric loop"},
    {"bench_string", "string.lua", "100,000-piece string by concatenation"},
    {"bench_array", "array.lua", "fill and sum a 3,000,000-item array"},
    {"bench_struct", "struct.lua", "5,000,000 rounds of struct field reads and writes"},
};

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
bool RunLua(const std::string& path, double* seconds, std::string* result) {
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

} // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_vm", directory + "/bench.game")) {
        std::fprintf(stderr, "bench_vm: cannot load %s/bench.game\n", directory.c_str());
        return 1;
    }
    std::printf("%-50s %10s %10s %8s\n", "program", "ours (s)", "Lua (s)", "ratio");
    double logSum = 0;
    int counted = 0;
    for (const Program& program : kPrograms) {
        if (argc > 2 && std::strcmp(argv[2], program.script) != 0) continue;
        int32_t id = Script_FindIdByName(program.script);
        RValue result;
        RValue_InitUndefined(&result);
        auto* global = reinterpret_cast<CInstance*>(GlobalObject);
        auto start = std::chrono::steady_clock::now();
        bool ran = Script_Run(id, global, global, 0, &result, nullptr);
        double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string ourResult = Describe(result);
        RValue_Free(&result);
        double lua = 0;
        std::string luaResult;
        if (!ran || !RunLua(directory + "/" + program.lua, &lua, &luaResult)) {
            std::printf("%-50s %10s\n", program.what, ran ? "(lua5.4 failed)" : "(script failed)");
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
    return 0;
}
