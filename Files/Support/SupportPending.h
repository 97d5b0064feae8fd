#pragma once
// Temporary stand-ins for the support helpers the start-up uses.

// The archive of images built into the program.
extern const unsigned char EmbeddedImageArchive[];
void EmbeddedImages_Init(const void* archive);

void CRC32_BuildTable();

// The part of path before its last '/' or '\\' (that separator included when
// asked), as a new memory-manager text; the empty text when there is none.
char* File_GetPath(const char* path, bool withSeparator);
