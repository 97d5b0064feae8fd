#pragma once
// The data-structure, buffer and file services that the start-up and the
// shutdown call.

void InitFileFunctions();
void InitDataStructureFunctions();
void InitBufferFunctions();
// The release mode's choice of checked or unchecked grid access.
void DS_SetGridBoundsChecking(unsigned char mode);
void Buffer_FreeAll();
void DS_FreeAll();
// Shutdown of the file built-ins: waits for archive jobs still writing,
// writes queued asynchronous saves, writes back and closes every file still
// open, and writes a changed ini.
void FileText_CloseAll();
