// Stand-ins until rollback multiplayer lands: no built-ins to add. Delete each
// line here as its service becomes real.
#include "multiplayer/Rollback.h"

void Rollback_RegisterBuiltins() {}
bool g_RandomSeedReadOnly = false;
