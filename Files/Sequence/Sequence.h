#pragma once
// The sequence services that the loader and the shutdown call. Their stand-in
// bodies are in Sequence_StandIns.cpp until sequences land.

bool Sequence_Prepare();
void Sequence_FreeAll();
