// Debugger benchmark (not a test): scripts of the VM benchmark (bench/vm/
// bench.game) in several shapes (recursion, a tight loop, struct fields,
// globals, script and method calls, instance variables), each run plain and
// then with a debug server up and a debugger logged in but no breakpoint
// set, which makes the VM run its checking loop. Each line gives the plain
// time, the time with the debugger and the ratio; then the geometric mean.
// The same again with one breakpoint armed in code the shapes do not run,
// which makes the VM run its checking loop. Target: within 1.5 times the
// plain loop.
//
// Then the same shapes with the profiler capturing (a frame begun before
// each run and ended after it) against plain runs. Target: within 2 times
// the plain loop. Every built-in call and every script call inside a shape
// opens a section (a script call then leaves the common way for its
// profiled entry, and its return closes the section); the plain runs show
// that the profiler's hooks cost the call path nothing while it is off.
//
// Last, status replies with 10,000 instances in the room against a plain
// loop writing the same fields into a byte vector. Target: within 1.5.
//
// Times are processor seconds of this process, the least of three runs,
// the two sides taking turns.
//
// usage: bench_debugger [DIRECTORY]   (the directory of bench.game)
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchGame.h"
#include "Files/Base/Profiler.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ZZQXNException.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Code/VMDebugInfo.h"
#include "Files/Script/Script_Class.h"
#include "Files/Debug/DebugServer.h"
#include "Files/Debug/DebugWire.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_Global.h"

