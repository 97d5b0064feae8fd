// Stand-ins until particles, grids, timelines and time sources land:
// none exist, so preparing succeeds. Delete each line here as its service
// becomes real.
#include "Files/Particle/Particle.h"

void Particle_CreateShapeTextures() {}
void Particle_RegisterBuiltins() {}
void Particle_FreeAll() {}
void ParticleType_FreeAll() {}

void MotionGrid_FreeAll() {}

void TimeLine_Init() {}
bool TimeLine_Prepare() { return true; }
void TimeLine_FreeAll() {}
void TimeLine_FreeTable() {}
void TimeSource_RegisterBuiltins() {}
