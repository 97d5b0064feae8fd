#pragma once
// Scratch memory for the current frame: texts and values built-ins hand out
// live here until the frame loop resets it. Blocks are never freed by users.
#include <cstddef>

void* Nursery_Alloc(size_t length);
// Gives the block back when it is the most recent allocation; else nothing.
void Nursery_FreeLast(void* block);
// Frees the frame's overflow blocks and grows the main block to the frame's
// high-water mark; called once per frame.
void Nursery_Reset();
// Frees every block, the main one too, and forgets the high-water mark: a
// game that has ended leaves no scratch memory behind, and the next
// allocation starts a new main block as the first one did.
void Nursery_Free();
