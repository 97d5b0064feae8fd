// Stand-ins until buffers and files land: none exist. Delete
// each line here as its service becomes real.
#include "Files/Buffer/Buffer.h"

void InitFileFunctions() {}
void InitBufferFunctions() {}
void Buffer_FreeAll() {}
void FileText_CloseAll() {}
