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

struct RValue;
// The one comparison of two script values: 0 equal (numbers within epsilon),
// -1 or 1 ordered (1 also for unordered pairs), -2 undefined against a number.
int RValue_Compare(const RValue* a, const RValue* b, bool report, double epsilon);
