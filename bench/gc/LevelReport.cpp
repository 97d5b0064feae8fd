/*
 * Gathers live-object and memory peaks and collection counts frame by frame, prints them when an
 * interval of framesPerLine_ frames is full, and starts again from zero. The table, generation and
 * memory manager figures are read only while printing, so they show the state at the interval's
 * last frame, not a peak. An interval cut short by the end of the run prints no line.
 */
#include "LevelReport.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryStats.h"

namespace {
constexpr double MB = 1048576.0;

// Bytes of the object table's chunks that have held an object.
double TableBytes() {
    int32_t chunks = 0;
    for (int32_t c = 0; c < g_GCTable.chunkCount; ++c) chunks += g_GCTable.chunks[c] != nullptr;
    return double(chunks) * GC_TABLE_CHUNK_ENTRIES * sizeof(ZZObjectBase*);
}

uint32_t RememberedEntries() {
    uint32_t entries = 0;
    for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) entries += GC_Generation(g)->remembered->Count();
    return entries;
}
}  // namespace

void LevelReport::Frame(int frame, bool collected, int32_t live, long residentKb) {
    if (framesPerLine_ <= 0) return;
    if (collected) {
        GCStats stats;
        GC_GetStats(&stats);
        // The range test keeps the generation number a valid index into the five counters.
        if (stats.generationCollected >= 0 && stats.generationCollected < 5) ++collections_[stats.generationCollected];
    }
    peakLive_ = std::max(peakLive_, live);
    peakKb_ = std::max(peakKb_, residentKb);
    // Frames count from 0, so with 100 frames per line this holds at frames 99, 199 and so on.
    if ((frame + 1) % framesPerLine_ == 0) PrintLine(frame);
}

void LevelReport::PrintLine(int lastFrame) {
    GCStats stats;
    GC_GetStats(&stats);
    std::printf("frames %5d-%5d: collections %d/%d/%d/%d; live peak %7d, by generation %d/%d/%d/%d/%d; resident peak "
                "%.1f MB; table %d slots (%.1f MB), %u remembered; manager %.1f MB in blocks, %.1f MB of it free cells\n",
                firstFrame_ + 1, lastFrame + 1, collections_[0], collections_[1], collections_[2], collections_[3],
                peakLive_, stats.liveObjects[0], stats.liveObjects[1], stats.liveObjects[2], stats.liveObjects[3],
                stats.liveObjects[4], peakKb_ / 1024.0, g_GCTable.capacity, TableBytes() / MB, RememberedEntries(),
                double(MemoryManager_GetTotalUsed()) / MB, double(MemoryManager_GetPoolFreeBytes()) / MB);
    // Shows the line at once even when the output goes to a file or pipe.
    std::fflush(stdout);
    // Kept from 0 but printed from 1: after lastFrame 99 this is 100, and the next line reads
    // 101-200.
    firstFrame_ = lastFrame + 1;
    std::fill(std::begin(collections_), std::end(collections_), 0);
    peakLive_ = 0;
    peakKb_ = 0;
}

void LevelReport::PrintPools(int32_t live) {
    MemoryPoolFigures pools[kMemoryPoolCount];
    MemoryManager_GetPoolFigures(pools);
    std::printf("pool cells in use per live object (bytes):");
    // Leaves out pools below 0.1 byte per live object: with 1,000,000 live, 48-byte cells appear
    // from 2,084 in use.
    for (const MemoryPoolFigures& pool : pools)
        if (live > 0 && double(pool.cellsInUse) * pool.cellSize / live >= 0.1)
            std::printf(" %u-byte %.1f", pool.cellSize, double(pool.cellsInUse) * pool.cellSize / live);
    std::printf("; object table %.1f, mark bits %.2f\n", TableBytes() / live,
                double(g_GCMarkBits.wordCount) * sizeof(uint32_t) / live);
}
