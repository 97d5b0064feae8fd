#pragma once
// The particle, path, motion-planning, timeline and time-source services that
// the start-up, the loader and the shutdown call. The particle engine itself
// is Files/Particle/Particle_Main.h; motion planning lives in Files/Motion/,
// timelines in Files/TimeLine/.
#include <cstdint>
#include <vector>

// ---- Particles ----
void Particle_CreateShapeTextures();
// The particle and effect built-ins.
void Particle_RegisterBuiltins();
// At shutdown: every type and system, the assets and the shape textures.
void Particle_FreeAll();
// Every type and system (the start-up and a restart begin with none).
void ParticleType_FreeAll();
// The game file's own images of the shapes, once its EMBI chunk is read.
void Particle_FindShapeImages();

// ---- Paths and motion planning ----
// Resets the path table before the main pass reads any chunk.
void Path_Init();
void Path_ClearTable();
void Path_FreeAll();
// Deletes every motion-planning grid and empties their table.
void MotionGrid_FreeAll();

// ---- Timelines and time sources ----
// Empties the timeline table before the main pass reads any chunk.
void TimeLine_Init();
// Prepares every timeline's moments once all chunks are read; false when
// one fails.
bool TimeLine_Prepare();
// Deletes every timeline and the table (the game data is released).
void TimeLine_FreeAll();
void TimeSource_RegisterBuiltins();

// ---- Particle-system assets ----
// As the asset lookup asks for them: the first slot of the table with that
// name (-1 when none), the name of a used slot (null otherwise) and every
// used slot.
int32_t ParticleSystemAsset_Find(const char* name);
const char* ParticleSystemAsset_GetName(int32_t index);
void ParticleSystemAsset_ListIds(std::vector<int32_t>& ids);
