// gamebuild SOURCE -o FILE: writes a game data file (and, when the source has
// code or [debug] chunks, its ".zzdebug" file beside it, and the files of its
// audio groups).
// gamebuild --disasm FILE: prints the code of a game file as assembler text.
#include "tools/gamebuild/SectionRegistry.h"
#include "tools/gamebuild/asm/Disassembler.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: gamebuild SOURCE -o FILE\n       gamebuild --disasm FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--disasm") == 0) {
        try {
            std::fputs(gamebuild::asm_::Disassemble(gamebuild::ReadBinaryFile(argv[2])).c_str(), stdout);
        } catch (const gamebuild::Error& e) {
            std::fprintf(stderr, "gamebuild: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    std::string source, output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
        else if (argv[i][0] != '-' && source.empty()) source = argv[i];
        else return Usage();
    }
    if (source.empty() || output.empty()) return Usage();
    try {
        gamebuild::Game game;
        gamebuild::CompileFile(source, game);
        game.Finish();
        for (const std::string& warning : game.Warnings()) std::fprintf(stderr, "gamebuild: %s\n", warning.c_str());
        gamebuild::WriteFile(output, game.GameFileBytes());
        // The runner looks for the debug file under the game file's name with
        // its extension replaced, so a name without one can have none. One
        // left from an earlier build would give this game wrong lines.
        const std::string debugName = gamebuild::DebugFileName(output);
        if (game.HasDebugFile() && debugName.empty()) {
            std::fprintf(stderr, "gamebuild: %s has no extension, so no debug-information file is written beside it\n",
                         output.c_str());
        } else if (game.HasDebugFile()) {
            gamebuild::WriteFile(debugName, game.DebugFileBytes());
        } else if (!debugName.empty()) {
            std::remove(debugName.c_str());
        }
        for (const auto& [name, bytes] : game.SideFiles())
            gamebuild::WriteFile(gamebuild::SideFilePath(output, name), bytes);
    } catch (const gamebuild::Error& e) {
        std::fprintf(stderr, "gamebuild: %s\n", e.what());
        return 1;
    }
    return 0;
}
