/*
 * Declares the instruction handlers, which take an instruction, the stack top and the frame and
 * return the new stack top; the two-value ones pass their instruction word on to one shared body.
 */
#pragma once
// Handlers of the computing instructions (two-value and unary).
#include <cstdint>

struct VMExecFrame;
struct VMOp;

// The values index the error texts and the names in VM_Arith.cpp directly, so a new operation
// needs its row at the same position in both tables.
enum VMBinaryOp { VM_OP_ADD, VM_OP_SUB, VM_OP_MUL, VM_OP_DIV, VM_OP_REM, VM_OP_MOD,
                  VM_OP_AND, VM_OP_OR, VM_OP_XOR, VM_OP_SHL, VM_OP_SHR };

// The shared body of the two-value instructions.
uint8_t* VM_BinaryOp(int op, uint32_t word, uint8_t* sp, VMExecFrame* frame);
const char* VM_BinaryOpName(int op);

uint8_t* DoAdd(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoSub(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoMul(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoDiv(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoRem(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoMod(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoAnd(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoOr(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoXor(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoShl(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoShr(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoNeg(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoNot(VMOp* op, uint8_t* sp, VMExecFrame* frame);
