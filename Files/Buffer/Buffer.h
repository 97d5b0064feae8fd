#pragma once
// The data-structure, buffer and file services that the start-up and the
// shutdown call. Their stand-in bodies are in Buffer_StandIns.cpp until that
// subsystem lands.

void InitFileFunctions();
void InitDataStructureFunctions();
void InitBufferFunctions();
// The release mode's choice of checked or unchecked grid access.
void DS_SetGridBoundsChecking(unsigned char mode);
void Buffer_FreeAll();
void DS_FreeAll();
void FileText_CloseAll();
// The ds mutex "DsMutex" (recursive): held while containers are read or
// built from outside their built-ins.
void DS_Lock();
void DS_Unlock();
