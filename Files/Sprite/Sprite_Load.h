#pragma once
// The SPRT chunk reader, installed in the chunk table.
#include <cstdint>

bool Sprite_Load(uint8_t* data, uint32_t size, uint8_t* image);
