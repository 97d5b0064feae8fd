#pragma once
// The effect rows of the audio effect benchmark.

// Runs every effect type over the noise in each shape, beside sox's effect
// of the same family, and prints one row per type and shape.
void PrintEffectRows();
