// Stand-ins until data structures and files land: none exist, so results of
// asynchronous work carry no map (async_load stays -1). Delete each line here
// as its service becomes real.
#include "Files/Buffer/Buffer.h"

void InitFileFunctions() {}
void InitDataStructureFunctions() {}
void DS_SetGridBoundsChecking(unsigned char) {}
void DS_FreeAll() {}
void FileText_CloseAll() {}
void DS_Lock() {}
void DS_Unlock() {}
int DS_CreateMapWithPairs(int, ...) { return -1; }
void DS_MapDestroy(int) {}
