#pragma once
// The particle, path, motion-planning, timeline and time-source services that
// the start-up, the loader and the shutdown call. Their stand-in bodies are in
// Particle_StandIns.cpp until those land.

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
void MotionGrid_FreeAll();

// ---- Timelines and time sources ----
// Resets the timeline table before the main pass reads any chunk.
void TimeLine_Init();
bool TimeLine_Prepare();
void TimeLine_FreeAll();
void TimeLine_FreeTable();
void TimeSource_RegisterBuiltins();
