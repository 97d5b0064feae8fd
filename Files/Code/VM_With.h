#pragma once
// The with-block instructions: `pushenv` picks the instances (or the struct)
// a block runs for and keeps its iteration state on the VM stack; `popenv`
// moves to the next one or ends the block.
#include <cstdint>

struct VMExecFrame;

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
// Frees the instance arrays of the frame's with-blocks whose state lies
// deeper on the stack than `distance` from the block top (a throw resumes
// above them; -1: every block of an ending frame).
void VMWith_ReleaseDeeperThan(VMExecFrame* frame, int32_t distance);
