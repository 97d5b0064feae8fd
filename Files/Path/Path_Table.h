#pragma once
// The path table's storage, shared by the table's operations and the chunk
// reader; everyone else goes through Path_Main.h.
#include <cstdint>

class CPath;

struct PathTable {
    CPath** paths = nullptr;  // owned; null entries are empty slots
    char** names = nullptr;   // owned copies, parallel to paths
    int32_t count = 0;
    int32_t capacity = 0;

    // Grows both arrays to hold `wanted` slots (new slots empty).
    bool Reserve(int32_t wanted);
};

extern PathTable g_Paths;

// Destroys a path made with the memory manager; null is ignored.
void DeletePath(CPath* path);
