#pragma once
// Temporary stand-ins for the physics services the start-up uses.

void Physics_EnableAssertReporting();
void Physics_RegisterBuiltins();
