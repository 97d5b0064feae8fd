/*
 * Defines the single object that the header's references alias.
 */
#include "Files/Code/VMHotGlobals.h"

// Constant-initialized, so even start-up constructors read codeUnitsFreed as 1.
constinit VMHotGlobals g_VMHotGlobals;
