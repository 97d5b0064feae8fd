#pragma once
// Temporary stand-ins for the particle, path, motion-planning, timeline and
// time-source services the start-up uses.

void ParticleType_FreeAll();
void Path_ClearTable();
void Particle_CreateShapeTextures();
void Particle_RegisterBuiltins();
void Particle_FreeAll();
void TimeSource_RegisterBuiltins();
void MotionGrid_FreeAll();
void TimeLine_FreeTable();
