#pragma once
// Handlers of the stack instructions: discard, duplicate, branch and break.
#include <cstdint>

struct VMExecFrame;
struct VMOp;
class GCArrayThing;

// The holder kept between the break sub-codes savearef and restorearef.
extern GCArrayThing* SavedElementHolder;

uint8_t* DoPopNull(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoBreak(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoDup(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoBranch(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoBranchTrue(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoBranchFalse(VMOp* op, uint8_t* sp, VMExecFrame* frame);
