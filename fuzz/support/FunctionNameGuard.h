#pragma once
// A function name that resolves to nothing ends the runner's process by
// design; fuzz targets pass such a function chunk over so that the fuzzer
// goes on.
#include <algorithm>
#include <cstdint>

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"

namespace fuzz_detail {

inline ChunkReader s_functionReader = nullptr;

// False when a name of the chunk names no function.
inline bool FunctionNamesResolve(const uint8_t* data, uint32_t size) {
    uint64_t at = 0;
    uint64_t end = size;
    if (NewBytecodeFormat) {
        if (size < 4) return true;
        at = 4;
        end = std::min<uint64_t>(size, 4 + 12ull * ReadU32LE(data));
    }
    for (; at + 12 <= end; at += 12) {
        const char* name = nullptr;
        int32_t id;
        if (!GameImage_Text(ReadU32LE(data + at), &name) || !name) return true;
        if (!Code_FindFunctionId(name, &id)) return false;
    }
    return true;
}

inline bool GuardedFunctionReader(uint8_t* data, uint32_t size, uint8_t* image) {
    return FunctionNamesResolve(data, size) ? s_functionReader(data, size, image) : true;
}

} // namespace fuzz_detail

// Puts the guard in front of the loader's function chunk reader (once).
inline void FuzzGuardFunctionNames() {
    fuzz_detail::s_functionReader = GameFile_GetChunkReader("FUNC", ChunkPass::Main);
    GameFile_SetChunkReader("FUNC", ChunkPass::Main, fuzz_detail::GuardedFunctionReader);
}
