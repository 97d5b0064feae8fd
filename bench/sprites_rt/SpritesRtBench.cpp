// Run-time sprite benchmark (not a test). Runs every registered row, or only
// the rows whose names are given on the command line, and prints their
// ratios: loading, nine-slice and vector drawing. The drawing rows need an X
// display (scripts/xvfb.sh gives one). Figures taken while other builds run
// on the machine are noisy.
//
// usage: bench_sprites_rt [ROW...]   (rows: loading, nineslice, vector)
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"
#include "bench/sprites_rt/SpritesRtRow.h"
#include "bench/support/BenchWindow.h"

namespace {

std::map<std::string, void (*)()>& Rows() {
    static std::map<std::string, void (*)()> rows;
    return rows;
}

enum class WindowState { Closed, Open, Failed };
WindowState s_window = WindowState::Closed;

}  // namespace

SpritesRtRow::SpritesRtRow(const char* name, void (*run)()) { Rows()[name] = run; }

bool SpritesRt_OpenWindow() {
    if (s_window == WindowState::Closed)
        s_window = BenchWindow_Open("bench_sprites_rt") ? WindowState::Open : WindowState::Failed;
    return s_window == WindowState::Open;
}

int main(int argc, char** argv) {
    MemoryManager::Init();
    for (const auto& [name, run] : Rows()) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i) wanted |= name == argv[i];
        if (!wanted) continue;
        std::printf("== %s\n", name.c_str());
        run();
    }
    if (s_window == WindowState::Open) BenchWindow_Close();
    return 0;
}
