// zzsbuild: writes a vector sprite file (".zzs") from its JSON description
// (tools/README.md).
// usage: zzsbuild DESCRIPTION.json -o OUTPUT.zzs
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/VectorDescription.h"

// Reads the whole description into memory, builds the sprite block from it and writes that out,
// returning 2 for bad usage and 1 when opening, building or writing fails.
int main(int argc, char** argv) {
    // The count is tested first, so argv[2] is read only when it exists.
    if (argc != 4 || std::string(argv[2]) != "-o") {
        std::fprintf(stderr, "usage: zzsbuild DESCRIPTION.json -o OUTPUT.zzs\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zzsbuild: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        // Building before the output is opened means a description that throws leaves an existing
        // output file untouched.
        const gamebuild::VectorBlock block = gamebuild::BuildVectorBlock(json);
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(block.bytes.data()), static_cast<std::streamsize>(block.bytes.size()));
        // Flushing exposes errors still hidden by buffering; a failed open or write also leaves
        // the stream false here.
        if (!out.flush()) {
            std::fprintf(stderr, "zzsbuild: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const gamebuild::Error& e) {
        std::fprintf(stderr, "zzsbuild: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
