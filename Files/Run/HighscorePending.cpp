// Stand-ins until the highscore table is built: there is no table to reset,
// load or save.
#include "Files/Run/Highscore.h"

void Highscore_Reset() {}
void Highscore_Load() {}
void Highscore_Save() {}
