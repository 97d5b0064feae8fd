#pragma once
// Handlers of the computing instructions (two-value and unary).
#include <cstdint>

struct VMExecFrame;

enum VMBinaryOp { VM_OP_ADD, VM_OP_SUB, VM_OP_MUL, VM_OP_DIV, VM_OP_REM, VM_OP_MOD,
                  VM_OP_AND, VM_OP_OR, VM_OP_XOR, VM_OP_SHL, VM_OP_SHR };

// The shared body of the two-value instructions.
uint8_t* VM_BinaryOp(int op, uint32_t word, uint8_t* sp, VMExecFrame* frame);
const char* VM_BinaryOpName(int op);

uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
