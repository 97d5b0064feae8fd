#pragma once
// The pool of VM stack blocks: 32768-byte cells carved from 1 MiB pages; the
// VM uses the first VM_BLOCK_SIZE bytes of a cell. Blocks that grew beyond a
// cell are ordinary allocations.
#include <cstdint>

// The cell given back last, held outside the free list: VM entries follow
// one another, so most takes find it here and need no lock. Only the VM
// takes and gives back cells, and bytecode runs on the main thread alone,
// so the spare is a plain pointer (an atomic exchange at every entry and
// return cost more than the rest of taking the cell), and taking or giving
// it back is inline: a callback run for every item of an array enters the
// VM, and so takes and gives back a cell, for every item.
extern uint8_t* g_VMStackSpare;
// Taking a cell when the spare does not do (none, or a cleared cell asked
// for), and giving one back into the free list while the spare is held.
uint8_t* VM_StackPool_TakeLocked(bool clear);
void VM_StackPool_ReturnLocked(uint8_t* block);

// A cell from the pool (its contents cleared when asked).
inline uint8_t* VM_StackPool_Take(bool clear) {
    uint8_t* spare = g_VMStackSpare;
    if (spare == nullptr || clear) return VM_StackPool_TakeLocked(clear);
    g_VMStackSpare = nullptr;
    return spare;
}
// Gives back a cell that VM_StackPool_Take handed out (a block that grew
// beyond its cell is the caller's to free).
inline void VM_StackPool_Return(uint8_t* block) {
    if (g_VMStackSpare != nullptr || block == nullptr) {
        VM_StackPool_ReturnLocked(block);
        return;
    }
    g_VMStackSpare = block;
}
// Frees every page (process exit).
void VM_StackPool_Free();
