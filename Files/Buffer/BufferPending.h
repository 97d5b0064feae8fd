#pragma once
// Temporary stand-ins for the data-structure, buffer and file services the
// start-up uses; the data-structure subsystem replaces them.

void InitFileFunctions();
void InitDataStructureFunctions();
void InitBufferFunctions();
void Buffer_FreeAll();
void DS_FreeAll();
void FileText_CloseAll();
void DS_SetGridBoundsChecking(unsigned char mode);
