#pragma once
// The data-structure, buffer and file services that the start-up and the
// shutdown call. What is not built yet has its stand-in in Buffer_StandIns.cpp.

void InitFileFunctions();
void InitDataStructureFunctions();
void InitBufferFunctions();
// The release mode's choice of checked or unchecked grid access.
void DS_SetGridBoundsChecking(unsigned char mode);
void Buffer_FreeAll();
void DS_FreeAll();
void FileText_CloseAll();
