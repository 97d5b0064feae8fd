#pragma once
// Member cells: 16-byte values from a global free list in front of a bucket
// of 1 MB pages, so that short-lived structs reuse their member storage.
#include <cstdint>

struct RValue;
struct DeferredFreeList;

// A cell from the free list, else a fresh one (contents undefined).
RValue* RValueCell_Alloc();
// Pushes the cell on the deferred list's chain, or on the global free list.
void RValueCell_Free(RValue* cell, DeferredFreeList* list);
// (cells the bucket handed out or reserved + cells on the free list) x 16.
uint64_t RValueCell_BytesInUse();
// Cells currently on the global free list.
uint32_t RValueCell_FreeCount();
// Puts a chain of freed cells (linked through their payload) in front of the free list.
void RValueCell_SpliceFreeChain(RValue* head, RValue* tail, uint32_t count);
