// No particles, paths, grids or timelines exist yet.
#include "Files/Particle/ParticlePending.h"

void ParticleType_FreeAll() {}
void Path_ClearTable() {}
void Particle_CreateShapeTextures() {}
void Particle_RegisterBuiltins() {}
void Particle_FreeAll() {}
void TimeSource_RegisterBuiltins() {}
void MotionGrid_FreeAll() {}
void TimeLine_FreeTable() {}
