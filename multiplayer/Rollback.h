#pragma once
// The rollback services that the start-up calls. Their stand-in bodies are in
// Rollback_StandIns.cpp until rollback multiplayer lands.

void Rollback_RegisterBuiltins();
