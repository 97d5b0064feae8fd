#pragma once
// The audio services that the start-up, the frame loop, the loader and the
// platform layer call. Their stand-in bodies are in Sound_StandIns.cpp until
// the audio subsystem provides them.

void Audio_Init();
void Audio_Shutdown();
// Posts the audio system's status as an async system event.
void Audio_PostSystemStatus();
void Audio_RegisterBuiltins();
