// No physics world exists yet: nothing to hook and no built-ins to add.
#include "Files/Physics/PhysicsPending.h"

void Physics_EnableAssertReporting() {}
void Physics_RegisterBuiltins() {}
