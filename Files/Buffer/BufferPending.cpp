// No buffers, ds containers or text files exist yet.
#include "Files/Buffer/BufferPending.h"

void InitFileFunctions() {}
void InitDataStructureFunctions() {}
void InitBufferFunctions() {}
void Buffer_FreeAll() {}
void DS_FreeAll() {}
void FileText_CloseAll() {}
void DS_SetGridBoundsChecking(unsigned char) {}
