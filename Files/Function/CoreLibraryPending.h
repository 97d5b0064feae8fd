#pragma once
// Temporary stand-ins for the core script library services the start-up
// uses; the core library replaces them.

void InitMathFunctions();
void InitMiscFunctions();
