#pragma once
// The rollback services that the start-up and the random built-ins call.

// The rollback built-in functions, and its read-only built-in variables.
void Rollback_RegisterBuiltins();
void Rollback_RegisterVariables();
// True while a rollback session owns the random generator: scripts may not
// reseed it then.
extern bool g_RandomSeedReadOnly;
