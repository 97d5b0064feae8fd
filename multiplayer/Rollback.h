#pragma once
// The rollback services that the start-up calls. Their stand-in bodies are in
// Rollback_StandIns.cpp until rollback multiplayer lands.

void Rollback_RegisterBuiltins();
// True while a rollback session owns the random generator: scripts may not
// reseed it then.
extern bool g_RandomSeedReadOnly;
