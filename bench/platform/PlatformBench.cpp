// Platform benchmark. Digests: md5_string_utf8 and sha1_string_utf8 of a
// 1 MB and a 64 MB text, and md5_file of a save-area file of the same bytes,
// beside md5sum and sha1sum reading that file (started without a shell, as
// a script's user runs them). Both sides are timed in processor time: the
// calling thread's for ours, the child's own (user + system) for the tools.
// Calls: 10,000 calls of a placeholder of another platform beside 10,000
// calls of an empty built-in registered the way the runner registers one,
// both through the one built-in call path. Best of several rounds; prints
// milliseconds and our time over the peer's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Extension/Extension.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Platform/MainThread.h"
#include "bench/support/BenchBuiltin.h"
#include "bench/support/BenchTiming.h"

extern char** environ;

namespace {

DummyConsole s_silent;
std::string g_Save;

// The child's processor time in ms, best of `rounds` runs.
double ToolMs(const char* tool, const std::string& path, int rounds) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        char* argv[] = {const_cast<char*>(tool), const_cast<char*>(path.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) != 0) return -1;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                          (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        if (ms < best) best = ms;
    }
    return best;
}

template <typename Work>
double OursMs(Work work, int rounds) {
    const std::vector<double> least = Bench_LeastOfInterleaved(rounds, {[&] { work(); return true; }});
    return least.empty() ? -1 : least[0] / 1e6;
}

void Report(const std::string& shape, double ours, const char* peerName, double peer) {
    std::printf("%-36s %9.2f ms   %-28s %9.2f ms   ratio %.2f\n", shape.c_str(), ours, peerName, peer, ours / peer);
}

void Digests(const char* label, size_t size, int rounds) {
    std::string text(size, ' ');
    uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(' ' + (state >> 16) % 95);  // printable, no terminator inside
    }
    // Save-area names are lower case.
    const std::string name = std::string("digest_") + std::to_string(size >> 20) + "mb.txt";
    std::ofstream(g_Save + name, std::ios::binary) << text;
    RValue value = BenchText(text);
    RValue file = BenchText(name);
    const BenchBuiltin md5("md5_string_utf8"), sha1("sha1_string_utf8"), md5File("md5_file");
    auto run = [](const BenchBuiltin& builtin, RValue* arg) {
        RValue result = builtin.Call(1, arg);
        RValue_Free(&result);
    };
    const double md5sum = ToolMs("md5sum", g_Save + name, rounds);
    const double sha1sum = ToolMs("sha1sum", g_Save + name, rounds);
    Report(std::string("md5_string_utf8 ") + label, OursMs([&] { run(md5, &value); }, rounds), "md5sum", md5sum);
    Report(std::string("sha1_string_utf8 ") + label, OursMs([&] { run(sha1, &value); }, rounds), "sha1sum", sha1sum);
    Report(std::string("md5_file ") + label, OursMs([&] { run(md5File, &file); }, rounds), "md5sum", md5sum);
    RValue_Free(&value);
    RValue_Free(&file);
}

// The empty built-in the calls are set beside, registered as any row is.
void F_Empty(RValue&, CInstance*, CInstance*, int, RValue*) {}
constexpr BuiltinTableEntry EMPTY_BUILTIN[] = {{"bench_empty", F_Empty, -1}};

void Calls() {
    constexpr int kCalls = 10000;
    const BenchBuiltin placeholder("switch_get_operation_mode"), empty("bench_empty");
    RValue arg = BenchReal(0);
    auto loop = [&](const BenchBuiltin& builtin) {
        return [&builtin, &arg] {
            for (int i = 0; i < kCalls; ++i) {
                RValue result = builtin.Call(1, &arg);
                RValue_Free(&result);
            }
            return true;
        };
    };
    const std::vector<double> least = Bench_LeastOfInterleaved(300, {loop(placeholder), loop(empty)});
    if (least.size() == 2)
        Report("10,000 calls of a placeholder", least[0] / 1e6, "10,000 calls of an empty one", least[1] / 1e6);
}

}  // namespace

int main() {
    char pattern[] = "/tmp/quoxel-bench-platform.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string root = pattern;
    std::system(("mkdir -p '" + root + "/home' '" + root + "/work/assets'").c_str());
    setenv("HOME", (root + "/home").c_str(), 1);
    if (chdir((root + "/work").c_str()) != 0) return 1;
    g_RunnerConsole = &s_silent;
    MarkMainThread();
    LoadSave_SetProjectName("Bench");
    SetDefaultAssetsDir();
    g_Save = GetSavePrePend();
    OSServices_RegisterBuiltins();
    PlatformExtras_RegisterBuiltins();
    Builtin_RegisterTable(EMPTY_BUILTIN);

    std::printf("%-36s %12s   %-28s %12s\n", "shape", "ours", "peer", "peer");
    Digests("1 MB", size_t{1} << 20, 9);
    Digests("64 MB", size_t{64} << 20, 3);
    Calls();
    std::system(("rm -rf '" + root + "'").c_str());
    return 0;
}
