// Stand-ins until the highscore table and the async events are built: there
// is no table to reset, load or save, no async or in-app purchase data map,
// no measured real frame rate and no running action. Delete each line here as
// its service becomes real.
#include "Files/Run/Highscore.h"
#include "Files/Run/Run.h"
#include "Files/Support/Support_DSTables.h"

void Highscore_Reset() {}
void Highscore_Load() {}
void Highscore_Save() {}

// The map of the async event being delivered: the ds side keeps its index.
int32_t Run_AsyncLoadMap() { return g_DsAsyncLoadIndex; }
int32_t Run_EventDataMap() { return -1; }
int32_t Run_IAPDataMap() { return -1; }
float Run_FramesPerSecondReal = 0;
int32_t Run_EventAction = 0;
