// Stand-ins until data structures, buffers and files land: none exist. Delete
// each line here as its service becomes real.
#include "Files/Buffer/Buffer.h"

void InitFileFunctions() {}
void InitDataStructureFunctions() {}
void InitBufferFunctions() {}
void DS_SetGridBoundsChecking(unsigned char) {}
void Buffer_FreeAll() {}
void DS_FreeAll() {}
void FileText_CloseAll() {}
void DS_Lock() {}
void DS_Unlock() {}
