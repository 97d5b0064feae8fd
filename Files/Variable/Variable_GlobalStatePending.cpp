// Stand-in state of the global built-in variables, until its owners land.
#include "Files/Variable/Variable_GlobalStatePending.h"

GlobalRuntimeState g_GlobalRuntime;
