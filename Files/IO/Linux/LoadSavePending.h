#pragma once
// Temporary stand-ins for the file-system services the start-up uses; the
// file-access units replace them.
#include <cstdint>

// The executable's path, read once from /proc/self/exe ("" on failure).
const char* File_GetExecutablePath();

void File_CreateTempDirectory();
void File_RemoveTempDirectory();

// A script path looked up in the bundle ("assets/") or the save area.
bool LoadSave_BundleFileExists(const char* path);
void* LoadSave_ReadBundleFile(const char* path, uint32_t* size);
void* LoadSave_ReadSaveFile(const char* path, uint32_t* size);
