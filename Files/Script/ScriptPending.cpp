// No scripts are loaded yet: nothing to free.
#include "Files/Script/ScriptPending.h"

void Script_FreeAll() {}
