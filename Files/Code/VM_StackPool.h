#pragma once
// The pool of VM stack blocks: 32768-byte cells carved from 1 MiB pages; the
// VM uses the first VM_BLOCK_SIZE bytes of a cell. Blocks that grew beyond a
// cell are ordinary allocations.
#include <cstdint>

// A cell from the pool (its contents cleared when asked).
uint8_t* VM_StackPool_Take(bool clear);
// Gives back a cell that VM_StackPool_Take handed out (a block that grew
// beyond its cell is the caller's to free).
void VM_StackPool_Return(uint8_t* block);
// Frees every page (process exit).
void VM_StackPool_Free();
