#pragma once
// The structs part_system_get_info and particle_get_info return: a system's
// (or an asset's) name, origin, draw order and space, and one struct per
// emitter with its settings and the struct of the particle type it emits.
#include <cstdint>

#include "Files/Code/RValue.h"

// The info struct of a live system into `out` (which is treated as empty).
void ParticleInfo_BuildSystem(RValue* out, int32_t system);
// The info struct of a particle-system asset.
void ParticleInfo_BuildAsset(RValue* out, int32_t asset);
