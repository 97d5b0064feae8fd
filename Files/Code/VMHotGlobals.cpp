#include "Files/Code/VMHotGlobals.h"

VMHotGlobals g_VMHotGlobals{0, 1, 0, 0, 1e-05};
