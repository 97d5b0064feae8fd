// No scripts run yet, so no exception can be raised and nothing is collected.
#include "Files/Code/VMPending.h"
#include "Files/Base/Console.h"
#include <cstdlib>

void Code_Shutdown() {}
void GC_ReleaseAll() {}
void GC_Collect() {}
void GC_DisposeAndReset() {}
