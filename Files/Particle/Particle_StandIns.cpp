// Stand-ins until particles land: none exist yet. Delete each line here as
// its service becomes real.
#include "Files/Particle/Particle.h"

void Particle_CreateShapeTextures() {}
void Particle_RegisterBuiltins() {}
void Particle_FreeAll() {}
void ParticleType_FreeAll() {}

int32_t ParticleSystemAsset_Find(const char*) { return -1; }
const char* ParticleSystemAsset_GetName(int32_t) { return nullptr; }
void ParticleSystemAsset_ListIds(std::vector<int32_t>&) {}
