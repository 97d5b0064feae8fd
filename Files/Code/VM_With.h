#pragma once
// The with-block instructions: `pushenv` picks the instances (or the struct)
// a block runs for and keeps its iteration state on the VM stack; `popenv`
// moves to the next one or ends the block.
#include <cstdint>

struct VMExecFrame;
struct VMOp;

// Bytes of a with-block's state on the VM stack, told by its newest 8-byte
// word: 0 ends the block (the saved other and self beneath), -1 iterates an
// array (cursor, start, other, self), anything else is the second of two
// instances (over the ended state).
inline constexpr int32_t VMWITH_ENDED_BYTES = 24;
inline constexpr int32_t VMWITH_PAIR_BYTES = VMWITH_ENDED_BYTES + 8;
inline constexpr int32_t VMWITH_ARRAY_BYTES = 40;
inline constexpr int32_t VMWith_StateBytes(int64_t newest) {
    return newest == 0 ? VMWITH_ENDED_BYTES : newest == -1 ? VMWITH_ARRAY_BYTES : VMWITH_PAIR_BYTES;
}

uint8_t* DoPushEnv(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoPopEnv(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// Frees the instance arrays of the frame's with-blocks whose state lies
// deeper on the stack than `distance` from the block top (a throw resumes
// above them; -1: every block of an ending frame).
void VMWith_ReleaseDeeperThan(VMExecFrame* frame, int32_t distance);
// The instance arrays of with-blocks running in any frame.
extern int32_t g_VMWithRunningArrays;
