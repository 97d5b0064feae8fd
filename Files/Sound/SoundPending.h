#pragma once
// Temporary stand-ins for the audio services the start-up uses.

void Audio_Shutdown();
void Audio_PostSystemStatus();
void Audio_RegisterBuiltins();
