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

// ---- Result maps of asynchronous work ----
// The ds mutex; the async pass holds it (after "HttpMutex") while handlers run.
void DS_Lock();
void DS_Unlock();
// A new ds map of `count` (key text, number, text or null) triples: each
// value is the text when given, else the number. The map's index, or -1.
int DS_CreateMapWithPairs(int count, ...);
// Destroys the map in that slot when there is one.
void DS_MapDestroy(int index);
