#pragma once
// Handlers of the stack instructions: discard, duplicate, branch and break.
#include <cstdint>

struct VMExecFrame;
class GCArrayThing;

// The holder kept between the break sub-codes savearef and restorearef.
extern GCArrayThing* SavedElementHolder;

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoBranch(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoBranchTrue(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoBranchFalse(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
