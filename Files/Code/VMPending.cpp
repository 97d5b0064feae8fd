// No scripts run yet, so no exception can be raised.
#include "Files/Code/VMPending.h"
#include "Files/Base/Console.h"
#include <cstdlib>

void Code_Shutdown() {}
