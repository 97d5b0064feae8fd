#pragma once
// Temporary stand-ins for the variable services the start-up uses.

void Variable_BuiltIn_Init();
void Variable_BuiltIn_Free();
void Variable_Global_Init();
void Variable_Shutdown();
