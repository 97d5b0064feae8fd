#pragma once
// The render and sampler states as scripts see them: blend modes and the
// script coding of blend equations, fog, the colour write mask, and the
// whole state exchanged with a ds_map. Every change goes to the pending
// values of the render state manager, so it reaches GL with the next batch.
#include <cstdint>

class CDS_Map;

// Blend mode 0..5 (anything else is 0): factors and equations for colour
// and alpha alike, separate alpha off.
void GPU_SetBlendMode(int mode);
// 0..3 from the factors alone, or -1 (the equations are not looked at).
int GPU_GetBlendMode();
void GPU_SetBlendFactors(uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha, bool separateAlpha);
// Script equations 1 add, 2 max, 3 dest - src, 4 min, 5 src - dest; the
// manager's codes are 0, 4, 1, 3, 2. Unknown values are add both ways.
uint32_t GPU_BlendEquationFromScript(int32_t value);
int32_t GPU_BlendEquationToScript(uint32_t code);
void GPU_SetBlendEquations(int32_t colour, int32_t alpha, bool separateAlpha);
// The enable switch always; colour (alpha forced to 255), start and end only when enabling.
void GPU_SetFog(int32_t enable, uint32_t colour, float start, float end);
// Bit 0 red, 1 green, 2 blue, 3 alpha.
void GPU_SetColourWrite(bool red, bool green, bool blue, bool alpha);

// A sampler state on one stage, or on all eight when stage is -1.
void GPU_SetSamplerState(int stage, int state, uint32_t value);
uint32_t GPU_FloatBits(float value);
float GPU_BitsFloat(uint32_t bits);

// A new map holding every keyed render state and each sampler state of
// every stage ("magfilter0" ... "mipenable7"); returns its index.
int32_t GPU_CreateStateMap();
// Applies every recognised key of the map; other keys are ignored.
void GPU_ApplyStateMap(const CDS_Map* map);
