// Stand-ins until the remaining event data are built: there is no in-app
// purchase data map and no running action. Delete each line here as
// its service becomes real.
#include "Files/Run/Run.h"

int32_t Run_IAPDataMap() { return -1; }
int32_t Run_EventAction = 0;
