#pragma once
// The with-block instructions, until the with-blocks land in full: structs,
// self and other are iterated; instance targets find no instance yet.
#include <cstdint>

struct VMExecFrame;

uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
