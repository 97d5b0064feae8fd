// gamebuild SOURCE -o FILE: writes a game data file (and, when the source has
// [debug] chunks, its ".zzdebug" file beside it, and the files of its audio
// groups).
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
        if (game.HasDebugFile()) {
            std::string debugName = gamebuild::DebugFileName(output);
            if (debugName.empty()) throw gamebuild::Error("the output name needs an extension for the debug file");
            gamebuild::WriteFile(debugName, game.DebugFileBytes());
        }
        for (const auto& [name, bytes] : game.SideFiles())
            gamebuild::WriteFile(gamebuild::SideFilePath(output, name), bytes);
    } catch (const gamebuild::Error& e) {
        std::fprintf(stderr, "gamebuild: %s\n", e.what());
        return 1;
    }
    return 0;
}
