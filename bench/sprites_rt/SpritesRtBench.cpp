// Run-time sprite benchmark (not a test). Runs every registered row, or only
// the rows whose names are given on the command line, and prints their
// ratios. Figures taken while other builds run on the machine are noisy.
//
// usage: bench_sprites_rt [ROW...]
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Files/Base/Console.h"
#include "Platform/MemoryManager.h"
#include "bench/sprites_rt/SpritesRtRow.h"

namespace {

std::map<std::string, void (*)()>& Rows() {
    static std::map<std::string, void (*)()> rows;
    return rows;
}

}  // namespace

SpritesRtRow::SpritesRtRow(const char* name, void (*run)()) { Rows()[name] = run; }

int main(int argc, char** argv) {
    MemoryManager::Init();
    for (const auto& [name, run] : Rows()) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i) wanted |= name == argv[i];
        if (!wanted) continue;
        std::printf("== %s\n", name.c_str());
        run();
    }
    return 0;
}
