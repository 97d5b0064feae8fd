#pragma once
// The particle, path, motion-planning, timeline and time-source services that
// the start-up, the loader and the shutdown call. The stand-in bodies of those
// not built yet are in Particle_StandIns.cpp; motion planning lives in
// Files/Motion/, timelines in Files/TimeLine/.

// ---- Particles ----
void Particle_CreateShapeTextures();
void Particle_RegisterBuiltins();
void Particle_FreeAll();
void ParticleType_FreeAll();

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
