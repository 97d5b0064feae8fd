// Core library benchmark (not a test): array_sort of 100,000 numbers and of
// 100,000 strings (ascending, by the value comparison) and string_replace_all
// over 1 MB, called through the built-in table as the VM calls them, against
// Lua 5.4 on the same data (corelib.lua). Each line gives the best of five
// rounds for us and for Lua and the ratio ours / Lua.
//
// usage: bench_corelib [DIRECTORY]   (the directory of corelib.lua)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/ArrayGrow.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Platform/MainThread.h"
#include "bench/support/BenchBuiltin.h"

namespace {
constexpr int kRounds = 5;
// The labels in main spell this count out as 100,000, so they have to change along with it.
constexpr int kCount = 100000;

struct LuaLine {
    double seconds = 0;
    std::string check;
};

// The numbers both sides sort: the same linear congruential sequence.
std::vector<double> Numbers() {
    std::vector<double> out;
    int64_t seed = 12345;
    for (int i = 0; i < kCount; ++i) {
        // The seed stays below 2^31 and so does the multiplier, so the product stays below 2^62
        // and fits int64_t. The first step turns 12345 into 1406932606.
        seed = (seed * 1103515245 + 12345) % 2147483648LL;
        // Dividing by a power of two is exact in a double and gives values from 0 to below 32768:
        // 1406932606 becomes about 21468.088.
        out.push_back(static_cast<double>(seed) / 65536.0);
    }
    return out;
}

// The callers write items by index straight away, so the array is grown to its full length here
// first.
RValue NewArray(int32_t length) {
    RValue v;
    RValue_NewArray(&v);
    Array_GrowTo(v.arr, length);
    return v;
}

RValue NumberArray(const std::vector<double>& values) {
    RValue v = NewArray(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) RValue_InitReal(&v.arr->items[i], values[i]);
    return v;
}

RValue StringArray(const std::vector<double>& values) {
    RValue v = NewArray(static_cast<int32_t>(values.size()));
    char text[32];
    for (size_t i = 0; i < values.size(); ++i) {
        // The cast drops the fraction, so 21468.088 gives "key21468". At most 32,768 different
        // keys can arise, so the 100,000 strings hold many duplicates.
        std::snprintf(text, sizeof text, "key%lld", static_cast<long long>(values[i]));
        v.arr->items[i].flags = 0;
        RValue_InitString(&v.arr->items[i], text);
    }
    return v;
}

// array_sort works in place, so each round needs its own copy; otherwise the rounds after the
// first would time input that is already sorted.
RValue CopyOf(const RValue& array) {
    RValue v;
    RValue_InitArray(&v, Array_CopyRange(array.arr, CurrentArrayOwner, 0, ARRAY_COPY_ALL));
    return v;
}

// The best time of kRounds runs of work on a fresh input each.
double Best(const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        // Runs before the clock starts, so copying or freeing is not counted.
        prepare();
        auto start = std::chrono::steady_clock::now();
        work();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    return best;
}

// Gives an empty map when the pipe cannot be opened or no line parses, for instance when the shell
// finds no lua5.4.
std::map<std::string, LuaLine> RunLua(const std::string& path) {
    std::map<std::string, LuaLine> lines;
    std::string command = "lua5.4 '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    char name[64], check[128];
    double seconds;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        // The widths leave room for the terminator in each buffer. A line without a name, a time
        // and a check is skipped, and a repeated name keeps its last line.
        if (std::sscanf(line, "%63s %lf %127s", name, &seconds, check) == 3) lines[name] = LuaLine{seconds, check};
    }
    pclose(pipe);
    return lines;
}

void Report(const char* what, double ours, const std::string& ourCheck, const LuaLine* lua) {
    if (!lua) {
        std::printf("%-44s %10.4f %10s %8s\n", what, ours, "-", "-");
        return;
    }
    // The checks are compared as text, so both sides must format them alike. A ratio above 1 means
    // ours is slower: 0.02 s against 0.01 s prints 2.00.
    std::printf("%-44s %10.4f %10.4f %8.2f%s\n", what, ours, lua->seconds, ours / lua->seconds,
                ourCheck == lua->check ? "" : "  (results differ!)");
}
}  // namespace

int main(int argc, char** argv) {
    std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    MarkMainThread();
    InitMathFunctions();
    // pclose waits for Lua to exit, so the two sides never run at the same time.
    std::map<std::string, LuaLine> lua = RunLua(directory + "/corelib.lua");
    if (lua.empty()) std::fprintf(stderr, "bench_corelib: no Lua figures (is lua5.4 installed?)\n");
    std::printf("%-44s %10s %10s %8s\n", "operation", "ours (s)", "Lua (s)", "ratio");

    std::vector<double> numbers = Numbers();
    RValue numberSource = NumberArray(numbers);
    RValue stringSource = StringArray(numbers);
    RValue work, ignored, ascending;
    RValue_InitBool(&ascending, true);

    // work still holds the last round's sorted array afterwards, and its first item serves as the
    // check.
    double sortNumbers = Best([&] { work = CopyOf(numberSource); }, [&] { ignored = BenchBuiltin("array_sort")({work, ascending}); });
    char check[64];
    std::snprintf(check, sizeof check, "%.3f", work.arr->items[0].real);
    // count comes first because indexing the map with a missing name would insert an empty entry;
    // a null pointer prints dashes instead.
    Report("array_sort, 100,000 numbers", sortNumbers, check, lua.count("sort_numbers") ? &lua["sort_numbers"] : nullptr);

    double sortStrings = Best([&] { work = CopyOf(stringSource); }, [&] { ignored = BenchBuiltin("array_sort")({work, ascending}); });
    Report("array_sort, 100,000 strings", sortStrings, SharedString_Text(work.arr->items[0].str),
           lua.count("sort_strings") ? &lua["sort_strings"] : nullptr);

    std::string text;
    // 131,072 copies of eight characters make 1,048,576 bytes, with one "-" in each copy.
    for (int i = 0; i < 1024 * 1024 / 8; ++i) text += "abc-def ";
    RValue subject, pattern, replacement, replaced;
    subject.flags = pattern.flags = replacement.flags = 0;
    RValue_InitString(&subject, text.c_str());
    RValue_InitString(&pattern, "-");
    RValue_InitString(&replacement, "+");
    // The first prepare step frees this before any result exists, so it must already hold a valid
    // value.
    RValue_InitUndefined(&replaced);
    double replace = Best([&] { RValue_Free(&replaced); },
                          [&] { replaced = BenchBuiltin("string_replace_all")({subject, pattern, replacement}); });
    // Only the length is checked; swapping one character for one leaves it at 1,048,576.
    Report("string_replace_all, 1 MB, 131,072 matches", replace, std::to_string(SharedString_Length(replaced.str)),
           lua.count("replace_all") ? &lua["replace_all"] : nullptr);
    return 0;
}