namespace {

struct Shape {
    const char* script;
    const char* what;
    bool instanceCode;
};

const Shape kShapes[] = {
    {"bench_fib", "recursive fib(30)", false},
    {"bench_loop", "30M-round loop", false},
    {"bench_struct", "5M rounds of struct fields", false},
    {"bench_globals", "5M rounds of global variables", false},
    {"bench_calls_locals", "3M calls of a script with two locals", false},
    {"bench_method", "3M calls of a struct's method", false},
    {"bench_self", "5M rounds of self's instance variables", true},
    {"bench_format", "1M rounds of two built-in calls", false},
};

constexpr int kRuns = 3;
constexpr int kPort = 47661;

double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double RunOnce(int32_t id, CInstance* self, CInstance* other) {
    RValue value;
    RValue_InitUndefined(&value);
    const double start = ProcessorSeconds();
    try {
        Script_Run(id, self, other, 0, &value, nullptr);
    } catch (const ZZQXNException& exception) {
        VM_ReportUnhandledException(exception);
    }
    const double seconds = ProcessorSeconds() - start;
    RValue_Free(&value);
    g_Headless = false;
    GC_Step(GC_LOAD_GENERATION - 1);
    g_Headless = true;
    return seconds;
}

bool RecvAll(int fd, uint8_t* out, size_t n) {
    for (size_t got = 0; got < n;) {
        const ssize_t r = recv(fd, out + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// The debugger: logs in and then waits, idle, until told to go.
void IdleDebugger(std::atomic<bool>* done) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint8_t greeting[18];
    uint8_t accept[12];
    const uint32_t login[4] = {0xCAFEBABEu, 0xDEADB00Bu, 16, 0};
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 && RecvAll(fd, greeting, sizeof greeting) &&
        send(fd, login, sizeof login, 0) == sizeof login && RecvAll(fd, accept, sizeof accept)) {
        while (!done->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fd);
}

constexpr int kStatusReplies = 20000;
constexpr int kStatusInstances = 10000;

// A status body as a plain writer makes it: the same fields, every value
// appended with memcpy, the memory figures from the same allocator call.
void PlainStatus(std::vector<uint8_t>& out, const std::vector<float>& samples) {
    out.clear();
    auto put = [&out](const void* data, size_t n) {
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, data, n);
    };
    const uint32_t paused = 0, echo = 7, count = static_cast<uint32_t>(samples.size());
    put(&paused, 4);
    put(&echo, 4);
    put(&count, 4);
    for (float sample : samples) put(&sample, 4);
    const int32_t fps = 60;
    put(&fps, 4);
    const struct mallinfo2 info = mallinfo2();
    const uint32_t used = static_cast<uint32_t>(info.hblkhd + info.uordblks);
    const uint64_t freeBytes = info.fordblks;
    put(&used, 4);
    put(&freeBytes, 8);
    const uint16_t messages = 0;
    put(&messages, 2);
    const uint32_t one = 1;
    const uint8_t zero = 0;
    put(&one, 4);
    put(&zero, 1);
    const int32_t profile = 0;
    put(&profile, 4);
}

void StatusRatio(int32_t thing) {
    for (int i = 0; i < kStatusInstances; ++i) Run_Room->AddInstance(thing, 0, 0);
    const uint32_t body[2] = {7, 0};
    std::vector<uint8_t> bytes;
    std::vector<float> samples(64, 60.0f);
    double ours = 0, plain = 0;
    size_t oursSize = 0, plainSize = 0;
    for (int run = 0; run < kRuns; ++run) {
        double start = ProcessorSeconds();
        for (int i = 0; i < kStatusReplies; ++i) {
            g_Debugger.frameSamples = samples;
            DebugReply reply(bytes);
            DebugRequest request(reinterpret_cast<const uint8_t*>(body), sizeof body);
            Debug_WriteStatus(reply, request);
            oursSize = reply.Size();
        }
        const double o = ProcessorSeconds() - start;
        start = ProcessorSeconds();
        for (int i = 0; i < kStatusReplies; ++i) {
            std::vector<float> copy = samples;
            PlainStatus(bytes, copy);
            plainSize = bytes.size();
        }
        const double p = ProcessorSeconds() - start;
        if (run == 0 || o < ours) ours = o;
        if (run == 0 || p < plain) plain = p;
    }
    std::printf("\n%d status replies, %d instances (%zu bytes; plain %zu)\n", kStatusReplies, kStatusInstances,
                oursSize, plainSize);
    std::printf("%-42s %10.3f %10.3f %7.2f\n", "status reply against a plain writer", plain, ours,
                plain > 0 ? ours / plain : 0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_VM_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_debugger", directory + "/bench.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    const int32_t thing = Object_FindByName("bench_thing");
    if (Run_Room == nullptr || thing < 0) {
        std::fprintf(stderr, "bench_debugger: the benchmark room did not start\n");
        return 1;
    }
    CInstance* self = Run_Room->AddInstance(thing, 0, 0);
    CInstance* other = Run_Room->AddInstance(thing, 0, 0);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);

    auto* server = new DebugServer();
    server->m_Port = kPort;
    if (!DbgServer(server)) {
        std::fprintf(stderr, "bench_debugger: no debug server on %d\n", kPort);
        return 1;
    }
    std::atomic<bool> done{false};
    std::thread debugger(IdleDebugger, &done);
    g_DebugServer = server;
    for (int i = 0; i < 3000 && !Debug_IsClientConnected(); ++i) {
        Debug_ServiceFrame(60.0f, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_DebugServer = nullptr;
    if (!Debug_IsClientConnected()) {
        std::fprintf(stderr, "bench_debugger: the debugger did not log in\n");
        return 1;
    }

    // No breakpoint: the plain loop runs, debugger or not. Then one armed
    // breakpoint in a script none of the shapes runs, against the same
    // code without a debugger or breakpoint: only the instruction under the
    // breakpoint goes to the checking loop.
    uint32_t* elsewhere = nullptr;
    if (CScript* script = Script_Get(Script_FindIndex("bench_structs")); script != nullptr && script->code != nullptr &&
                                                                       script->code->codeBuffer != nullptr)
        elsewhere = script->code->codeBuffer->words;
    // Arms the breakpoint for the debugger's runs; none for the plain runs.
    auto arm = [elsewhere](bool armed) {
        VMDebug_UnpatchBreakpoints();
        VMDebug_ResetBreakpoints();
        if (!armed) return;
        VMDebug_SetBreakpoint(elsewhere);
        VMDebug_PatchBreakpoints();
    };
    for (int table = 0; table < 3; ++table) {
    const bool profiling = table == 2;
    if (profiling) {
        arm(false);
        Profiler::Init(nullptr, 0);
        std::printf("\nwith the profiler capturing, no debugger:\n");
    }
    if (table == 1) {
        if (elsewhere == nullptr) break;
        arm(true);
        std::printf("\nwith one breakpoint armed in code these shapes do not run%s:\n",
                    VMDebug_BreakpointsArmed() ? "" : " (NOT ARMED)");
    }
    std::printf("%-42s %10s %10s %7s\n", "shape", "plain s", "debug s", "ratio");
    double logSum = 0;
    int counted = 0;
    for (const Shape& shape : kShapes) {
        const int32_t id = Script_FindIdByName(shape.script);
        if (id < 0) continue;
        CInstance* runSelf = shape.instanceCode ? self : global;
        CInstance* runOther = shape.instanceCode ? other : global;
        double plain = 0, debug = 0;
        for (int run = 0; run < kRuns; ++run) {
            g_DebugServer = nullptr;
            if (table == 1) arm(false);
            const double p = RunOnce(id, runSelf, runOther);
            if (!profiling) g_DebugServer = server;
            if (table == 1) arm(true);
            if (profiling) {
                Profiler::SetEnabled(true);
                Profiler::BeginFrame();
            }
            const double d = RunOnce(id, runSelf, runOther);
            if (profiling) {
                Profiler::EndFrame();
                Profiler::ResetTotals();
                Profiler::SetEnabled(false);
            }
            g_DebugServer = nullptr;
            if (run == 0 || p < plain) plain = p;
            if (run == 0 || d < debug) debug = d;
        }
        const double ratio = plain > 0 ? debug / plain : 0;
        std::printf("%-42s %10.3f %10.3f %7.2f\n", shape.what, plain, debug, ratio);
        if (ratio > 0) {
            logSum += std::log(ratio);
            ++counted;
        }
    }
    if (counted > 0)
        std::printf("geometric mean of the ratios (target <= %s): %.2f\n", profiling ? "2" : "1.5",
                    std::exp(logSum / counted));
    }
    Profiler::Free();
    VMDebug_UnpatchBreakpoints();
    VMDebug_ResetBreakpoints();
    g_DebugServer = server;
    StatusRatio(thing);
    g_DebugServer = nullptr;
    done = true;
    g_DebugServer = server;
    for (int i = 0; i < 100; ++i) Debug_ServiceFrame(60.0f, 60);
    debugger.join();
    g_DebugServer = nullptr;
    delete server;
    return 0;
}
