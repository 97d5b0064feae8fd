// No rollback built-ins exist yet.
#include "multiplayer/RollbackPending.h"

void Rollback_RegisterBuiltins() {}
