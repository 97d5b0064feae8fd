#pragma once
// Stand-in for reading a file of the read-only bundle until file access lands.

// The whole file "assets/<path>" in a new memory-manager block, or null.
void* LoadSave_ReadBundleFile(const char* path, int* size);
