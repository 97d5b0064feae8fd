// Stand-ins until the highscore table and the remaining event data are built:
// there is no table to reset, load or save, no event or in-app purchase data map
// and no running action. Delete each line here as
// its service becomes real.
#include "Files/Run/Highscore.h"
#include "Files/Run/Run.h"

void Highscore_Reset() {}
void Highscore_Load() {}
void Highscore_Save() {}

int32_t Run_EventDataMap() { return -1; }
int32_t Run_IAPDataMap() { return -1; }
int32_t Run_EventAction = 0;
