// File benchmark: load_csv of 10 MB (100,000 rows of 10 fields, quoted and
// plain) beside Python's csv module reading the file into lists;
// file_text_readln over 10 MB beside Python iterating the file's lines;
// zip_unzip of 1,000 small files and of one 50 MB file beside `unzip -o`
// into a fresh directory, then each over the files its last run left. Each
// side is timed by wall clock around its own work only (Python times itself,
// so its start-up is left out); the best of three runs counts. Prints
// milliseconds and our time over the peer's.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/SharedString.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveRetiredFiles.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "bench/support/BenchBuiltin.h"

namespace {
DummyConsole s_silent;
std::string g_Save;  // the save area, with its trailing slashes
constexpr int kRuns = 3;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <typename Work>
double Best(Work work) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const double start = NowMs();
        work();
        const double took = NowMs() - start;
        if (took < best) best = took;
    }
    return best;
}

// The milliseconds a program reports on its last line, best of three.
double Peer(const std::string& command) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        double ms = -1;
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) ms = std::atof(line);
        pclose(pipe);
        if (ms >= 0 && ms < best) best = ms;
    }
    return best;
}

// Times a shell command from outside, best of three.
double Command(const std::string& command) {
    return Best([&] {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    });
}

void Report(const char* shape, double ours, double peer, const char* peerName) {
    std::printf("%-34s %9.1f ms   %-22s %9.1f ms   ratio %.2f\n", shape, ours, peerName, peer, ours / peer);
}

void Python(const std::string& program) {
    const std::string command = "python3 -c '" + program + "' '" + g_Save + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "python failed\n");
}

void LoadCsv() {
    Python("import sys, random\n"
           "random.seed(7)\n"
           "with open(sys.argv[1] + \"big.csv\", \"w\", newline=\"\") as f:\n"
           "    for r in range(100000):\n"
           "        cells = []\n"
           "        for c in range(10):\n"
           "            v = str(random.randint(0, 10**random.randint(1, 9)))\n"
           "            cells.append(\"\\\"\" + v + \", x\\\"\\\"y\\\"\" if c % 3 == 0 else v)\n"
           "        f.write(\",\".join(cells) + \"\\r\\n\")\n");
    const double ours = Best([] {
        RValue grid = BenchBuiltin("load_csv")({BenchText("big.csv")});
        DS_FreeAll();
        RValue_Free(&grid);
    });
    const double peer = Peer("python3 -c 'import csv, sys, time\n"
                             "t = time.perf_counter()\n"
                             "with open(sys.argv[1], newline=\"\") as f: rows = list(csv.reader(f))\n"
                             "print((time.perf_counter() - t) * 1000)' '" + g_Save + "big.csv'");
    Report("load_csv 10 MB", ours, peer, "python csv.reader");
}

void ReadLines() {
    Python("import sys, random\n"
           "random.seed(8)\n"
           "with open(sys.argv[1] + \"lines.txt\", \"w\", newline=\"\") as f:\n"
           "    n = 0\n"
           "    while n < 10 * 1024 * 1024:\n"
           "        line = \"x\" * random.randint(0, 100) + \"\\r\\n\"\n"
           "        f.write(line)\n"
           "        n += len(line)\n");
    long lines = 0;
    const BenchBuiltin eofOf("file_text_eof"), readln("file_text_readln");
    const double ours = Best([&] {
        RValue file = BenchBuiltin("file_text_open_read")({BenchText("lines.txt")});
        lines = 0;
        for (;;) {
            RValue eof = eofOf({file});
            if (eof.real != 0) break;
            RValue line = readln({file});
            RValue_Free(&line);
            ++lines;
        }
        RValue closed = BenchBuiltin("file_text_close")({file});
        (void)closed;
    });
    const double peer = Peer("python3 -c 'import sys, time\n"
                             "t = time.perf_counter()\n"
                             "with open(sys.argv[1], newline=\"\") as f:\n"
                             "    for line in f: pass\n"
                             "print((time.perf_counter() - t) * 1000)' '" + g_Save + "lines.txt'");
    Report(("file_text_readln 10 MB (" + std::to_string(lines) + " lines)").c_str(), ours, peer, "python line loop");
}

// Into a fresh directory (the best run is the first, before any file is
// there), then over the files the last unpacking left, every run replacing
// them (files already on the disk, whose blocks each replacement frees).
void Unzip(const char* shape, const char* overShape, const char* archive, const std::string& make) {
    Python(make);
    const auto unzipOurs = [&] { RValue count = BenchBuiltin("zip_unzip")({BenchText(archive), BenchText("out")}); (void)count; };
    const double ours = Best(unzipOurs);
    // The old files our last run replaced are removed in the background;
    // that ends before the peer is timed, so it does not slow the peer.
    File_WaitForRetiredRemoved();
    const std::string target = g_Save + "peer_out";
    const std::string peerUnzip = "unzip -o -q '" + g_Save + archive + "' -d '" + target + "'";
    const double peer = Command("rm -rf '" + target + "' && " + peerUnzip);
    Report(shape, ours, peer, "unzip -o");
    const double oursOver = Best(unzipOurs);
    File_WaitForRetiredRemoved();
    const double peerOver = Command(peerUnzip);
    Report(overShape, oursOver, peerOver, "unzip -o");
}

}  // namespace

int main() {
    char pattern[] = "/tmp/quoxel-bench-files.XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string root = pattern;
    std::system(("mkdir -p '" + root + "/home' '" + root + "/work/assets'").c_str());
    setenv("HOME", (root + "/home").c_str(), 1);
    if (chdir((root + "/work").c_str()) != 0) return 1;
    g_RunnerConsole = &s_silent;
    // The allocator as the runner starts it: its cell pools serve the small
    // requests (every cell's text), not the system allocator.
    MemoryManager::Init();
    MarkMainThread();
    LoadSave_SetProjectName("Bench");
    SetDefaultAssetsDir();
    g_Save = GetSavePrePend();
    InitFileFunctions();
    InitDataStructureFunctions();

    std::printf("%-34s %12s   %-22s %12s\n", "shape", "ours", "peer", "peer");
    LoadCsv();
    ReadLines();
    Unzip("zip_unzip 1,000 small files", "  the same over the last files", "small.zip",
          "import sys, zipfile\n"
          "z = zipfile.ZipFile(sys.argv[1] + \"small.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
          "for i in range(1000): z.writestr(\"d%d/f%d.txt\" % (i % 10, i), (\"line %d\\n\" % i) * 20)\n"
          "z.close()\n");
    Unzip("zip_unzip one 50 MB file", "  the same over the last file", "large.zip",
          "import sys, zipfile, os\n"
          "data = b\"\".join(os.urandom(256 * 1024) + b\"A\" * (768 * 1024) for _ in range(50))\n"
          "z = zipfile.ZipFile(sys.argv[1] + \"large.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
          "z.writestr(\"large.bin\", data)\n"
          "z.close()\n");
    std::system(("rm -rf '" + root + "'").c_str());
    return 0;
}
