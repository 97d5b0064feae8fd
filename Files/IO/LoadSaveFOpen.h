#pragma once
// Buffered file handles: the whole file is read into memory when it is
// opened (from the bundle, else from the save area), reads and writes work
// on that memory, and a writable handle writes it back to the save area in
// one piece when it is closed.
#include <cstddef>
#include <cstdint>

struct LoadSaveFile;

// Mode letters 'r', 'w', 'a', '+' and 't' anywhere in mode. Null when
// nothing could be opened ("r" of a file found in neither place).
LoadSaveFile* LoadSaveFile_Open(const char* path, const char* mode);
// A read-only handle over a copy of the bytes, as if they were a file's
// (no byte-order mark is skipped); null when no memory is left.
LoadSaveFile* LoadSaveFile_FromBytes(const void* bytes, uint32_t size);
// Writes a writable handle back and releases it; the result of the write
// (false for a handle that is not writable).
bool LoadSaveFile_Close(LoadSaveFile* file);

int64_t LoadSaveFile_Tell(const LoadSaveFile* file);
// Origin 0 from the start, 1 from the position, 2 back from the end.
int64_t LoadSaveFile_Seek(LoadSaveFile* file, int64_t offset, int origin);
bool LoadSaveFile_Eof(const LoadSaveFile* file);
bool LoadSaveFile_Eoln(const LoadSaveFile* file);
// The next byte as a signed 8-bit value; -1 at the end (a 0xFF byte also
// reads as -1: LoadSaveFile_Eof tells them apart).
int LoadSaveFile_GetC(LoadSaveFile* file);
// Skips white space and parses a decimal number; the bytes the number took.
int LoadSaveFile_ReadReal(LoadSaveFile* file, double* out);
// The file's bytes in memory and their count (the size); position moves
// through them with LoadSaveFile_Seek. Valid until the next write or close.
const uint8_t* LoadSaveFile_Bytes(const LoadSaveFile* file, int64_t* size);
size_t LoadSaveFile_Read(void* destination, size_t size, size_t count, LoadSaveFile* file);
size_t LoadSaveFile_Write(const void* source, size_t size, size_t count, LoadSaveFile* file);
// Writes text with every bare LF turned into CR LF; the bytes written.
size_t LoadSaveFile_WriteText(LoadSaveFile* file, const char* text);

// Hands a whole bundle file to callback (null data and size 0 when it is
// missing); the data then belongs to the callback. False for a null path or
// callback.
using LoadSaveBundleCallback = void (*)(void* data, uint32_t size, void* user);
bool LoadSave_ProcessBundleFile(const char* path, LoadSaveBundleCallback callback, void* user);
